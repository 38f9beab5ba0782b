// Alpha-effect and bump-map span routines: worked values, the stepped and
// clamped mask position on every path, and selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"
#include "rklib2/RKGfxLib2/tests/TextureSpanRig.h"

namespace {

const RKGfxSpanRoutine kEffects[4] = {RKSpanAlphaEffect, RKSpanAlphaEffect_MMX, RKSpanAlphaEffect_3DNow,
                                      RKSpanAlphaEffect_SSE};
const char* const kEffectPathNames[4] = {"Plain", "MMX", "3DNow", "SSE"};

class AlphaEffectPath : public ::testing::TestWithParam<int> {};

TEST_P(AlphaEffectPath, MaskWeights)
{
    const RKGfxSpanRoutine r = kEffects[GetParam()];
    struct Case {
        int a, m, c;
        bool full;
        int expect;
    } cases[] = {
        {255, 255, 0, true, 254}, {200, 128, 0, true, 100}, {200, 0, 0, true, 0},
        {200, 255, 128, false, 99}, {255, 255, 255, false, 253}, {200, 255, 0, false, 200},
    };
    for (const Case& k : cases) {
        SpanRig rig(32);
        std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), uint8_t(k.m));
        rig.destAlpha[0] = uint8_t(k.a);
        rig.FillDest(0x12345678);
        rig.spans = {{0, 1, k.full ? 1 : 2}};
        rig.coverage[0] = uint8_t(k.c);
        rig.Run(r, 0.0f, 0.0f, 1.0f, 0.0f);
        EXPECT_EQ(rig.destAlpha[0], k.expect) << "A " << k.a << " M " << k.m << " c " << k.c;
        EXPECT_EQ(rig.Dest(0), 0x12345678u); // colour never written
    }
}

TEST_P(AlphaEffectPath, SteppedClampedPosition)
{
    const int path = GetParam();
    const RKGfxSpanRoutine r = kEffects[path];
    // Mask column i holds i + 1; destination alphas 255 read the mask back
    // as floor(255 (i + 1) / 256) = i.
    struct Case {
        float u;
        int plain, sse;
    } cases[] = {{2.6f, 2, 3}, {2.5f, 2, 2}, {-4.0f, 1, 1}, {40.0f, 14, 14},
                 {std::numeric_limits<float>::quiet_NaN(), 1, 1}};
    for (const Case& k : cases) {
        SpanRig rig(32);
        for (int x = 0; x < rig.texW; ++x)
            rig.texAlpha[x] = uint8_t(x + 1);
        rig.ctx.clamp = RKRect(1, 0, 14, 0);
        std::fill(rig.destAlpha.begin(), rig.destAlpha.end(), 255);
        rig.spans = {{0, 1, 1}};
        rig.Run(r, k.u, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(rig.destAlpha[0], path == 3 ? k.sse : k.plain) << "u " << k.u;
    }
    // Odd runs, a zero run, a span re-entering the rectangle.
    for (int n : {1, 3, 5, 6, 7}) {
        SpanRig rig(32);
        for (int x = 0; x < rig.texW; ++x)
            rig.texAlpha[x] = uint8_t(x + 1);
        rig.ctx.clamp = RKRect(0, 0, 15, 0);
        std::fill(rig.destAlpha.begin(), rig.destAlpha.end(), 255);
        rig.spans = {{2, 2 + n, 2}, {20, 24, 1}};
        std::fill(rig.coverage.begin(), rig.coverage.end(), 255);
        rig.coverage[3] = 0;
        rig.Run(r, -1.0f, 0.0f, 1.0f, 0.0f);
        for (int x = 0; x < 30; ++x) {
            int expect = 255;
            if (x >= 2 && x < 2 + n && x != 3) {
                int col = std::clamp(x - 1, 0, 15);
                expect = (255 * (((col + 1) * 255) >> 8)) >> 8;
            } else if (x >= 20 && x < 24) {
                expect = (255 * std::min(x - 1 + 1, 16)) >> 8;
            }
            EXPECT_EQ(rig.destAlpha[x], expect) << "n " << n << " x " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, AlphaEffectPath, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return kEffectPathNames[info.param]; });

uint32_t BumpOne(int depth, uint32_t pixel, uint8_t m, float s, int cov = 255, bool full = true)
{
    SpanRig rig(depth);
    std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), m);
    rig.FillDest(pixel);
    rig.ctx.params = &s;
    rig.spans = {{0, 1, full ? 1 : 2}};
    rig.coverage[0] = uint8_t(cov);
    const RKGfxSpanRoutine r[4] = {RKSpanBumpMap_15, RKSpanBumpMap_16, RKSpanBumpMap_24, RKSpanBumpMap_32};
    rig.Run(r[depth == 15 ? 0 : depth == 16 ? 1 : depth == 24 ? 2 : 3], 0.0f, 0.0f, 1.0f, 0.0f);
    return rig.Dest(0);
}

TEST(BumpMapSpans, Offsets)
{
    // Strength 1: +127 / -128; strength 0.5: -64, 63, 0.
    EXPECT_EQ(BumpOne(24, 0x102030, 255, 1.0f), 0x8F9FAFu);
    EXPECT_EQ(BumpOne(24, 0xFFFFFF, 255, 1.0f), 0xFFFFFFu);
    EXPECT_EQ(BumpOne(24, 0x90A0B0, 0, 1.0f), 0x102030u);
    EXPECT_EQ(BumpOne(24, 0x808080, 0, 0.5f), 0x404040u);
    EXPECT_EQ(BumpOne(24, 0x808080, 255, 0.5f), 0xBFBFBFu);
    EXPECT_EQ(BumpOne(24, 0x808080, 127, 0.5f), 0x808080u);
    EXPECT_EQ(BumpOne(24, 0x123456, 128, 9.0f), 0x123456u);
    EXPECT_EQ(BumpOne(32, 0xAB808080, 255, 0.5f), 0xABBFBFBFu); // byte 3 kept
    // Huge and NaN strengths stay bounded.
    EXPECT_EQ(BumpOne(24, 0x808080, 255, 1e30f), 0xFFFFFFu);
    EXPECT_EQ(BumpOne(24, 0x808080, 0, 1e30f), 0u);
    EXPECT_EQ(BumpOne(24, 0x808080, 0, std::numeric_limits<float>::quiet_NaN()), 0x808080u);
}

TEST(BumpMapSpans, NarrowFields)
{
    const uint32_t f30 = 30 | 30 << 5 | 30 << 10;
    // Strength 1 and M = 128 + m gives offset m.
    for (int m = 1; m <= 7; ++m)
        EXPECT_EQ(BumpOne(15, f30 | 0x8000, uint8_t(128 + m), 1.0f), f30) << m; // bit 15 cleared
    EXPECT_EQ(BumpOne(15, f30, 127, 1.0f), uint32_t(29 | 29 << 5 | 29 << 10));
    EXPECT_EQ(BumpOne(15, f30, 136, 1.0f), uint32_t(31 | 31 << 5 | 31 << 10));
    EXPECT_EQ(BumpOne(15, 0x7FFF, 136, 1.0f), 0x7FFFu);
    EXPECT_EQ(BumpOne(15, 0, 127, 1.0f), 0u);
    const uint32_t g30 = 30u << 5;
    EXPECT_EQ(BumpOne(16, g30, 128 + 3, 1.0f), g30);
    EXPECT_EQ(BumpOne(16, g30, 128 + 4, 1.0f), 31u << 5);
    EXPECT_EQ(BumpOne(16, g30, 127, 1.0f), 29u << 5);
    // Coverage is no weight: 1 acts like 255, 0 not at all.
    EXPECT_EQ(BumpOne(24, 0x808080, 255, 0.5f, 1, false), 0xBFBFBFu);
    EXPECT_EQ(BumpOne(24, 0x808080, 255, 0.5f, 0, false), 0x808080u);
}

TEST(EffectSelection, RegisteredRoutines)
{
    RKTextureSpans::Register();
    RKGfxSpanContext ctx{};
    int32_t mode = 1;
    EXPECT_EQ(RKGfxSpanSelectors::SelectEffect(&ctx, &mode), kEffects[RKGfxSpanSelectors::EffectRow()]);
}

} // namespace
