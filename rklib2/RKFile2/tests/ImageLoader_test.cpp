#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imagefilters/FilterParams.h"
#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKFile2/RKImageLoader.h"
#include "rklib2/RKFile2/RKLoadedImage.h"
#include "testsupport/RKTestImages.h"
#include "testsupport/RKTestTempDir.h"

namespace ImageLoaderTest {

// The loaded block as a bitmap of its own.
struct View {
    RKPackedDIB dib;
    explicit View(const RKLoadedImage& image) { dib.AttachPacked(image.GetBlock(), image.GetBlockSize()); }
};

TEST(ImageLoader, Extensions)
{
    struct Case {
        const char* path;
        const char* extension;
    } cases[] = {{"photo.JpEg", "JpEg"},     {"c:\\dir.old\\name", nullptr}, {".bmp", nullptr},
                 {"c:\\a\\.bmp", "bmp"},    {"dir.x/name", "x/name"},      {"name", nullptr},
                 {"a.b.png", "png"},        {"trailing.", ""}};
    for (const Case& c : cases) {
        const char* e = RKGetFileExtension(c.path);
        if (!c.extension)
            EXPECT_EQ(e, nullptr) << c.path;
        else
            EXPECT_STREQ(e, c.extension) << c.path;
    }
}

TEST(ImageLoader, BmpFilesMatchPillow)
{
    struct Case {
        const char* name;
        int32_t bitCount;
    } cases[] = {{"bmp1", 1},  {"bmp4", 4},     {"bmp8", 8},      {"bmp16", 16},       {"bmp24", 24},
                 {"bmp32", 32}, {"core1", 1},   {"core4", 4},     {"core8", 8},        {"clrused3", 4},
                 {"rle8", 8},  {"rle4", 4},     {"im_rle8", 8},   {"im_plain8", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKLoadedImage image;
        ASSERT_EQ(RKLoadImageFile(&image, RKTestImagePath(std::string(c.name) + ".bmp").c_str()), 1);
        EXPECT_EQ(image.error, 0);
        View view(image);
        ASSERT_NE(view.dib.GetBitmapInfo(), nullptr);
        EXPECT_EQ(view.dib.GetBitCount(), c.bitCount);
        const RKSysBitmapInfoHeader* h = view.dib.GetBitmapInfoHeader();
        EXPECT_EQ(h->biClrUsed, 0u);
        EXPECT_EQ(h->biCompression, 0u); // run-length files come out as plain rows
        RKTestRGBA expected;
        ASSERT_TRUE(RKTestReadRGBA(c.name, expected));
        EXPECT_TRUE(RKTestMatchesRGBA(view.dib, expected, false, -1, false, c.bitCount == 16 ? 3 : 0));
    }
}

TEST(ImageLoader, TableAndRowSizes)
{
    // A 4-bit file naming three colours gives a 16-entry table, the rest black.
    RKLoadedImage image;
    ASSERT_EQ(RKLoadImageFile(&image, RKTestImagePath("clrused3.bmp").c_str()), 1);
    const RKSysBitmapInfo* info = image.GetBitmap();
    EXPECT_EQ(info->bmiColors[2].rgbBlue, 255);
    for (int i = 3; i < 16; ++i)
        EXPECT_EQ(info->bmiColors[i].rgbRed | info->bmiColors[i].rgbGreen | info->bmiColors[i].rgbBlue, 0);
    // 1 bit, width 33: 8-byte rows; 2 table entries.
    RKLoadedImage mono;
    ASSERT_EQ(RKLoadImageFile(&mono, RKTestImagePath("core1.bmp").c_str()), 1);
    View view(mono);
    EXPECT_EQ(view.dib.GetStride(), 8u);
    EXPECT_EQ(mono.GetBlockSize(), 40u + 8u + 8u * 5u);
}

// A BMP file of the given header fields and bits.
std::string Bmp(uint32_t headerSize, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                const std::vector<uint8_t>& table, const std::vector<uint8_t>& data, uint32_t sizeImage = 0)
{
    std::vector<uint8_t> out(14 + 40);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put32(10, uint32_t(14 + 40 + table.size()));
    put32(14, headerSize);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    out[26] = 1;
    out[28] = uint8_t(bits);
    put32(30, compression);
    put32(34, sizeImage ? sizeImage : uint32_t(data.size()));
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), data.begin(), data.end());
    return std::string(out.begin(), out.end());
}

namespace {
std::vector<int32_t> g_percents;
std::vector<std::string> g_started;
int g_ended = 0;
bool g_cancelAt50 = false;
void Start(const char* path) { g_started.push_back(path); }
void End() { ++g_ended; }
int32_t Progress(int32_t percent)
{
    g_percents.push_back(percent);
    if (g_cancelAt50 && percent == 50)
        EXPECT_TRUE(RKCancelImageLoad());
    return 1;
}
struct Hooks {
    Hooks()
    {
        g_percents.clear();
        g_started.clear();
        g_ended = 0;
        g_cancelAt50 = false;
        RKSetImageLoadHooks(Start, Progress, End);
    }
    ~Hooks() { RKSetImageLoadHooks(nullptr, nullptr, nullptr); }
};
} // namespace

TEST(ImageLoader, HooksAndChunkedReads)
{
    RKTestTempDir dir;
    Hooks hooks;
    std::vector<uint8_t> table(1024, 0), data(10000, 7);
    const std::string path = dir.Write("p.bmp", Bmp(40, 100, 100, 8, 0, table, data));
    RKLoadedImage image;
    ASSERT_EQ(RKLoadImageFile(&image, path.c_str()), 1);
    ASSERT_EQ(g_percents.size(), 100u); // 100 chunks of 100 bytes
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(g_percents[size_t(i)], i + 1);
    EXPECT_EQ(g_started, std::vector<std::string>{path});
    EXPECT_EQ(g_ended, 1);

    // A cancel from inside the load ends it with no picture and no error.
    g_percents.clear();
    g_cancelAt50 = true;
    RKLoadedImage cancelled;
    EXPECT_EQ(RKLoadImageFile(&cancelled, path.c_str()), 0);
    EXPECT_EQ(cancelled.GetBlock(), nullptr);
    EXPECT_EQ(cancelled.error, 0);
    EXPECT_EQ(g_percents.back(), 50);
    // The flag does not outlive the load.
    g_cancelAt50 = false;
    EXPECT_EQ(RKLoadImageFile(&cancelled, path.c_str()), 1);

    // Unknown extensions call the hooks but open nothing.
    g_started.clear();
    g_ended = 0;
    RKLoadedImage gif;
    EXPECT_EQ(RKLoadImageFile(&gif, (dir / "missing.gif").c_str()), 0);
    EXPECT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_ended, 1);
    EXPECT_EQ(gif.error, 0);
    // No extension: no hooks at all.
    EXPECT_EQ(RKLoadImageFile(&gif, "c:\\pics.d\\noextension"), 0);
    EXPECT_EQ(g_started.size(), 1u);
}

TEST(ImageLoader, CancelOutsideALoadDoesNothing)
{
    EXPECT_FALSE(RKCancelImageLoad());
    RKTestTempDir dir;
    RKLoadedImage image;
    std::vector<uint8_t> table(8, 0), data(4 * 2, 0);
    EXPECT_EQ(RKLoadImageFile(&image, dir.Write("a.BMP", Bmp(40, 3, 2, 1, 0, table, data)).c_str()), 1);
}

TEST(ImageLoader, BadBmpFiles)
{
    RKTestTempDir dir;
    std::vector<uint8_t> table(1024, 0), data(16, 1);
    struct Case {
        const char* what;
        std::string bytes;
        int32_t error;
    } cases[] = {
        {"header size 108", Bmp(108, 4, 4, 8, 0, table, data), 300},
        {"not BM", "XM" + Bmp(40, 4, 4, 8, 0, table, data).substr(2), 300},
        {"cut header", Bmp(40, 4, 4, 8, 0, table, data).substr(0, 30), 300},
        {"cut table", Bmp(40, 4, 4, 8, 0, table, data).substr(0, 600), 300},
        {"cut bits", Bmp(40, 4, 4, 8, 0, table, data).substr(0, 14 + 40 + 1024 + 10), 300},
        {"bits beyond the file", Bmp(40, 30000, 30000, 24, 0, {}, data), 300},
        {"size image beyond the file", Bmp(40, 4, 4, 8, 0, table, data, 0x7FFFFFFF), 300},
        {"depth 7", Bmp(40, 4, 4, 7, 0, table, data), 300},
        {"depth 0", Bmp(40, 4, 4, 0, 0, table, data), 300},
        {"width 0", Bmp(40, 0, 4, 8, 0, table, data), 300},
        {"RLE8 at 4 bits", Bmp(40, 4, 4, 4, 1, std::vector<uint8_t>(64), data), 300},
        {"JPEG inside", Bmp(40, 4, 4, 24, 4, {}, data), 300},
        {"top-down RLE", Bmp(40, 4, -4, 8, 1, table, data), 300},
        {"empty", "", 300},
    };
    for (const Case& c : cases) {
        RKLoadedImage image;
        EXPECT_EQ(RKLoadImageFile(&image, dir.Write("bad.bmp", c.bytes).c_str()), 0) << c.what;
        EXPECT_EQ(image.error, c.error) << c.what;
        EXPECT_EQ(image.GetBlock(), nullptr) << c.what;
    }
    RKLoadedImage missing;
    EXPECT_EQ(RKLoadImageFile(&missing, (dir / "none.bmp").c_str()), 0);
    EXPECT_EQ(missing.error, 201);
    // A top-down plain file keeps its rows as they are.
    std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8};
    RKLoadedImage topDown;
    ASSERT_EQ(RKLoadImageFile(&topDown, dir.Write("td.bmp", Bmp(40, 4, -2, 8, 0, table, rows)).c_str()), 1);
    View view(topDown);
    EXPECT_EQ(*view.dib.GetPixelPointer(0, 0, nullptr), 1);
    EXPECT_EQ(*view.dib.GetPixelPointer(0, 1, nullptr), 5);
}

TEST(ImageLoader, RunLengthCodes)
{
    // RLE8 on 4 x 3: a run, a delta of (1, 1), an absolute run, an end of
    // bitmap with bytes after it.
    const uint8_t rle8[] = {2, 9, 0, 2, 1, 1, 0, 3, 5, 6, 7, 0, 0, 1, 4, 4};
    std::vector<uint8_t> bits(4 * 3, 0xEE);
    EXPECT_TRUE(RKDecodeBmpRunLength(rle8, sizeof rle8, 8, bits.data(), 4, 3, 4));
    const std::vector<uint8_t> expected8 = {9, 9, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 5, 0xEE, 0xEE, 0xEE, 0xEE};
    // Row 1 starts at x 3: 5 lands there, 6 and 7 fall outside and are dropped.
    EXPECT_EQ(bits, expected8);
    // Data that ends before the end escape keeps the rows so far.
    const uint8_t cut[] = {4, 1, 0, 0, 4, 2, 0, 0, 0, 5, 1};
    std::vector<uint8_t> part(12, 0);
    EXPECT_FALSE(RKDecodeBmpRunLength(cut, sizeof cut, 8, part.data(), 4, 3, 4));
    EXPECT_EQ(part, (std::vector<uint8_t>{1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0}));
    // RLE4: odd runs and an odd absolute run, padded to 16 bits.
    const uint8_t rle4[] = {3, 0xAB, 0, 3, 0x12, 0x30, 0, 0, 0, 1};
    std::vector<uint8_t> four(4 * 2, 0);
    EXPECT_TRUE(RKDecodeBmpRunLength(rle4, sizeof rle4, 4, four.data(), 8, 2, 4));
    EXPECT_EQ(four, (std::vector<uint8_t>{0xAB, 0xA1, 0x23, 0x00, 0, 0, 0, 0}));
    // Runs of huge deltas stay outside the bitmap.
    const uint8_t far[] = {0, 2, 255, 255, 5, 5, 0, 2, 255, 0, 3, 3, 0, 1};
    std::vector<uint8_t> none(12, 0);
    RKDecodeBmpRunLength(far, sizeof far, 8, none.data(), 4, 3, 4);
    EXPECT_EQ(none, std::vector<uint8_t>(12, 0));
}

TEST(ImageLoader, PngThroughTheImageLibrary)
{
    RKLoadedImage keyed;
    ASSERT_EQ(RKLoadImageFile(&keyed, RKTestImagePath("trns_index0.png").c_str()), 1);
    EXPECT_EQ(keyed.transparentColour, 0x01000000u);
    EXPECT_EQ(keyed.alpha, 0);
    RKLoadedImage alpha;
    ASSERT_EQ(RKLoadImageFile(&alpha, RKTestImagePath("rgba8.png").c_str()), 1);
    EXPECT_EQ(alpha.alpha, 1);
    EXPECT_EQ(alpha.transparentColour, 0xFFFFFFFFu);
    View view(alpha);
    RKTestRGBA expected;
    ASSERT_TRUE(RKTestReadRGBA("rgba8", expected));
    EXPECT_TRUE(RKTestMatchesRGBA(view.dib, expected, true));
    // A second load into the same record replaces the first picture.
    ASSERT_EQ(RKLoadImageFile(&alpha, RKTestImagePath("bmp8.bmp").c_str()), 1);
    EXPECT_EQ(View(alpha).dib.GetBitCount(), 8);
    RKTestTempDir dir;
    RKLoadedImage bad;
    EXPECT_EQ(RKLoadImageFile(&bad, dir.Write("x.png", "nothing").c_str()), 0);
    EXPECT_EQ(bad.GetBlock(), nullptr);
}

} // namespace ImageLoaderTest

namespace ImageLoaderTest {

TEST(ImageLoader, JpegThroughTheFilterLibraryAnyLetterCase)
{
    RKTestTempDir dir;
    const std::vector<uint8_t> bytes = RKTestReadBytes(RKTestImagePath("colour.jpg"));
    const std::string path = dir.Write("photo.JpEg", std::string(bytes.begin(), bytes.end()));
    Hooks hooks;
    RKLoadedImage image;
    ASSERT_EQ(RKLoadImageFile(&image, path.c_str()), 1);
    View view(image);
    EXPECT_EQ(view.dib.GetBitCount(), 24);
    RKTestRGBA expected;
    ASSERT_TRUE(RKTestReadRGBA("colour", expected));
    EXPECT_TRUE(RKTestMatchesRGBA(view.dib, expected, false));
    // The filter's progress came through the relay to the hook, ending at 100.
    ASSERT_FALSE(g_percents.empty());
    EXPECT_EQ(g_percents.back(), 100);
    RKLoadedImage bad;
    EXPECT_EQ(RKLoadImageFile(&bad, dir.Write("bad.jpg", "no picture").c_str()), 0);
    EXPECT_EQ(bad.error, 0); // the JPEG importer's codes are not recorded
}

TEST(ImageLoader, PcxAndTgaThroughTheFilterLibrary)
{
    for (const char* name : {"colour.pcx", "palette.pcx", "colour.tga", "rle.tga"}) {
        SCOPED_TRACE(name);
        RKLoadedImage image;
        ASSERT_EQ(RKLoadImageFile(&image, RKTestImagePath(name).c_str()), 1);
        std::string oracle = name;
        oracle[oracle.find('.')] = '_';
        RKTestRGBA expected;
        ASSERT_TRUE(RKTestReadRGBA(oracle.c_str(), expected));
        EXPECT_TRUE(RKTestMatchesRGBA(View(image).dib, expected, false));
        EXPECT_EQ(image.error, 0);
    }
    RKTestTempDir dir;
    // The PCX importer's code is recorded; the TGA importer's is not.
    RKLoadedImage badPcx;
    EXPECT_EQ(RKLoadImageFile(&badPcx, dir.Write("bad.pcx", std::string(200, '\x07')).c_str()), 0);
    EXPECT_NE(badPcx.error, 0);
    RKLoadedImage badTga;
    EXPECT_EQ(RKLoadImageFile(&badTga, dir.Write("bad.TGA", std::string(10, '\x07')).c_str()), 0);
    EXPECT_EQ(badTga.error, 0);
}

namespace {
int32_t g_answer = 1;
int32_t g_lastPercent = -1;
int32_t Answer(int32_t percent)
{
    g_lastPercent = percent;
    return g_answer;
}
} // namespace

TEST(ImageLoader, FilterProgressRelay)
{
    FilterProgress record{0, 25, 50};
    RKSetImageLoadHooks(nullptr, nullptr, nullptr);
    EXPECT_EQ(RKImageFilterProgressRelay(&record), 0); // no hook: go on
    RKSetImageLoadHooks(nullptr, Answer, nullptr);
    g_answer = 1;
    EXPECT_EQ(RKImageFilterProgressRelay(&record), 0);
    EXPECT_EQ(g_lastPercent, 50);
    g_answer = 0;
    EXPECT_EQ(RKImageFilterProgressRelay(&record), 1); // the hook said stop
    FilterProgress empty{0, 5, 0};
    g_answer = 1;
    EXPECT_EQ(RKImageFilterProgressRelay(&empty), 0);
    EXPECT_EQ(g_lastPercent, 0);
    RKSetImageLoadHooks(nullptr, nullptr, nullptr);
}

} // namespace ImageLoaderTest
