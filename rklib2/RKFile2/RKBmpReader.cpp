// The loader's own BMP reader: info and core headers, 1 to 32 bits, bit
// fields, and run-length coded 4- and 8-bit files, decoded to plain rows.
#include <cstring>
#include <memory>
#include <vector>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysGlobalMemory.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKImageLoader.h"
#include "rklib2/RKFile2/RKImageLoaderState.h"
#include "rklib2/RKFile2/RKLoadedImage.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"

namespace RKBmpReaderParts {

bool ReadAll(RKWin32File& file, void* buffer, uint32_t count)
{
    uint32_t done = 0;
    return file.Read(buffer, count, &done) && done == count;
}

bool ValidDepth(int32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The decoder's writer: pixels outside the bitmap are dropped.
struct Rows {
    uint8_t* bits;
    int32_t width;
    int32_t height;
    uint32_t stride;
    int32_t bitCount;
    void Put(int32_t x, int32_t y, uint8_t value) const
    {
        if (x < 0 || x >= width || y < 0 || y >= height)
            return;
        uint8_t* row = bits + size_t(y) * stride;
        if (bitCount == 8) {
            row[x] = value;
        } else {
            uint8_t& b = row[x / 2];
            b = (x & 1) ? uint8_t((b & 0xF0) | (value & 0x0F)) : uint8_t((b & 0x0F) | (value << 4));
        }
    }
};

} // namespace RKBmpReaderParts

bool RKDecodeBmpRunLength(const uint8_t* data, size_t size, int32_t bitCount, uint8_t* bits, int32_t width,
                          int32_t height, uint32_t stride)
{
    const RKBmpReaderParts::Rows rows{bits, width, height, stride, bitCount};
    const bool four = bitCount == 4;
    size_t at = 0;
    int64_t x = 0, y = 0; // y counts rows from the bottom
    while (at + 2 <= size) {
        if (y >= height)
            return true; // every row received
        const uint8_t n = data[at], c = data[at + 1];
        at += 2;
        if (n > 0) {
            for (int32_t i = 0; i < n; ++i, ++x)
                if (x < width)
                    rows.Put(int32_t(x), int32_t(y), four ? uint8_t((i & 1) ? c & 0x0F : c >> 4) : c);
            continue;
        }
        switch (c) {
        case 0: // end of row
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            if (at + 2 > size)
                return false;
            x += data[at];
            y += data[at + 1];
            at += 2;
            break;
        default: { // absolute run, padded to 16 bits of the data
            const size_t bytes = four ? (size_t(c) + 1) / 2 : c;
            if (at + bytes > size)
                return false; // cut: the rows so far stay
            for (int32_t i = 0; i < c; ++i, ++x) {
                const uint8_t b = data[at + (four ? size_t(i) / 2 : size_t(i))];
                if (x < width)
                    rows.Put(int32_t(x), int32_t(y), four ? uint8_t((i & 1) ? b & 0x0F : b >> 4) : b);
            }
            at += bytes + (bytes & 1);
            break;
        }
        }
    }
    return false;
}

int32_t RKReadBmpFile(const char* path, RKLoadedImage* record, int32_t* error)
{
    using namespace RKBmpReaderParts;
    record->SetBitmap(nullptr, 0, false);
    *error = 0;
    RKWin32File file(path);
    if (!file.Open(RK_OPEN_READ)) {
        *error = RK_IMAGE_CANNOT_OPEN;
        return 0;
    }
    const uint64_t fileSize = file.GetSize();
    auto fail = [&] {
        *error = RK_IMAGE_NOT_BMP;
        file.Close();
        return 0;
    };
    uint8_t head[14];
    if (!ReadAll(file, head, 14) || RKFileBytes::Get16(head) != 0x4D42)
        return fail();
    const uint32_t offBits = RKFileBytes::Get32(head + 10);
    uint8_t sizeBytes[4];
    if (!ReadAll(file, sizeBytes, 4))
        return fail();
    const uint32_t headerSize = RKFileBytes::Get32(sizeBytes);

    RKSysBitmapInfoHeader h{};
    std::vector<RKSysRGBQuad> table;
    uint32_t fileEntries = 0;
    if (headerSize == 40) {
        uint8_t rest[36];
        if (!ReadAll(file, rest, 36))
            return fail();
        h.biSize = 40;
        h.biWidth = int32_t(RKFileBytes::Get32(rest));
        h.biHeight = int32_t(RKFileBytes::Get32(rest + 4));
        h.biPlanes = RKFileBytes::Get16(rest + 8);
        h.biBitCount = RKFileBytes::Get16(rest + 10);
        h.biCompression = RKFileBytes::Get32(rest + 12);
        h.biSizeImage = RKFileBytes::Get32(rest + 16);
        h.biXPelsPerMeter = int32_t(RKFileBytes::Get32(rest + 20));
        h.biYPelsPerMeter = int32_t(RKFileBytes::Get32(rest + 24));
        h.biClrUsed = RKFileBytes::Get32(rest + 28);
        h.biClrImportant = RKFileBytes::Get32(rest + 32);
        if (!ValidDepth(h.biBitCount))
            return fail();
        const uint32_t full = h.biBitCount <= 8 ? 1u << h.biBitCount : 0;
        // Plain rows, the two run-length codes on their own depths, and bit
        // fields (whose three masks stand where a table would) at 16 and 32.
        const bool bitFields = h.biCompression == RKSYS_BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
        if (!(h.biCompression == RKSYS_BI_RGB || bitFields ||
              (h.biCompression == RKSYS_BI_RLE8 && h.biBitCount == 8) ||
              (h.biCompression == RKSYS_BI_RLE4 && h.biBitCount == 4)))
            return fail();
        fileEntries = h.biClrUsed != 0 && h.biBitCount <= 8 ? h.biClrUsed : full;
        if (fileEntries > full)
            fileEntries = full;
        if (bitFields)
            fileEntries = 3;
        std::vector<uint8_t> raw(size_t(fileEntries) * 4);
        if (!raw.empty() && !ReadAll(file, raw.data(), uint32_t(raw.size())))
            return fail();
        table.assign(bitFields ? 3 : (fileEntries ? full : 0), RKSysRGBQuad{0, 0, 0, 0});
        if (!raw.empty())
            std::memcpy(table.data(), raw.data(), raw.size());
        h.biClrUsed = 0;
    } else if (headerSize == 12) {
        uint8_t rest[8];
        if (!ReadAll(file, rest, 8))
            return fail();
        h.biSize = 40;
        h.biWidth = RKFileBytes::Get16(rest);
        h.biHeight = RKFileBytes::Get16(rest + 2);
        h.biPlanes = RKFileBytes::Get16(rest + 4);
        h.biBitCount = RKFileBytes::Get16(rest + 6);
        if (!ValidDepth(h.biBitCount) || h.biBitCount == 16 || h.biBitCount == 32)
            return fail();
        if (h.biBitCount <= 8) {
            fileEntries = 1u << h.biBitCount;
            std::vector<uint8_t> raw(size_t(fileEntries) * 3);
            if (!ReadAll(file, raw.data(), uint32_t(raw.size())))
                return fail();
            table.resize(fileEntries);
            for (uint32_t i = 0; i < fileEntries; ++i)
                table[i] = {raw[i * 3], raw[i * 3 + 1], raw[i * 3 + 2], 0};
        }
    } else {
        return fail();
    }

    // Sizes in 64 bits, from |height|; a picture may not claim more bits
    // than the file holds.
    const bool runLength = h.biCompression == RKSYS_BI_RLE8 || h.biCompression == RKSYS_BI_RLE4;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biWidth > RKPackedDIB::kMaxSide ||
        (runLength && h.biHeight < 0))
        return fail();
    const int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    if (rows > RKPackedDIB::kMaxSide)
        return fail();
    const uint64_t computed = RKPackedDIB::Stride(h.biWidth, h.biBitCount) * uint64_t(rows);
    const uint64_t available = fileSize > offBits ? fileSize - offBits : 0;
    uint64_t bitsSize;
    if (runLength)
        bitsSize = h.biSizeImage ? h.biSizeImage : available;
    else
        bitsSize = std::max<uint64_t>(computed, h.biSizeImage);
    if (bitsSize > available || bitsSize > RKPackedDIB::kMaxBitsSize || computed > RKPackedDIB::kMaxBitsSize)
        return fail();
    const size_t tableBytes = table.size() * 4;
    const size_t total = 40 + tableBytes + size_t(bitsSize);
    auto* block = static_cast<uint8_t*>(RKSysGlobalAlloc(RK_GMEM_FIXED, total));
    if (!block)
        return fail();
    std::memcpy(block, &h, 40);
    if (tableBytes)
        std::memcpy(block + 40, table.data(), tableBytes);
    auto freeBlock = [&] { RKSysGlobalFree(block); };
    uint8_t* bits = block + 40 + tableBytes;
    if (!file.Seek(int32_t(offBits), RK_SEEK_SET)) {
        freeBlock();
        return fail();
    }
    RKImageProgressProc hook = RKImageLoaderState::progress.load();
    if (hook) {
        uint64_t chunk = bitsSize / 100;
        if (chunk < 2)
            chunk = 1;
        uint64_t done = 0;
        while (done < bitsSize) {
            if (RKImageLoaderState::cancel.load()) {
                freeBlock();
                file.Close();
                return 0; // cancelled: no error code
            }
            const uint32_t want = uint32_t(std::min<uint64_t>(chunk, bitsSize - done));
            uint32_t got = 0;
            if (!file.Read(bits + done, want, &got) || got == 0) {
                freeBlock();
                return fail();
            }
            done += got;
            hook(int32_t(done * 100 / bitsSize));
        }
    } else if (!ReadAll(file, bits, uint32_t(bitsSize))) {
        freeBlock();
        return fail();
    }
    file.Close();

    if (runLength) {
        // Plain rows from a copy of the header: no compression, full table.
        RKSysBitmapInfoHeader plain = h;
        plain.biCompression = RKSYS_BI_RGB;
        plain.biSizeImage = 0;
        std::vector<uint8_t> headerBlock(40 + tableBytes);
        std::memcpy(headerBlock.data(), &plain, 40);
        if (tableBytes)
            std::memcpy(headerBlock.data() + 40, table.data(), tableBytes);
        RKPackedDIB decoded;
        if (!decoded.CreateLike(headerBlock.data(), headerBlock.size())) {
            freeBlock();
            *error = RK_IMAGE_NOT_BMP;
            return 0;
        }
        RKDecodeBmpRunLength(bits, size_t(bitsSize), h.biBitCount, decoded.GetBits(), h.biWidth, h.biHeight,
                             decoded.GetStride());
        freeBlock();
        RKSysHGLOBAL copy = decoded.CreateGlobalCopy(RK_GMEM_DDESHARE);
        void* locked = copy ? RKSysGlobalLock(copy) : nullptr;
        if (!locked) {
            if (copy)
                RKSysGlobalFree(copy);
            *error = RK_IMAGE_NOT_BMP;
            return 0;
        }
        record->SetBitmap(locked, RKSysGlobalSize(copy), false);
        return 1;
    }
    record->SetBitmap(block, total, false);
    return 1;
}
