#include "platform/RKSysDibPng.h"

#include <png.h>

#include <vector>

namespace RKSysDibPngImpl {

int32_t Read32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void Append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

} // namespace RKSysDibPngImpl

bool RKSysDibToPng(const uint8_t* dib, size_t size, std::string& png)
{
    using namespace RKSysDibPngImpl;
    png.clear();
    if (!dib || size < 40)
        return false;
    const uint32_t headerSize = uint32_t(Read32(dib));
    const int32_t width = Read32(dib + 4), height = Read32(dib + 8);
    const int bits = dib[14] | dib[15] << 8;
    const uint32_t compression = uint32_t(Read32(dib + 16));
    // BI_BITFIELDS for 32 bits carries three masks after the header.
    const size_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    if (headerSize < 40 || headerSize > size || width <= 0 || height == 0 || height == INT32_MIN ||
        (bits != 24 && bits != 32) || (compression != 0 && !(compression == 3 && bits == 32)))
        return false;
    const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
    const uint64_t stride = (uint64_t(width) * uint64_t(bits) / 8 + 3) & ~uint64_t(3);
    const uint64_t offset = uint64_t(headerSize) + masks;
    if (width > 65535 || rows > 65535 || offset + stride * rows > size)
        return false;
    const uint8_t* pixels = dib + offset;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        return false;
    }
    std::vector<uint8_t> row(size_t(width) * 3);
    bool done = false;
    if (setjmp(png_jmpbuf(writer)) == 0) {
        png_set_write_fn(writer, &png, Append, NoFlush);
        png_set_IHDR(writer, info, uint32_t(width), uint32_t(rows), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(writer, info);
        const int step = bits / 8;
        for (uint64_t y = 0; y < rows; ++y) {
            // Bottom-up unless the height is negative; the bytes are blue, green, red.
            const uint8_t* source = pixels + (height > 0 ? rows - 1 - y : y) * stride;
            for (int32_t x = 0; x < width; ++x) {
                row[size_t(x) * 3] = source[x * step + 2];
                row[size_t(x) * 3 + 1] = source[x * step + 1];
                row[size_t(x) * 3 + 2] = source[x * step];
            }
            png_write_row(writer, row.data());
        }
        png_write_end(writer, info);
        done = true;
    }
    png_destroy_write_struct(&writer, &info);
    if (!done)
        png.clear();
    return done;
}
