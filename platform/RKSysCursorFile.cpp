#include "platform/RKSysCursorFile.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace RKSysCursorFileImpl {

uint16_t CfU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t CfU32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24); }
int32_t CfI32(const uint8_t* p) { return static_cast<int32_t>(CfU32(p)); }

bool CfFail(std::string& error, const char* text)
{
    error = text;
    return false;
}

bool CfReadPng(const uint8_t* data, size_t size, RKSysCursorImage& image, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return CfFail(error, "cursor image: bad PNG");
    if (png.width == 0 || png.height == 0 || png.width > RKSysCursorFile::kMaxSide || png.height > RKSysCursorFile::kMaxSide) {
        png_image_free(&png);
        return CfFail(error, "cursor image: PNG size out of range");
    }
    png.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(static_cast<size_t>(png.width) * png.height);
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return CfFail(error, "cursor image: PNG data damaged");
    }
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.argb = std::move(pixels); // BGRA bytes in memory are 0xAARRGGBB words
    return true;
}

// A DIB of an icon directory entry: header, colour table, XOR bits, AND mask.
bool CfReadDib(const uint8_t* data, size_t size, RKSysCursorImage& image, std::string& error)
{
    if (size < 40 || CfU32(data) < 40 || CfU32(data) > size)
        return CfFail(error, "cursor image: header too short");
    uint32_t headerSize = CfU32(data);
    int32_t width = CfI32(data + 4);
    int32_t height2 = CfI32(data + 8);
    uint16_t bits = CfU16(data + 14);
    uint32_t compression = CfU32(data + 16);
    uint32_t used = CfU32(data + 32);
    if (width <= 0 || width > RKSysCursorFile::kMaxSide || height2 <= 0 || height2 % 2 || height2 / 2 > RKSysCursorFile::kMaxSide)
        return CfFail(error, "cursor image: size out of range");
    if (compression != 0)
        return CfFail(error, "cursor image: compressed bitmaps are not cursors");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return CfFail(error, "cursor image: bit depth not supported");
    int32_t height = height2 / 2;
    uint32_t colours = bits <= 8 ? (used ? used : (1u << bits)) : 0;
    if (colours > 256)
        return CfFail(error, "cursor image: colour table too large");
    size_t xorStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    size_t tableAt = headerSize, xorAt = tableAt + colours * 4, andAt = xorAt + xorStride * static_cast<size_t>(height);
    if (xorAt > size || andAt > size)
        return CfFail(error, "cursor image: pixels missing");
    bool haveMask = andAt + andStride * static_cast<size_t>(height) <= size;
    if (!haveMask && bits != 32)
        return CfFail(error, "cursor image: mask missing");
    image.width = width;
    image.height = height;
    image.argb.assign(static_cast<size_t>(width) * height, 0);
    bool anyAlpha = false;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = data + xorAt + xorStride * static_cast<size_t>(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t argb;
            if (bits == 32) {
                const uint8_t* p = row + x * 4;
                argb = (static_cast<uint32_t>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
                anyAlpha = anyAlpha || p[3];
            } else if (bits == 24) {
                const uint8_t* p = row + x * 3;
                argb = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
            } else {
                uint32_t index;
                if (bits == 8)
                    index = row[x];
                else if (bits == 4)
                    index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
                else
                    index = (row[x / 8] >> (7 - x % 8)) & 1;
                if (index >= colours)
                    index = 0;
                const uint8_t* c = data + tableAt + index * 4;
                argb = 0xFF000000u | (c[2] << 16) | (c[1] << 8) | c[0];
            }
            image.argb[static_cast<size_t>(y) * width + x] = argb;
        }
    }
    if (haveMask && !(bits == 32 && anyAlpha)) {
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = data + andAt + andStride * static_cast<size_t>(height - 1 - y);
            for (int32_t x = 0; x < width; ++x) {
                bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
                uint32_t& p = image.argb[static_cast<size_t>(y) * width + x];
                p = transparent ? 0u : (p | 0xFF000000u);
            }
        }
    }
    return true;
}

} // namespace RKSysCursorFileImpl

using namespace RKSysCursorFileImpl;

bool RKSysCursorFile::ReadCursor(const uint8_t* data, size_t size, RKSysCursorImage& image, std::string& error)
{
    if (!data || size < 6)
        return CfFail(error, "cursor file: too short");
    uint16_t reserved = CfU16(data), type = CfU16(data + 2), count = CfU16(data + 4);
    if (reserved != 0 || (type != 1 && type != 2))
        return CfFail(error, "cursor file: not a cursor");
    if (count == 0 || 6 + static_cast<size_t>(count) * 16 > size)
        return CfFail(error, "cursor file: directory damaged");
    // The largest entry is the one shown.
    int best = -1;
    int64_t bestArea = -1;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = data + 6 + i * 16;
        int64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        if (w * h > bestArea) {
            bestArea = w * h;
            best = i;
        }
    }
    const uint8_t* e = data + 6 + best * 16;
    uint32_t bytes = CfU32(e + 8), offset = CfU32(e + 12);
    if (offset > size || bytes > size - offset || bytes < 8)
        return CfFail(error, "cursor file: image outside the file");
    const uint8_t* p = data + offset;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool ok = std::memcmp(p, kPng, 8) == 0 ? CfReadPng(p, bytes, image, error) : CfReadDib(p, bytes, image, error);
    if (!ok)
        return false;
    if (type == 2) {
        image.hotX = std::min<int32_t>(CfU16(e + 4), image.width - 1);
        image.hotY = std::min<int32_t>(CfU16(e + 6), image.height - 1);
    } else {
        image.hotX = image.width / 2;
        image.hotY = image.height / 2;
    }
    return true;
}

bool RKSysCursorFile::ReadAnimated(const uint8_t* data, size_t size, RKSysCursorAnimation& animation, std::string& error)
{
    animation = RKSysCursorAnimation{};
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "ACON", 4) != 0)
        return CfFail(error, "animated cursor: not a RIFF ACON file");
    size_t end = std::min<size_t>(size, static_cast<size_t>(CfU32(data + 4)) + 8);
    uint32_t frames = 0, steps = 0, displayRate = 0, flags = 0;
    bool haveHeader = false;
    std::vector<uint32_t> rates, sequence;
    // Chunks at the top level and inside LIST "fram"; no deeper nesting.
    struct Span {
        size_t at, end;
        bool inFrames;
    };
    Span spans[2] = {{12, end, false}, {0, 0, true}};
    int depth = 0;
    while (depth >= 0) {
        Span& s = spans[depth];
        if (s.at + 8 > s.end) {
            --depth;
            continue;
        }
        const uint8_t* c = data + s.at;
        uint32_t length = CfU32(c + 4);
        if (length > s.end - s.at - 8)
            return CfFail(error, "animated cursor: chunk runs past the end");
        const uint8_t* body = c + 8;
        size_t next = s.at + 8 + length + (length & 1);
        if (!s.inFrames && std::memcmp(c, "anih", 4) == 0) {
            if (length < 36)
                return CfFail(error, "animated cursor: header too short");
            frames = CfU32(body + 4);
            steps = CfU32(body + 8);
            displayRate = CfU32(body + 28);
            flags = CfU32(body + 32);
            if (frames == 0 || frames > kMaxFrames || steps == 0 || steps > kMaxFrames)
                return CfFail(error, "animated cursor: frame count out of range");
            haveHeader = true;
        } else if (!s.inFrames && (std::memcmp(c, "rate", 4) == 0 || std::memcmp(c, "seq ", 4) == 0)) {
            if (!haveHeader || length < steps * 4ull)
                return CfFail(error, "animated cursor: step table too short");
            auto& list = c[0] == 'r' ? rates : sequence;
            for (uint32_t i = 0; i < steps; ++i)
                list.push_back(CfU32(body + i * 4));
        } else if (!s.inFrames && std::memcmp(c, "LIST", 4) == 0 && length >= 4 && std::memcmp(body, "fram", 4) == 0) {
            size_t listStart = s.at;
            s.at = next;
            spans[1] = Span{listStart + 12, listStart + 8 + length, true};
            depth = 1;
            continue;
        } else if (s.inFrames && std::memcmp(c, "icon", 4) == 0) {
            if (animation.frames.size() >= kMaxFrames)
                return CfFail(error, "animated cursor: too many frames");
            RKSysCursorImage image;
            if (!ReadCursor(body, length, image, error))
                return false;
            animation.frames.push_back(std::move(image));
        }
        s.at = next;
    }
    if (!haveHeader)
        return CfFail(error, "animated cursor: header missing");
    if (!(flags & 1))
        return CfFail(error, "animated cursor: raw frames are not supported");
    if (animation.frames.size() != frames)
        return CfFail(error, "animated cursor: frame count does not match");
    if (sequence.empty())
        for (uint32_t i = 0; i < steps; ++i)
            sequence.push_back(i % frames);
    for (uint32_t f : sequence)
        if (f >= frames)
            return CfFail(error, "animated cursor: sequence names a missing frame");
    if (rates.empty())
        rates.assign(steps, displayRate);
    animation.sequence = std::move(sequence);
    animation.rates = std::move(rates);
    return true;
}

bool RKSysCursorFile::Read(const uint8_t* data, size_t size, RKSysCursorAnimation& animation, std::string& error)
{
    if (data && size >= 4 && std::memcmp(data, "RIFF", 4) == 0)
        return ReadAnimated(data, size, animation, error);
    animation = RKSysCursorAnimation{};
    RKSysCursorImage image;
    if (!ReadCursor(data, size, image, error))
        return false;
    animation.frames.push_back(std::move(image));
    animation.sequence.push_back(0);
    animation.rates.push_back(0);
    return true;
}
