// The library's own PNG reader against libpng's decode of files made by
// Pillow, ImageMagick and a writer using every row filter and Adam7; the
// header, chunk-order and cut-data rules on files built here.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "imagefilters/ImageFilters.h"
#include "imagefilters/PngReader.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"

namespace PngReaderTest {

using ImageFilterTest::CopyDib;
using ImageFilterTest::Dib;
using ImageFilterTest::Fixture;
using ImageFilterTest::ReadFile;
using ImageFilterTest::WriteFile;

// libpng's decode mapped to the reader's bitmaps: one value a pixel for
// depths below 8 (then packed to 1 or 4 bits), 16-bit samples cut to their
// high byte, alpha dropped, blue first.
struct Expected {
    uint32_t width = 0, height = 0;
    uint16_t bitCount = 0;
    std::vector<uint8_t> table; // 4 bytes an entry, 2^bitCount entries
    std::vector<std::vector<uint8_t>> rows; // top row first, the bitmap's row bytes
    int transparent = -1;
};

Expected LibpngDecode(const std::string& path)
{
    Expected e;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return e;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return Expected{};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 width, height;
    int depth, colour, interlace;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    e.width = width;
    e.height = height;
    e.bitCount = PngBitmapBitCount(static_cast<uint8_t>(colour), static_cast<uint8_t>(depth));
    if (e.bitCount < 24) {
        e.table.assign(size_t(4) << e.bitCount, 0);
        png_colorp palette;
        int entries = 0;
        if (colour == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &palette, &entries)) {
            for (int i = 0; i < entries && i < (1 << e.bitCount); ++i) {
                e.table[4 * i] = palette[i].blue;
                e.table[4 * i + 1] = palette[i].green;
                e.table[4 * i + 2] = palette[i].red;
            }
            png_bytep alpha;
            int alphas = 0;
            if (png_get_tRNS(png, info, &alpha, &alphas, nullptr))
                for (int i = 0; i < alphas; ++i)
                    if (alpha[i] == 0) {
                        e.transparent = i;
                        break;
                    }
        } else if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
            int levels = depth >= 8 ? 256 : 1 << depth;
            for (int k = 0; k < levels; ++k)
                e.table[4 * k] = e.table[4 * k + 1] = e.table[4 * k + 2] = uint8_t(k * 255 / (levels - 1));
        }
    }
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_packing(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<uint8_t>> decoded(height, std::vector<uint8_t>(rowBytes));
    std::vector<png_bytep> pointers(height);
    for (uint32_t y = 0; y < height; ++y)
        pointers[y] = decoded[y].data();
    png_read_image(png, pointers.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    size_t stride = ((size_t(width) * e.bitCount + 31) / 32) * 4;
    for (auto& row : decoded) {
        std::vector<uint8_t> out(stride, 0);
        if (e.bitCount == 1) {
            for (uint32_t x = 0; x < width; ++x)
                out[x / 8] = uint8_t(out[x / 8] | ((row[x] & 1) << (7 - x % 8)));
        } else if (e.bitCount == 4) {
            for (uint32_t x = 0; x < width; ++x)
                out[x / 2] = uint8_t(out[x / 2] | ((row[x] & 15) << (x % 2 ? 0 : 4)));
        } else {
            std::copy(row.begin(), row.begin() + std::min(rowBytes, stride), out.begin());
        }
        e.rows.push_back(out);
    }
    return e;
}

TEST(PngReader, PixelsEqualLibpngForEveryTypeDepthAndInterlace)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Fixture("png")))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 100u);
    size_t blocks = RKSysGlobalCount();
    int withTransparency = 0;
    for (const auto& path : files) {
        std::string name = path.filename().string();
        Expected expected = LibpngDecode(path.string());
        ASSERT_GT(expected.width, 0u) << name;
        RKSysHGLOBAL dib = nullptr;
        RKSysHGLOBAL second = reinterpret_cast<RKSysHGLOBAL>(1);
        int16_t transparent = 77;
        ASSERT_EQ(FilterImportPng(nullptr, 0, path.c_str(), &dib, &second, &transparent), kFilterOk) << name;
        EXPECT_EQ(second, nullptr);
        Dib got = CopyDib(dib);
        RKSysGlobalFree(dib);
        EXPECT_EQ(got.header.biWidth, int32_t(expected.width)) << name;
        EXPECT_EQ(got.header.biHeight, int32_t(expected.height)) << name;
        ASSERT_EQ(got.header.biBitCount, expected.bitCount) << name;
        uint32_t colours = expected.bitCount == 24 ? 0 : 1u << expected.bitCount;
        EXPECT_EQ(got.header.biClrUsed, colours) << name;
        EXPECT_EQ(got.header.biClrImportant, colours) << name;
        size_t stride = expected.rows[0].size();
        EXPECT_EQ(got.header.biSizeImage, stride * expected.height) << name;
        EXPECT_EQ(got.blockSize, 40 + 4 * colours + stride * expected.height) << name;
        EXPECT_EQ(got.table, expected.table) << name;
        EXPECT_EQ(transparent, expected.transparent) << name;
        withTransparency += transparent >= 0;
        for (uint32_t y = 0; y < expected.height; ++y) {
            std::vector<uint8_t> row(got.bits.begin() + (expected.height - 1 - y) * stride,
                                     got.bits.begin() + (expected.height - y) * stride);
            ASSERT_EQ(row, expected.rows[y]) << name << " row " << y;
        }
    }
    EXPECT_GT(withTransparency, 4);
    EXPECT_EQ(RKSysGlobalCount(), blocks);
    EXPECT_EQ(RKSysOpenHFileCount(), 0u);
}

// PNG files built here, chunk by chunk.
std::string Chunk(const std::string& type, const std::string& data)
{
    std::string out(4, '\0');
    PngPutUInt32(reinterpret_cast<uint8_t*>(out.data()), static_cast<uint32_t>(data.size()));
    out += type + data;
    uint32_t crc = static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>((type + data).data()),
                                                 static_cast<uInt>(type.size() + data.size())));
    std::string tail(4, '\0');
    PngPutUInt32(reinterpret_cast<uint8_t*>(tail.data()), crc);
    return out + tail;
}

std::string Header(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour, uint8_t interlace = 0,
                   uint8_t compression = 0, uint8_t filter = 0)
{
    std::string data(13, '\0');
    auto* d = reinterpret_cast<uint8_t*>(data.data());
    PngPutUInt32(d, width);
    PngPutUInt32(d + 4, height);
    d[8] = depth;
    d[9] = colour;
    d[10] = compression;
    d[11] = filter;
    d[12] = interlace;
    return Chunk("IHDR", data);
}

std::string Deflate(const std::string& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// A 4 x 3 8-bit grey image, rows under filter `filter`.
std::string GreyRows(uint8_t filter = 0)
{
    std::string raw;
    for (int y = 0; y < 3; ++y) {
        raw += char(filter);
        for (int x = 0; x < 4; ++x)
            raw += char(10 * y + x + 1);
    }
    return raw;
}

struct Read {
    uint16_t code;
    Dib dib;
    int16_t transparent = -1;
};

Read ReadPng(const std::string& bytes)
{
    std::string path = testing::TempDir() + "/png-case.png";
    WriteFile(path, bytes);
    Read read{};
    RKSysHGLOBAL dib = nullptr;
    RKSysHGLOBAL second = nullptr;
    int16_t transparent = 55;
    size_t blocks = RKSysGlobalCount();
    read.code = FilterImportPng(nullptr, 0, path.c_str(), &dib, &second, &transparent);
    if (read.code == kFilterOk) {
        read.dib = CopyDib(dib);
        read.transparent = transparent;
        RKSysGlobalFree(dib);
    } else {
        EXPECT_EQ(dib, nullptr);
        EXPECT_EQ(transparent, 55);
    }
    EXPECT_EQ(RKSysGlobalCount(), blocks);
    EXPECT_EQ(RKSysOpenHFileCount(), 0u);
    return read;
}

TEST(PngReader, HeaderChunkOrderAndCutDataRules)
{
    const std::string grey = Header(4, 3, 8, 0);
    const std::string data = Deflate(GreyRows());
    const std::string end = Chunk("IEND", "");
    const std::string palette = Chunk("PLTE", std::string("\1\2\3\4\5\6\7\x8\x9", 9));
    const std::string idat = Chunk("IDAT", data);
    const std::string bad = "\x89PNG\r\n\x1a\x0b";
    struct Case {
        const char* name;
        std::string file;
        uint16_t code;
    } cases[] = {
        {"signature byte 8 differs", bad + grey + idat + end, kPngBadFile},
        {"shorter than the signature", kSignature.substr(0, 5), kFilterReadError},
        {"IHDR then IEND", kSignature + grey + end, kFilterOk},
        {"width 32768", kSignature + Header(32768, 1, 1, 0) + end, kFilterOk},
        {"width 32769", kSignature + Header(32769, 1, 1, 0) + end, kPngBadFile},
        {"width 0", kSignature + Header(0, 1, 1, 0) + end, kPngBadFile},
        {"palette of depth 16", kSignature + Header(4, 3, 16, 3) + end, kPngBadFile},
        {"RGB of depth 4", kSignature + Header(4, 3, 4, 2) + end, kPngBadFile},
        {"depth 3", kSignature + Header(4, 3, 3, 0) + end, kPngBadFile},
        {"colour type 5", kSignature + Header(4, 3, 8, 5) + end, kPngBadFile},
        {"interlace 2", kSignature + Header(4, 3, 8, 0, 2) + end, kPngBadFile},
        {"compression 1", kSignature + Header(4, 3, 8, 0, 0, 1) + end, kPngBadFile},
        {"filter method 1", kSignature + Header(4, 3, 8, 0, 0, 0, 1) + end, kPngBadFile},
        {"IHDR of 12 bytes", kSignature + Chunk("IHDR", std::string(12, '\1')) + end, kPngBadHeader},
        {"second IHDR", kSignature + grey + grey + end, kPngOutOfOrder},
        {"PLTE after tRNS", kSignature + Header(4, 3, 8, 3) + Chunk("tRNS", "") + palette + end, kPngOutOfOrder},
        {"tRNS after IDAT", kSignature + grey + idat + Chunk("tRNS", "ab") + end, kPngOutOfOrder},
        {"tRNS before PLTE, palette image", kSignature + Header(4, 3, 8, 3) + Chunk("tRNS", "a") + end,
         kPngBadPalette},
        {"tRNS in grey and alpha", kSignature + Header(4, 3, 8, 4) + Chunk("tRNS", "ab") + end, kPngBadFile},
        {"PLTE of 4 bytes", kSignature + Header(4, 3, 8, 3) + Chunk("PLTE", "abcd") + end, kPngBadPalette},
        {"PLTE of 771 bytes", kSignature + Header(4, 3, 8, 3) + Chunk("PLTE", std::string(771, 'a')) + end,
         kPngBadPalette},
        {"IDAT before IHDR", kSignature + idat + end, kPngNoHeader},
        {"IEND before IHDR", kSignature + end, kPngNoHeader},
        {"filter type 5", kSignature + grey + Chunk("IDAT", Deflate(GreyRows(5))) + end, kPngBadFilter},
        {"cut inside the image data", kSignature + grey + idat.substr(0, idat.size() - 9), kFilterOk},
        {"tEXt cut after the image data", kSignature + grey + idat + Chunk("tEXt", "abcdef").substr(0, 11),
         kFilterReadError},
        {"file ends after a chunk without image data", kSignature + grey, kFilterReadError},
        {"grey with tRNS", kSignature + grey + Chunk("tRNS", "ab") + idat + end, kFilterOk},
        {"grey with a tRNS over 256 bytes", kSignature + grey + Chunk("tRNS", std::string(300, 'x')) + idat + end,
         kFilterOk},
        {"RGB with a suggested palette", kSignature + Header(1, 1, 8, 2) + Chunk("PLTE", std::string(768, 'p')) +
                                             Chunk("IDAT", Deflate(std::string("\0abc", 4))) + end,
         kFilterOk},
    };
    for (const Case& c : cases) {
        Read read = ReadPng(c.file);
        EXPECT_EQ(read.code, c.code) << c.name;
    }
    // IHDR then IEND: the header's size, every pixel 0.
    Read empty = ReadPng(kSignature + grey + end);
    ASSERT_EQ(empty.code, kFilterOk);
    EXPECT_EQ(empty.dib.header.biWidth, 4);
    EXPECT_TRUE(std::all_of(empty.dib.bits.begin(), empty.dib.bits.end(), [](uint8_t b) { return b == 0; }));
    Read whole = ReadPng(kSignature + grey + idat + end);
    ASSERT_EQ(whole.code, kFilterOk);
    EXPECT_EQ(whole.dib.bits[4 * 2 + 3], 4); // top row, last pixel: rows are bottom-up
    // Grey with tRNS and with a long one read as without.
    for (const std::string& trns : {std::string("ab"), std::string(300, 'x')}) {
        Read with = ReadPng(kSignature + grey + Chunk("tRNS", trns) + idat + end);
        EXPECT_EQ(with.dib.bits, whole.dib.bits);
        EXPECT_EQ(with.transparent, -1);
    }
}

TEST(PngReader, DataSplitAnywhereAndCutAtEveryPlace)
{
    // A 37 x 21 RGB image with noisy rows, its stream split over three IDAT
    // chunks at odd places.
    std::string raw;
    uint32_t state = 9;
    for (int y = 0; y < 21; ++y) {
        raw += char(y % 5);
        for (int x = 0; x < 37 * 3; ++x) {
            state = state * 1103515245u + 12345u;
            raw += char((state >> 16) & 0x3F);
        }
    }
    const std::string data = Deflate(raw);
    const std::string head = kSignature + Header(37, 21, 8, 2);
    Read whole = ReadPng(head + Chunk("IDAT", data) + Chunk("IEND", ""));
    ASSERT_EQ(whole.code, kFilterOk);
    for (size_t first : {size_t(2), size_t(3), size_t(7), data.size() / 3}) {
        size_t second = first + (data.size() - first) / 2 + 1;
        Read split = ReadPng(head + Chunk("IDAT", data.substr(0, first)) +
                             Chunk("IDAT", data.substr(first, second - first)) + Chunk("IDAT", data.substr(second)) +
                             Chunk("IEND", ""));
        ASSERT_EQ(split.code, kFilterOk) << first;
        EXPECT_EQ(split.dib.bits, whole.dib.bits) << first;
    }
    // Only the first byte of the zlib header: success, every pixel 0.
    Read one = ReadPng(head + Chunk("IDAT", data.substr(0, 1)) + Chunk("IDAT", data.substr(1)) + Chunk("IEND", ""));
    ASSERT_EQ(one.code, kFilterOk);
    EXPECT_TRUE(std::all_of(one.dib.bits.begin(), one.dib.bits.end(), [](uint8_t b) { return b == 0; }));
    // Ending before the check value: the whole image.
    Read noCheck = ReadPng(head + Chunk("IDAT", data.substr(0, data.size() - 4)) + Chunk("IEND", ""));
    ASSERT_EQ(noCheck.code, kFilterOk);
    EXPECT_EQ(noCheck.dib.bits, whole.dib.bits);
    // Cut at every place after the header: success, and what was placed is a
    // prefix of the image's rows from the top.
    const std::string file = head + Chunk("IDAT", data) + Chunk("IEND", "");
    const size_t stride = (37 * 3 + 3) & ~size_t(3);
    for (size_t cut = head.size() + 8; cut < file.size(); cut += 3) {
        Read part = ReadPng(file.substr(0, cut));
        ASSERT_EQ(part.code, kFilterOk) << cut;
        for (int y = 0; y < 21; ++y) {
            auto row = part.dib.bits.begin() + (20 - y) * stride;
            auto full = whole.dib.bits.begin() + (20 - y) * stride;
            bool zero = std::all_of(row, row + stride, [](uint8_t b) { return b == 0; });
            ASSERT_TRUE(zero || std::equal(row, row + stride, full)) << cut << " row " << y;
        }
    }
}

TEST(PngReader, ValuesTheTableAndTheTransparentIndex)
{
    const std::string end = Chunk("IEND", "");
    // 16-bit RGB 0x12AB becomes 0x12, no rounding.
    Read deep = ReadPng(kSignature + Header(1, 1, 16, 2) +
                        Chunk("IDAT", Deflate(std::string("\0\x12\xAB\x34\xFF\x56\x80", 7))) + end);
    ASSERT_EQ(deep.code, kFilterOk);
    EXPECT_EQ(deep.dib.bits[0], 0x56);
    EXPECT_EQ(deep.dib.bits[1], 0x34);
    EXPECT_EQ(deep.dib.bits[2], 0x12);
    // 2-bit grey: a 4-bit bitmap of values 0 to 3 under 0, 85, 170, 255.
    Read grey2 = ReadPng(kSignature + Header(4, 1, 2, 0) + Chunk("IDAT", Deflate(std::string("\0\x1B", 2))) + end);
    ASSERT_EQ(grey2.code, kFilterOk);
    EXPECT_EQ(grey2.dib.header.biBitCount, 4);
    EXPECT_EQ(grey2.dib.bits[0], 0x01);
    EXPECT_EQ(grey2.dib.bits[1], 0x23);
    ASSERT_EQ(grey2.dib.table.size(), 64u);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(grey2.dib.table[4 * k], k < 4 ? k * 85 : 0) << k;
    // A 4-bit grey image with a PLTE of 16 entries takes those colours.
    std::string entries;
    for (int i = 0; i < 16; ++i)
        entries += std::string{char(i * 16), char(200), char(i)};
    Read tinted = ReadPng(kSignature + Header(2, 1, 4, 0) + Chunk("PLTE", entries) +
                          Chunk("IDAT", Deflate(std::string("\0\x5A", 2))) + end);
    ASSERT_EQ(tinted.code, kFilterOk);
    EXPECT_EQ(tinted.dib.table[4 * 5], 5);
    EXPECT_EQ(tinted.dib.table[4 * 5 + 2], 80);
    // 1-bit palette with 256 entries: only 2 fit the table.
    Read wide = ReadPng(kSignature + Header(8, 1, 1, 3) + Chunk("PLTE", std::string(768, '\x40')) +
                        Chunk("IDAT", Deflate(std::string("\0\xF0", 2))) + end);
    ASSERT_EQ(wide.code, kFilterOk);
    EXPECT_EQ(wide.dib.blockSize, 40u + 8 + 4);
    // tRNS 255, 0, 0 makes 1 transparent; all non-zero leaves -1.
    const std::string pal = Chunk("PLTE", std::string(9, '\x11'));
    const std::string idat = Chunk("IDAT", Deflate(std::string("\0\1", 2)));
    EXPECT_EQ(ReadPng(kSignature + Header(1, 1, 8, 3) + pal + Chunk("tRNS", std::string("\xFF\0\0", 3)) + idat + end)
                  .transparent,
              1);
    EXPECT_EQ(ReadPng(kSignature + Header(1, 1, 8, 3) + pal + Chunk("tRNS", std::string("\xFF\x80", 2)) + idat + end)
                  .transparent,
              -1);
    // An interlaced 1 x 1 image has data in pass 0 only.
    Read tiny = ReadPng(kSignature + Header(1, 1, 8, 0, 1) + Chunk("IDAT", Deflate(std::string("\0\x99", 2))) + end);
    ASSERT_EQ(tiny.code, kFilterOk);
    EXPECT_EQ(tiny.dib.bits[0], 0x99);
}

std::vector<int32_t> g_reports;
int Record(FilterProgress* progress)
{
    g_reports.push_back(progress->done);
    EXPECT_EQ(progress->total, 100);
    EXPECT_EQ(progress->userData, 41);
    return 0;
}
int StopAtThird(FilterProgress* progress)
{
    g_reports.push_back(progress->done);
    return g_reports.size() >= 3 ? 1 : 0;
}

TEST(PngReader, ProgressPerRowAndCancel)
{
    std::string path = testing::TempDir() + "/png-progress.png";
    WriteFile(path, kSignature + Header(4, 3, 8, 0) + Chunk("IDAT", Deflate(GreyRows())) + Chunk("IEND", ""));
    RKSysHGLOBAL dib = nullptr, second = nullptr;
    int16_t transparent = 0;
    g_reports.clear();
    ASSERT_EQ(FilterImportPng(Record, 41, path.c_str(), &dib, &second, &transparent), kFilterOk);
    RKSysGlobalFree(dib);
    EXPECT_EQ(g_reports, (std::vector<int32_t>{0, 0, 33, 66}));
    // Interlaced 8 x 8: each pass a seventh (14), rows within it.
    std::string raw;
    for (int pass = 0; pass < 7; ++pass) {
        const int pixels[] = {1, 1, 2, 2, 4, 4, 8};
        const int rows[] = {1, 1, 1, 2, 2, 4, 4};
        for (int r = 0; r < rows[pass]; ++r)
            raw += std::string(1, '\0') + std::string(pixels[pass], char(pass));
    }
    WriteFile(path, kSignature + Header(8, 8, 8, 0, 1) + Chunk("IDAT", Deflate(raw)) + Chunk("IEND", ""));
    g_reports.clear();
    ASSERT_EQ(FilterImportPng(Record, 41, path.c_str(), &dib, &second, &transparent), kFilterOk);
    Dib interlaced = CopyDib(dib);
    RKSysGlobalFree(dib);
    EXPECT_EQ(g_reports, (std::vector<int32_t>{0, 0, 14, 28, 42, 49, 56, 63, 70, 73, 77, 80, 84, 87, 91, 94}));
    // Pixel (x, y) came from the pass whose grid holds it.
    EXPECT_EQ(interlaced.bits[8 * 7 + 0], 0); // (0, 0)
    EXPECT_EQ(interlaced.bits[8 * 7 + 4], 1); // (4, 0)
    EXPECT_EQ(interlaced.bits[8 * 3 + 0], 2); // (0, 4)
    EXPECT_EQ(interlaced.bits[8 * 7 + 1], 5); // (1, 0)
    EXPECT_EQ(interlaced.bits[8 * 6 + 0], 6); // (0, 1)
    EXPECT_EQ(interlaced.bits[8 * 5 + 2], 4); // (2, 2)
    // A non-zero answer before a row gives 100 and leaves nothing.
    g_reports.clear();
    size_t blocks = RKSysGlobalCount();
    dib = nullptr;
    EXPECT_EQ(FilterImportPng(StopAtThird, 0, path.c_str(), &dib, &second, &transparent), kFilterCancelled);
    EXPECT_EQ(dib, nullptr);
    EXPECT_EQ(RKSysGlobalCount(), blocks);
    // Missing file and bad arguments.
    EXPECT_EQ(FilterImportPng(nullptr, 0, "/nonexistent/x.png", &dib, &second, &transparent), kFilterCannotOpen);
    EXPECT_EQ(FilterImportPng(nullptr, 0, "", &dib, &second, &transparent), kFilterBadParams);
    EXPECT_EQ(FilterImportPng(nullptr, 0, std::string(600, 'a').c_str(), &dib, &second, &transparent),
              kFilterBadParams);
    FilterParams wrong{};
    EXPECT_EQ(PngReadFile(&wrong), kFilterBadParams);
    EXPECT_EQ(PngReadFile(nullptr), kFilterBadParams);
}

} // namespace PngReaderTest
