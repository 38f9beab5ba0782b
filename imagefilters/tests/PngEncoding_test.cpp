// Rows gathered and filtered by the encoding helpers, deflated by zlib and
// wrapped in chunks with the helpers' CRC, decode in libpng to the source
// bitmap; the filter heuristic, the CRC against zlib's crc32 (Python's
// binascii.crc32), the big-endian helpers and the grey normaliser.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "imagefilters/FilterDib.h"
#include "imagefilters/ImageFilters.h"
#include "imagefilters/PngReader.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"

namespace PngEncodingTest {

using ImageFilterTest::CopyDib;
using ImageFilterTest::Dib;
using ImageFilterTest::WriteFile;

struct Bitmap {
    RKSysHGLOBAL handle = nullptr;
    uint8_t* base = nullptr;
    FilterDibLayout layout;
    uint8_t* Row(uint32_t y) { return base + layout.bitsOffset + layout.stride * (layout.height - 1 - y); }
    uint8_t* Table() { return base + 40; }
    void Done() { RKSysGlobalUnlock(handle); }
};

Bitmap MakeBitmap(uint32_t width, uint32_t height, uint16_t bits, uint32_t seed)
{
    Bitmap b;
    uint32_t colours = bits <= 8 ? 1u << bits : 0;
    FilterPlanDib(width, height, bits, colours, b.layout);
    b.handle = FilterAllocDib(b.layout, colours, &b.base);
    uint32_t state = seed;
    for (uint32_t y = 0; y < height; ++y)
        for (size_t i = 0; i < (size_t(width) * bits + 7) / 8; ++i) {
            state = state * 1103515245u + 12345u;
            b.Row(y)[i] = (y % 3 == 0) ? uint8_t(i * 7 + y) : uint8_t(state >> 16);
        }
    // Bits past the last pixel stay 0.
    uint32_t tail = (width * bits) % 8;
    if (tail)
        for (uint32_t y = 0; y < height; ++y)
            b.Row(y)[(size_t(width) * bits) / 8] &= uint8_t(0xFF << (8 - tail));
    for (uint32_t i = 0; i < colours; ++i)
        for (int k = 0; k < 3; ++k)
            b.Table()[4 * i + k] = uint8_t(i * (k + 3));
    return b;
}

std::string Chunk(const char* type, const std::string& data, const uint32_t* table)
{
    std::string out(8, '\0');
    PngPutUInt32(reinterpret_cast<uint8_t*>(out.data()), static_cast<uint32_t>(data.size()));
    std::memcpy(out.data() + 4, type, 4);
    out += data;
    PngCrc crc{};
    PngCrcInit(crc);
    crc.table = table;
    PngCrcUpdate(crc, reinterpret_cast<const uint8_t*>(out.data() + 4), static_cast<uint32_t>(data.size() + 4));
    std::string tail(4, '\0');
    PngPutUInt32(reinterpret_cast<uint8_t*>(tail.data()), ~crc.reg);
    return out + tail;
}

// libpng's rows of a file, with CRC errors fatal, as 8-bit samples.
std::vector<std::vector<uint8_t>> Libpng(const std::string& path, bool packing, int& channels)
{
    std::vector<std::vector<uint8_t>> rows;
    FILE* file = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return {};
    }
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_init_io(png, file);
    png_read_info(png, info);
    if (packing)
        png_set_packing(png);
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    channels = png_get_channels(png, info);
    uint32_t height = png_get_image_height(png, info);
    rows.assign(height, std::vector<uint8_t>(png_get_rowbytes(png, info)));
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return rows;
}

// Writes a PNG of the bitmap through the helpers, each row under filter.
std::string Encode(Bitmap& bitmap, RKSysHGLOBAL alpha, uint8_t colour, uint8_t depth, uint8_t interlace,
                   uint8_t filter, std::vector<int>* chosen = nullptr)
{
    uint32_t table[256];
    PngCrc crc{};
    PngCrcMakeTable(crc, table);
    PngDecodeState state;
    FilterParams params{};
    params.signature = kFilterSignature;
    EXPECT_EQ(PngBeginEncode(state, &params, bitmap.handle, alpha, colour, depth, interlace), kFilterOk);
    std::string raw;
    bool more = state.passRowBytes[0] != 0 || PngNextRow(state);
    while (more) {
        EXPECT_EQ(PngGatherRow(state, filter), kFilterOk);
        raw += char(state.filterType);
        if (chosen)
            chosen->push_back(state.filterType);
        raw.append(reinterpret_cast<const char*>(state.filteredRow), state.passRowBytes[state.pass]);
        more = PngNextRow(state);
    }
    uint32_t width = state.width, height = state.height;
    PngEndEncode(state);
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string data(size, '\0');
    compress2(reinterpret_cast<Bytef*>(data.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    data.resize(size);
    std::string head(13, '\0');
    auto* h = reinterpret_cast<uint8_t*>(head.data());
    PngPutUInt32(h, width);
    PngPutUInt32(h + 4, height);
    h[8] = depth;
    h[9] = colour;
    h[12] = interlace;
    std::string file = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", head, table);
    if (colour == 3) {
        std::string entries;
        for (uint32_t i = 0; i < (1u << depth); ++i)
            entries += std::string{char(bitmap.Table()[4 * i + 2]), char(bitmap.Table()[4 * i + 1]),
                                   char(bitmap.Table()[4 * i])};
        file += Chunk("PLTE", entries, table);
    }
    return file + Chunk("IDAT", data, table) + Chunk("IEND", "", table);
}

TEST(PngEncoding, GatheredAndFilteredRowsDecodeInLibpngToTheSource)
{
    struct Case {
        uint8_t colour, depth;
        uint16_t bits;
    } cases[] = {{0, 1, 1}, {0, 2, 4}, {0, 4, 4}, {0, 8, 8}, {0, 16, 8}, {3, 1, 1}, {3, 4, 4},
                 {3, 8, 8}, {2, 8, 24}, {4, 8, 8}, {6, 8, 24}};
    size_t blocks = RKSysGlobalCount();
    int n = 0;
    for (const Case& c : cases) {
        for (uint8_t interlace : {0, 1}) {
            for (uint8_t filter : {0, 1, 2, 3, 4, 5}) {
                const uint32_t width = 19, height = 11;
                Bitmap bitmap = MakeBitmap(width, height, c.bits, 3 + n++);
                if (c.depth == 2) // 2-bit samples: values 0 to 3 in the 4-bit pixels
                    for (uint32_t y = 0; y < height; ++y)
                        for (uint32_t i = 0; i < (width + 1) / 2; ++i)
                            bitmap.Row(y)[i] &= 0x33;
                Bitmap alpha = MakeBitmap(width, height, 8, 99 + n);
                bool withAlpha = c.colour == 4 || c.colour == 6;
                std::string png = Encode(bitmap, withAlpha ? alpha.handle : nullptr, c.colour, c.depth, interlace,
                                         filter);
                std::string path = testing::TempDir() + "/png-encoded.png";
                WriteFile(path, png);
                int channels = 0;
                auto rows = Libpng(path, c.depth < 8, channels);
                std::string what = "colour " + std::to_string(c.colour) + " depth " + std::to_string(c.depth) +
                                   " interlace " + std::to_string(interlace) + " filter " + std::to_string(filter);
                ASSERT_EQ(rows.size(), height) << what;
                for (uint32_t y = 0; y < height; ++y) {
                    const uint8_t* src = bitmap.Row(y);
                    for (uint32_t x = 0; x < width; ++x) {
                        std::vector<uint8_t> want;
                        if (c.bits == 1)
                            want = {uint8_t((src[x / 8] >> (7 - x % 8)) & 1)};
                        else if (c.bits == 4)
                            want = {uint8_t((src[x / 2] >> (x % 2 ? 0 : 4)) & 15)};
                        else if (c.bits == 8)
                            want = {src[x]};
                        else
                            want = {src[3 * x + 2], src[3 * x + 1], src[3 * x]};
                        if (withAlpha)
                            want.push_back(alpha.Row(y)[x]);
                        std::vector<uint8_t> got(rows[y].begin() + x * channels,
                                                 rows[y].begin() + (x + 1) * channels);
                        ASSERT_EQ(got, want) << what << " at " << x << "," << y;
                    }
                }
                // The library's own reader gives the bitmap back (alpha
                // dropped).
                if (!withAlpha) {
                    RKSysHGLOBAL dib = nullptr, second = nullptr;
                    int16_t transparent = 0;
                    ASSERT_EQ(FilterImportPng(nullptr, 0, path.c_str(), &dib, &second, &transparent), kFilterOk);
                    Dib back = CopyDib(dib);
                    RKSysGlobalFree(dib);
                    std::vector<uint8_t> source(bitmap.base + bitmap.layout.bitsOffset,
                                                bitmap.base + bitmap.layout.totalSize);
                    EXPECT_EQ(back.bits, source) << what;
                }
                bitmap.Done();
                alpha.Done();
                RKSysGlobalFree(bitmap.handle);
                RKSysGlobalFree(alpha.handle);
            }
        }
    }
    EXPECT_EQ(RKSysGlobalCount(), blocks);
}

TEST(PngEncoding, FilterChoice)
{
    // A row of 200s under an equal row picks Up (Up and Paeth sum to 0, the
    // lower wins); an all-zero row picks None; a ramp on a first row picks Sub.
    Bitmap b = MakeBitmap(8, 2, 8, 1);
    for (int y = 0; y < 2; ++y)
        std::memset(b.Row(y), 200, 8);
    b.Done();
    std::vector<int> chosen;
    Encode(b, nullptr, 0, 8, 0, 5, &chosen);
    EXPECT_EQ(chosen, (std::vector<int>{1, 2}));
    RKSysGlobalFree(b.handle);

    Bitmap zero = MakeBitmap(8, 2, 8, 1);
    std::memset(zero.Row(0), 0, 8);
    std::memset(zero.Row(1), 0, 8);
    zero.Done();
    chosen.clear();
    Encode(zero, nullptr, 0, 8, 0, 5, &chosen);
    EXPECT_EQ(chosen, (std::vector<int>{0, 0}));
    RKSysGlobalFree(zero.handle);

    PngDecodeState state{};
    EXPECT_EQ(PngFilterRow(state, 5), kPngBadFilter);
}

TEST(PngEncoding, CrcAndBigEndianHelpers)
{
    uint32_t table[256];
    PngCrc crc{};
    PngCrcMakeTable(crc, table);
    PngCrcInit(crc);
    EXPECT_EQ(~PngCrcUpdate(crc, reinterpret_cast<const uint8_t*>("IEND"), 4), 0xAE426082u);
    // Against zlib's crc32 over pieces of growing size.
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += char((i * 131) ^ (i >> 3));
    for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(256), size_t(5000)}) {
        PngCrcInit(crc);
        size_t at = 0;
        for (size_t piece = 1; at < length; ++piece) {
            size_t take = std::min(piece, length - at);
            PngCrcUpdate(crc, reinterpret_cast<const uint8_t*>(bytes.data()) + at, static_cast<uint32_t>(take));
            at += take;
        }
        EXPECT_EQ(~crc.reg, uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(length))))
            << length;
    }
    uint8_t four[4];
    PngPutUInt32(four, 13);
    EXPECT_EQ(std::vector<uint8_t>(four, four + 4), (std::vector<uint8_t>{0, 0, 0, 13}));
    PngPutUInt32(four, 0x12345678);
    EXPECT_EQ(PngGetUInt32(four), 0x12345678u);
    PngPutUInt16(four, 0xBEEF);
    EXPECT_EQ(four[0], 0xBE);
    EXPECT_EQ(PngGetUInt16(four), 0xBEEF);
}

TEST(PngEncoding, GreyPaletteToRamp)
{
    EXPECT_EQ(GreyPaletteToRamp(nullptr), 0);
    // Inverted grey ramp: the table becomes the ramp, pixel v becomes 255 - v.
    Bitmap grey = MakeBitmap(5, 3, 8, 4);
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            grey.Table()[4 * i + k] = uint8_t(255 - i);
    std::vector<uint8_t> before(grey.base + grey.layout.bitsOffset, grey.base + grey.layout.totalSize);
    grey.Done();
    EXPECT_EQ(GreyPaletteToRamp(grey.handle), 1);
    Dib after = CopyDib(grey.handle);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(after.table[4 * i], i);
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(after.bits[i], 255 - before[i]) << i;
    RKSysGlobalFree(grey.handle);

    // One coloured entry, a 4-bit bitmap and a 24-bit one: unchanged, 0.
    Bitmap coloured = MakeBitmap(5, 3, 8, 4);
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            coloured.Table()[4 * i + k] = uint8_t(i);
    coloured.Table()[4 * 9] = 1;
    coloured.Done();
    for (RKSysHGLOBAL handle : {coloured.handle, MakeBitmap(5, 3, 4, 1).handle, MakeBitmap(5, 3, 24, 1).handle}) {
        Dib was = CopyDib(handle);
        EXPECT_EQ(GreyPaletteToRamp(handle), 0);
        Dib is = CopyDib(handle);
        EXPECT_EQ(is.table, was.table);
        EXPECT_EQ(is.bits, was.bits);
        RKSysGlobalUnlock(handle);
        RKSysGlobalFree(handle);
    }

    // Colours used 0 on an 8-bit bitmap: written as 256. 16 grey entries:
    // result 1, nothing else changes.
    Bitmap zeroUsed = MakeBitmap(5, 3, 8, 2);
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            zeroUsed.Table()[4 * i + k] = uint8_t(i);
    reinterpret_cast<RKSysBitmapInfoHeader*>(zeroUsed.base)->biClrUsed = 0;
    zeroUsed.Done();
    EXPECT_EQ(GreyPaletteToRamp(zeroUsed.handle), 1);
    EXPECT_EQ(CopyDib(zeroUsed.handle).header.biClrUsed, 256u);
    RKSysGlobalFree(zeroUsed.handle);
}

} // namespace PngEncodingTest
