#include <gtest/gtest.h>

#include <vector>

#include <zlib.h>

#include "imaging/RKPngReader.h"
#include "platform/RKSysBitmapInfo.h"
#include "testsupport/RKTestImages.h"
#include "testsupport/RKTestTempDir.h"

namespace PngReaderTest {

struct Case {
    const char* name;
    int32_t bitCount;
    bool alpha;
    int32_t transparentIndex;
};

// What each PNG type and depth becomes, and its pixels against Pillow's.
const Case kCases[] = {
    {"grey1", 8, false, -1},        {"grey2", 8, false, -1},       {"grey4", 8, false, -1},
    {"grey8", 8, false, -1},        {"grey16", 8, false, -1},      {"palette1", 8, false, -1},
    {"palette2", 8, false, -1},     {"palette4", 8, false, -1},    {"palette8", 8, false, -1},
    {"rgb8", 24, false, -1},        {"rgb16", 24, false, -1},      {"rgba8", 32, true, -1},
    {"rgba16", 32, true, -1},       {"greyalpha8", 32, true, -1},  {"greyalpha16", 32, true, -1},
    {"trns_index0", 8, false, 0},   {"trns_two", 32, true, -1},    {"trns_last", 8, false, 2},
    {"trns_grey", 32, true, -1},    {"trns_rgb", 32, true, -1},
};

TEST(PngReader, EveryTypeAndDepthMatchesPillow)
{
    for (const Case& c : kCases)
        for (const char* suffix : {"", "_i"}) {
            const std::string name = std::string(c.name) + suffix;
            SCOPED_TRACE(name);
            RKPngReader reader;
            ASSERT_TRUE(reader.Load(RKTestImagePath(name + ".png").c_str(), nullptr));
            ASSERT_NE(reader.GetBitmap(), nullptr);
            EXPECT_EQ(reader.GetBitmap()->GetBitCount(), c.bitCount);
            EXPECT_EQ(reader.HasAlpha(), c.alpha);
            EXPECT_EQ(reader.GetTransparentIndex(), c.transparentIndex);
            RKTestRGBA expected;
            ASSERT_TRUE(RKTestReadRGBA(name, expected));
            EXPECT_TRUE(RKTestMatchesRGBA(*reader.GetBitmap(), expected, c.alpha, c.transparentIndex));
        }
}

TEST(PngReader, GreyPicturesCarryARamp)
{
    RKPngReader reader;
    ASSERT_TRUE(reader.Load(RKTestImagePath("grey2.png").c_str(), nullptr));
    const RKSysBitmapInfo* info = reader.GetBitmap()->GetBitmapInfo();
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(info->bmiColors[i].rgbRed, i);
        EXPECT_EQ(info->bmiColors[i].rgbBlue, i);
    }
}

TEST(PngReader, FromMemoryAsFromTheFile)
{
    std::vector<uint8_t> bytes = RKTestReadBytes(RKTestImagePath("palette4_i.png"));
    RKPngReader reader;
    ASSERT_TRUE(reader.LoadMemory(bytes.data(), bytes.size(), nullptr));
    RKTestRGBA expected;
    ASSERT_TRUE(RKTestReadRGBA("palette4_i", expected));
    EXPECT_TRUE(RKTestMatchesRGBA(*reader.GetBitmap(), expected, false));
    // Every cut of the stream fails without reading past it.
    for (size_t cut : {size_t(0), size_t(7), size_t(33), bytes.size() / 2, bytes.size() - 13}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
        RKPngReader r;
        EXPECT_FALSE(r.LoadMemory(part.data(), part.size(), nullptr)) << cut;
    }
}

namespace {
std::vector<int32_t> g_reports;
int32_t g_stopAt = -1;
int32_t Record(int32_t percent)
{
    g_reports.push_back(percent);
    return percent == g_stopAt ? 0 : 1;
}
} // namespace

TEST(PngReader, ProgressRisesThroughAllPassesAndCanCancel)
{
    g_reports.clear();
    g_stopAt = -1;
    RKPngReader reader;
    ASSERT_TRUE(reader.Load(RKTestImagePath("big_i.png").c_str(), Record));
    ASSERT_GT(g_reports.size(), 50u);
    EXPECT_EQ(g_reports.front(), 0);
    EXPECT_EQ(g_reports.back(), 99);
    for (size_t i = 1; i < g_reports.size(); ++i)
        EXPECT_GT(g_reports[i], g_reports[i - 1]);

    g_reports.clear();
    g_stopAt = 40;
    RKPngReader cancelled;
    EXPECT_FALSE(cancelled.Load(RKTestImagePath("big_i.png").c_str(), Record));
    EXPECT_EQ(g_reports.back(), 40);
    EXPECT_NE(cancelled.GetBitmap(), nullptr); // kept, as far as it got
}

TEST(PngReader, BadFilesFail)
{
    RKTestTempDir dir;
    RKPngReader reader;
    EXPECT_FALSE(reader.Load((dir / "missing.png").c_str(), nullptr));
    EXPECT_FALSE(reader.Load(dir.Write("text.png", "not a picture at all").c_str(), nullptr));
    // A header claiming a picture far beyond what its data can hold.
    std::vector<uint8_t> bytes = RKTestReadBytes(RKTestImagePath("rgb8.png"));
    bytes[16] = 0x00, bytes[17] = 0x00, bytes[18] = 0x1F, bytes[19] = 0x40; // 8000 x 8000
    bytes[20] = 0x00, bytes[21] = 0x00, bytes[22] = 0x1F, bytes[23] = 0x40;
    // The header's check sum must still hold for libpng to take it.
    const uint32_t crc = uint32_t(crc32(0, bytes.data() + 12, 17));
    bytes[29] = uint8_t(crc >> 24), bytes[30] = uint8_t(crc >> 16), bytes[31] = uint8_t(crc >> 8), bytes[32] = uint8_t(crc);
    RKPngReader big;
    EXPECT_FALSE(big.LoadMemory(bytes.data(), bytes.size(), nullptr));
}

} // namespace PngReaderTest
