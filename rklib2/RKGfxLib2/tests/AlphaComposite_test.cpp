#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "GfxTestBuffers.h"
#include "rklib2/RKGfxLib2/RKGfxAlphaComposite.h"

TEST(AlphaComposite, ThresholdRampPlainAndMmx)
{
    TestBuffer src(8, RKRect(0, 0, 5, 1)), dst(8, RKRect(10, 20, 15, 21));
    const uint8_t values[5] = {50, 100, 150, 200, 250};
    for (int x = 0; x < 5; ++x)
        src.At(x, 0)[0] = values[x];
    RKGfxAlphaThreshold(&dst.buffer, &src.buffer, RKPoint(10, 20), RKRect(10, 20, 15, 21), 100, 200, false);
    EXPECT_EQ((std::vector<int>(dst.At(10, 20), dst.At(10, 20) + 5)), (std::vector<int>{255, 255, 128, 0, 0}));
    RKGfxAlphaThreshold(&dst.buffer, &src.buffer, RKPoint(10, 20), RKRect(10, 20, 15, 21), 100, 200, true);
    EXPECT_EQ((std::vector<int>(dst.At(10, 20), dst.At(10, 20) + 5)), (std::vector<int>{0, 0, 127, 255, 255}));
    // Low equal to high: no division.
    RKGfxAlphaThreshold(&dst.buffer, &src.buffer, RKPoint(10, 20), RKRect(10, 20, 15, 21), 150, 150, false);
    EXPECT_EQ((std::vector<int>(dst.At(10, 20), dst.At(10, 20) + 5)), (std::vector<int>{255, 255, 0, 0, 0}));
    RKGfxAlphaThresholdMmx(&dst.buffer, &src.buffer, RKPoint(10, 20), RKRect(10, 20, 15, 21), 150, 150, true);
    EXPECT_EQ((std::vector<int>(dst.At(10, 20), dst.At(10, 20) + 5)), (std::vector<int>{0, 0, 255, 255, 255}));

    // The MMX ramp (k = 4096 / (h - l), v = k (h - s) / 16) on the groups of four,
    // the plain ramp on the rest of the row.
    TestBuffer ramp(8, RKRect(0, 0, 6, 1)), out(8, RKRect(0, 0, 6, 1));
    for (int x = 0; x < 6; ++x)
        ramp.At(x, 0)[0] = uint8_t(101 + 7 * x);
    RKGfxAlphaThresholdMmx(&out.buffer, &ramp.buffer, RKPoint(0, 0), RKRect(0, 0, 6, 1), 100, 197, false);
    int k = 4096 / 97;
    for (int x = 0; x < 6; ++x) {
        int s = 101 + 7 * x;
        int want = x < 4 ? (k * (197 - s)) / 16 : ((197 - s) * 256) / 97;
        EXPECT_EQ(out.At(x, 0)[0], want) << x;
    }
}

TEST(AlphaComposite, FillAndOverlap)
{
    // A 1-bit mask starting inside a byte: leading bits one by one, then bytes.
    TestBuffer m(1, RKRect(0, 0, 64, 2));
    RKGfxAlphaFillRect(&m.buffer, RKRect(3, 0, 50, 1), 1);
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(m.buffer.GetPixel(x, 0), x >= 3 && x < 50 ? 0x01000001u : 0x01000000u) << x;
    EXPECT_EQ(m.buffer.GetPixel(10, 1), 0x01000000u);
    RKGfxAlphaFillRect(&m.buffer, RKRect(5, 0, 45, 1), 0);
    EXPECT_EQ(m.buffer.GetPixel(4, 0), 0x01000001u);
    EXPECT_EQ(m.buffer.GetPixel(5, 0), 0x01000000u);
    EXPECT_EQ(m.buffer.GetPixel(45, 0), 0x01000001u);

    TestBuffer a(8, RKRect(0, 0, 37, 3)), b(8, RKRect(0, 0, 37, 3));
    RKGfxAlphaFillRect(&a.buffer, RKRect(0, 0, 18, 3), 200);
    RKGfxAlphaFillRect(&b.buffer, RKRect(18, 0, 37, 3), 9);
    EXPECT_EQ(a.At(17, 2)[0], 200);
    EXPECT_EQ(a.At(18, 2)[0], 0);
    EXPECT_FALSE(RKGfxAlphaOverlaps(&a.buffer, &b.buffer, RKRect(0, 0, 37, 3)));
    a.At(36, 2)[0] = 1;
    EXPECT_TRUE(RKGfxAlphaOverlaps(&a.buffer, &b.buffer, RKRect(0, 0, 37, 3)));
    EXPECT_FALSE(RKGfxAlphaOverlaps(&a.buffer, &b.buffer, RKRect(0, 0, 36, 3)));
}

TEST(AlphaComposite, SplitMergeAndPremultiply)
{
    TestBuffer argb(32, RKRect(0, 0, 3, 1)), colour(24, RKRect(0, 0, 3, 1)), alpha(8, RKRect(0, 0, 3, 1));
    argb.SetPixelValue(0, 0, 0x80112233);
    argb.SetPixelValue(1, 0, 0xFF445566);
    argb.SetPixelValue(2, 0, 0x00778899);
    RKGfxSplitAlpha32(&argb.buffer, &colour.buffer, &alpha.buffer, RKRect(0, 0, 3, 1));
    EXPECT_EQ(colour.Pixel(1, 0), 0x445566u);
    EXPECT_EQ(alpha.At(0, 0)[0], 0x80);
    TestBuffer back(32, RKRect(0, 0, 3, 1));
    RKGfxMergeAlpha32(&colour.buffer, &alpha.buffer, &back.buffer, RKRect(0, 0, 3, 1));
    EXPECT_EQ(back.memory, argb.memory);
    TestBuffer wide(32, RKRect(0, 0, 3, 1)), again(32, RKRect(0, 0, 3, 1));
    for (int x = 0; x < 3; ++x)
        wide.SetPixelValue(x, 0, argb.Pixel(x, 0) & 0xFFFFFF);
    RKGfxMergeAlpha32(&wide.buffer, &alpha.buffer, &again.buffer, RKRect(0, 0, 3, 1));
    EXPECT_EQ(again.memory, argb.memory);

    // Premultiply: red 255 at alpha 255 is 254; 5-6-5 colour is read through its format.
    TestBuffer red(32, RKRect(0, 0, 1, 1)), a255(8, RKRect(0, 0, 1, 1)), out(32, RKRect(0, 0, 1, 1));
    red.SetPixelValue(0, 0, 0x00FF0000);
    a255.At(0, 0)[0] = 255;
    RKGfxPremultiplyAlpha(&red.buffer, &a255.buffer, &out.buffer, RKRect(0, 0, 1, 1));
    EXPECT_EQ(out.Pixel(0, 0), 0xFFFE0000u);
    TestBuffer c16(16, RKRect(0, 0, 1, 1));
    c16.SetPixelValue(0, 0, 0xFFFF);
    a255.At(0, 0)[0] = 128;
    RKGfxPremultiplyAlpha(&c16.buffer, &a255.buffer, &out.buffer, RKRect(0, 0, 1, 1));
    EXPECT_EQ(out.Pixel(0, 0), 0x80000000u | (128u * 0xF8 / 256) << 16 | (128u * 0xFC / 256) << 8 | (128u * 0xF8 / 256));
}

// The MMX-set form against its rules: groups of four wholly above high or
// wholly not above low take that range's value, other groups are ramped lane
// by lane with k (h - s) / 16, the last width mod 4 pixels take the plain
// ramp. Sources crowd around low and high so that every case comes up.
TEST(AlphaComposite, ThresholdMmxFollowsItsGroups)
{
    std::mt19937 rng(6);
    for (int iter = 0; iter < 200; ++iter) {
        // Rows long enough for the sixteen-pixel steps; every fifth case
        // has thresholds outside the byte range or high below low.
        int n = 1 + int(rng() % 70), low = int(rng() % 200), high = low + int(rng() % 56);
        if (iter % 5 == 0)
            low = int(rng() % 400) - 100, high = low + int(rng() % 500) - 150;
        bool invert = rng() % 2;
        TestBuffer src(8, RKRect(0, 0, n, 2)), a(8, RKRect(0, 0, n, 2)), b(8, RKRect(0, 0, n, 2));
        for (auto& v : src.memory) {
            int pick = int(rng() % 4);
            v = uint8_t(pick == 0 ? rng() : std::clamp((pick == 1 ? low : high) + int(rng() % 5) - 2, 0, 255));
        }
        RKGfxAlphaThreshold(&a.buffer, &src.buffer, RKPoint(0, 0), RKRect(0, 0, n, 2), low, high, invert);
        RKGfxAlphaThresholdMmx(&b.buffer, &src.buffer, RKPoint(0, 0), RKRect(0, 0, n, 2), low, high, invert);
        auto range = [&](int s, bool mmx) {
            int64_t v = s >= high ? 0 : s < low ? 255
                      : mmx ? (int64_t(uint16_t(high > low ? 4096 / (high - low) : 0)) * (high - s)) / 16
                            : (int64_t(high - s) * 256) / (high - low);
            v = std::clamp<int64_t>(v, 0, 255);
            return invert ? 255 - v : v;
        };
        for (int y = 0; y < 2; ++y) {
            const uint8_t* s = src.At(0, y);
            for (int x = 0; x < n; ++x)
                ASSERT_EQ(a.At(x, y)[0], range(s[x], false)) << low << " " << high << " " << int(s[x]);
            for (int x = 0; x < n; ++x) {
                int g = x - x % 4;
                int want;
                if (g + 4 > n) {
                    want = int(range(s[x], false));
                } else if (std::all_of(s + g, s + g + 4, [&](uint8_t v) { return v > high; })) {
                    want = invert ? 255 : 0;
                } else if (std::all_of(s + g, s + g + 4, [&](uint8_t v) { return v <= low; })) {
                    want = invert ? 0 : 255;
                } else {
                    want = int(range(s[x], true));
                }
                ASSERT_EQ(b.At(x, y)[0], want) << low << " " << high << " at " << x;
            }
        }
    }
    // A group equal to low throughout is below-low for the MMX form (255),
    // one that mixes low with the ramp takes the ramp's 250 there.
    TestBuffer src(8, RKRect(0, 0, 8, 1)), out(8, RKRect(0, 0, 8, 1));
    const uint8_t values[8] = {100, 100, 100, 100, 100, 150, 150, 150};
    std::copy(values, values + 8, src.At(0, 0));
    RKGfxAlphaThresholdMmx(&out.buffer, &src.buffer, RKPoint(0, 0), RKRect(0, 0, 8, 1), 100, 200, false);
    EXPECT_EQ(out.At(0, 0)[0], 255);
    EXPECT_EQ(out.At(4, 0)[0], 250);
}
