#pragma once
// Helpers of the image-filter tests: the tool-made fixtures, packed bitmaps
// copied out of global memory, BMP files as expected bitmaps, a recording
// progress callback and a check that a call left nothing behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imagefilters/FilterParams.h"
#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysHFile.h"

namespace ImageFilterTest {

inline std::string Fixture(const std::string& name)
{
    const char* folder = std::getenv("RK_IMAGEFILTER_FIXTURES");
    return std::string(folder ? folder : "fixtures") + "/" + name;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A packed bitmap's parts.
struct Dib {
    RKSysBitmapInfoHeader header{};
    std::vector<uint8_t> table; // 4 bytes an entry
    std::vector<uint8_t> bits;
    size_t blockSize = 0;
};

// Copies a packed bitmap out of its block (the block stays).
inline Dib CopyDib(RKSysHGLOBAL handle)
{
    Dib dib;
    auto* base = static_cast<const uint8_t*>(RKSysGlobalLock(handle));
    if (!base)
        return dib;
    dib.blockSize = RKSysGlobalSize(handle);
    std::memcpy(&dib.header, base, 40);
    uint32_t colours = dib.header.biClrUsed;
    if (colours == 0 && dib.header.biBitCount <= 8)
        colours = 1u << dib.header.biBitCount;
    size_t offset = 40 + size_t(colours) * 4;
    dib.table.assign(base + 40, base + offset);
    if (dib.blockSize > offset)
        dib.bits.assign(base + offset, base + dib.blockSize);
    RKSysGlobalUnlock(handle);
    return dib;
}

// A BMP file's bitmap, as a packed bitmap.
inline Dib ReadBmp(const std::string& path)
{
    Dib dib;
    std::string file = ReadFile(path);
    if (file.size() < 54)
        return dib;
    uint32_t offset;
    std::memcpy(&offset, file.data() + 10, 4);
    std::memcpy(&dib.header, file.data() + 14, 40);
    dib.table.assign(file.begin() + 54, file.begin() + offset);
    dib.bits.assign(file.begin() + offset, file.end());
    dib.blockSize = file.size() - 14;
    return dib;
}

// A packed bitmap built in a test, in movable global memory.
inline RKSysHGLOBAL MakeDib(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& table,
                            const std::vector<uint8_t>& pixels, uint32_t coloursUsed = 0)
{
    RKSysBitmapInfoHeader header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biClrUsed = coloursUsed;
    header.biSizeImage = static_cast<uint32_t>(pixels.size());
    RKSysHGLOBAL handle = RKSysGlobalAlloc(RK_GHND, 40 + table.size() + pixels.size());
    auto* base = static_cast<uint8_t*>(RKSysGlobalLock(handle));
    std::memcpy(base, &header, 40);
    if (!table.empty())
        std::memcpy(base + 40, table.data(), table.size());
    if (!pixels.empty())
        std::memcpy(base + 40 + table.size(), pixels.data(), pixels.size());
    RKSysGlobalUnlock(handle);
    return handle;
}

// Progress calls of one call under test; userData picks the recorder.
struct ProgressRecorder {
    std::vector<int32_t> done;
    std::vector<int32_t> totals;
    int32_t userData = 0;
    int stopAtCall = -1; // the call (from 0) that answers non-zero; -1 never
    bool badUserData = false;

    static ProgressRecorder*& Current()
    {
        static ProgressRecorder* current = nullptr;
        return current;
    }
    static int Callback(FilterProgress* progress)
    {
        ProgressRecorder* self = Current();
        if (!self)
            return 0;
        if (progress->userData != self->userData)
            self->badUserData = true;
        self->done.push_back(progress->done);
        self->totals.push_back(progress->total);
        return static_cast<int>(self->done.size()) - 1 == self->stopAtCall ? 1 : 0;
    }
    explicit ProgressRecorder(int32_t user = 0x5EED) : userData(user) { Current() = this; }
    ~ProgressRecorder() { Current() = nullptr; }
};

// Fails the test when a call left global memory blocks or file handles.
class NothingLeft {
public:
    NothingLeft() : m_blocks(RKSysGlobalCount()), m_files(RKSysOpenHFileCount()) {}
    void Check(size_t blocksKept = 0) const
    {
        EXPECT_EQ(RKSysGlobalCount(), m_blocks + blocksKept) << "global memory blocks left";
        EXPECT_EQ(RKSysOpenHFileCount(), m_files) << "file handles left open";
    }

private:
    size_t m_blocks;
    size_t m_files;
};

// A 16-bit little-endian value put at the offset of a file's bytes.
inline void Put16(std::string& s, size_t at, int value)
{
    s[at] = static_cast<char>(value & 0xFF);
    s[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// What a reader's entry point gave: its code and, when it gave a bitmap,
// the bitmap copied out (its block freed).
struct FilterRead {
    uint16_t code = 0;
    Dib dib;
};

// Calls the entry point with the handle to fill; a failed call leaves the
// handle null, and no call leaves anything behind.
template <class Call>
FilterRead ReadThrough(Call call)
{
    FilterRead r;
    NothingLeft left;
    RKSysHGLOBAL handle = nullptr;
    r.code = call(&handle);
    if (r.code == kFilterOk) {
        r.dib = CopyDib(handle);
        RKSysGlobalFree(handle);
    } else {
        EXPECT_EQ(handle, nullptr);
    }
    left.Check();
    return r;
}

// Runs a command; its standard output.
inline std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

inline std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string FixtureScript()
{
    const char* source = std::getenv("RK_SOURCE_DIR");
    return std::string(source ? source : ".") + "/testsupport/imagefilter_fixtures.py";
}

// The fixture script's answer for one command.
inline std::string RunFixtureScript(const std::string& command, const std::string& path)
{
    return RunCommand(std::string(RK_IMAGEFILTERS_PYTHON3) + " " + Quoted(FixtureScript()) + " " + command + " " +
                      Quoted(path) + " 2>/dev/null");
}

// Pillow's decode of an image file as top-first RGB (or grey) rows; width 0
// on failure.
struct RgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::string pixels;
};
inline RgbImage ParseRgb(const std::string& out)
{
    RgbImage image;
    size_t line = out.find('\n');
    if (line == std::string::npos || std::sscanf(out.c_str(), "%u %u", &image.width, &image.height) != 2)
        return RgbImage{};
    image.pixels = out.substr(line + 1);
    return image;
}
inline RgbImage PillowRgb(const std::string& path)
{
    return ParseRgb(RunFixtureScript("rgb", path));
}
inline RgbImage PillowGrey(const std::string& path)
{
    return ParseRgb(RunFixtureScript("grey", path));
}

// netpbm's decode (pcxtoppm, tgatoppm) as top-first RGB rows.
inline RgbImage NetpbmRgb(const std::string& converter, const std::string& path)
{
    std::string out = RunCommand(converter + " " + Quoted(path) + " 2>/dev/null");
    RgbImage image;
    unsigned maxval = 0;
    int consumed = 0;
    if (std::sscanf(out.c_str(), "P6 %u %u %u%n", &image.width, &image.height, &maxval, &consumed) != 3 ||
        (maxval != 255 && maxval != 31))
        return RgbImage{};
    image.pixels = out.substr(static_cast<size_t>(consumed) + 1);
    if (maxval == 31) // five-bit samples (16-bit TGA) as the top bits of bytes
        for (char& c : image.pixels)
            c = static_cast<char>(static_cast<uint8_t>(c) << 3);
    return image;
}

// A fixture's expected pixels: "WIDTH HEIGHT\n" and top-first RGB rows.
inline RgbImage ReadRgbFile(const std::string& path)
{
    return ParseRgb(ReadFile(path));
}

// A 24- or 8-bit packed bitmap as top-first RGB rows (the table applied).
inline RgbImage DibRgb(const Dib& dib)
{
    RgbImage image;
    image.width = static_cast<uint32_t>(dib.header.biWidth);
    image.height = static_cast<uint32_t>(dib.header.biHeight < 0 ? -dib.header.biHeight : dib.header.biHeight);
    uint16_t bits = dib.header.biBitCount;
    size_t stride = ((size_t(image.width) * bits + 31) / 32) * 4;
    for (uint32_t y = 0; y < image.height; ++y) {
        uint32_t stored = dib.header.biHeight > 0 ? image.height - 1 - y : y;
        const uint8_t* row = dib.bits.data() + stride * stored;
        for (uint32_t x = 0; x < image.width; ++x) {
            uint8_t b, g, r;
            if (bits == 24) {
                b = row[x * 3];
                g = row[x * 3 + 1];
                r = row[x * 3 + 2];
            } else {
                uint32_t index;
                if (bits == 8)
                    index = row[x];
                else if (bits == 4)
                    index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
                else
                    index = (row[x / 8] >> (7 - x % 8)) & 1;
                b = dib.table[index * 4];
                g = dib.table[index * 4 + 1];
                r = dib.table[index * 4 + 2];
            }
            image.pixels += static_cast<char>(r);
            image.pixels += static_cast<char>(g);
            image.pixels += static_cast<char>(b);
        }
    }
    return image;
}

} // namespace ImageFilterTest
