// Nearest-texel texture span routines: worked values on every processor
// path, the gathering block's store sequence, selection and pixman's
// nearest-texel choice.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKGfxLib2/tests/TextureSpanRig.h"

namespace {

const char* const kPathNames[4] = {"Plain", "MMX", "3DNow", "SSE"};

RKGfxSpanRoutine NearestRoutine(int path, int kind, int depth) { return RKTextureSpans::Routine(path, RK_TEXTURE_NEAREST, kind, depth); }
RKGfxSpanRoutine TranslucentRoutine(int path, int kind, int depth)
{
    return RKTextureSpans::Routine(path, RK_TEXTURE_NEAREST_TRANSLUCENT, kind, depth);
}

class TextureSpanPath : public ::testing::TestWithParam<int> {};

// One pixel at x = 0 with coverage c (255: a full-coverage run).
void DrawOne(SpanRig& rig, RKGfxSpanRoutine r, int c)
{
    rig.spans = {{0, 1, c == 255 ? 1 : 2}};
    rig.coverage[0] = uint8_t(c);
    rig.Run(r, 0.0f, 0.0f, 1.0f, 0.0f);
}

TEST_P(TextureSpanPath, CoverageBlendAndCopy)
{
    const int path = GetParam();
    struct Case {
        int c;
        uint32_t expect;
    } cases[] = {{128, 15}, {254, 30}, {1, 0}};
    for (const Case& k : cases) {
        SpanRig rig(15);
        rig.FillTexture(31 | 0x8000);
        DrawOne(rig, NearestRoutine(path, 0, 15), k.c);
        EXPECT_EQ(rig.Dest(0), k.expect) << "coverage " << k.c; // bit 15 clear after a blend
    }
    SpanRig copy15(15);
    copy15.FillTexture(0x8001);
    DrawOne(copy15, NearestRoutine(path, 0, 15), 255);
    EXPECT_EQ(copy15.Dest(0), 0x8001u);

    SpanRig copy32(32);
    copy32.FillTexture(0xAB102030);
    DrawOne(copy32, NearestRoutine(path, 0, 32), 255);
    EXPECT_EQ(copy32.Dest(0), 0xAB102030u);

    SpanRig blend32(32);
    blend32.FillTexture(0x11FFFFFF);
    blend32.FillDest(0x77000000);
    DrawOne(blend32, NearestRoutine(path, 0, 32), 254);
    EXPECT_EQ(blend32.Dest(0), (path == 0 ? 0u : 0x77000000u) | 0xFDFDFD);

    // 8-bit 255 over 0 at 254, 5-bit 0 over 31 at 1.
    SpanRig b24(24);
    b24.FillTexture(0xFFFFFF);
    DrawOne(b24, NearestRoutine(path, 0, 24), 254);
    EXPECT_EQ(b24.Dest(0), 0xFDFDFDu);
    SpanRig b15(15);
    b15.FillDest(0x7FFF);
    DrawOne(b15, NearestRoutine(path, 0, 15), 1);
    EXPECT_EQ(b15.Dest(0), uint32_t(30 | 30 << 5 | 30 << 10));
}

// Column i carries value i + 1, so a pixel names the column it sampled.
SpanRig ColumnRig(int depth = 32)
{
    SpanRig rig(depth);
    for (int y = 0; y < rig.texH; ++y)
        for (int x = 0; x < rig.texW; ++x)
            rig.SetTexel(x, y, uint32_t(x + 1 + 0x100 * y));
    return rig;
}

int SampledColumn(const SpanRig& rig, int x) { return int(rig.Dest(x) & 0xFF) - 1; }

TEST_P(TextureSpanPath, ClampAndIndex)
{
    const int path = GetParam();
    const bool sse = path == RK_SPAN_PATH_SSE;
    struct Case {
        int left, right;
        float u;
        int plain, sse;
    } cases[] = {
        {2, 15, 1.3f, 2, 2},   {0, 9, 9.9f, 9, 9},   {0, 15, 2.5f, 2, 2}, {0, 15, 3.5f, 3, 4},
        {0, 15, 2.6f, 2, 3},   {0, 15, -0.5f, 0, 0}, {0, 3, 3.999f, 3, 3}, {0, 15, 3.999f, 3, 4},
        {4, 15, std::numeric_limits<float>::quiet_NaN(), 4, 4},
        {0, 15, -std::numeric_limits<float>::infinity(), 0, 0},
        {0, 15, std::numeric_limits<float>::infinity(), 15, 15},
    };
    for (const Case& k : cases) {
        SpanRig rig = ColumnRig();
        rig.ctx.clamp.left = k.left;
        rig.ctx.clamp.right = k.right;
        rig.spans = {{0, 1, 1}};
        rig.Run(NearestRoutine(path, 0, 32), k.u, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(SampledColumn(rig, 0), sse ? k.sse : k.plain) << "u " << k.u;
    }
}

TEST_P(TextureSpanPath, WalkStartsEachSpanFromTheOrigin)
{
    const int path = GetParam();
    SpanRig rig = ColumnRig();
    rig.ctx.originX = 2;
    // du 2 and a span 3 px right of originX start 6 texels right; a second
    // span after a gap continues from the origin, not from the first.
    rig.spans = {{5, 8, 1}, {0, 0, 1}, {9, 10, 3}, {10, 11, 0}, {12, 13, 2}};
    rig.coverage[12] = 255;
    rig.Run(NearestRoutine(path, 0, 32), 0.25f, 0.25f, 2.0f, 0.0f);
    EXPECT_EQ(SampledColumn(rig, 5), 6);
    EXPECT_EQ(SampledColumn(rig, 6), 8);
    EXPECT_EQ(SampledColumn(rig, 7), 10);
    EXPECT_EQ(rig.Dest(8), 0u);
    EXPECT_EQ(rig.Dest(9), 0u);  // kind 3
    EXPECT_EQ(rig.Dest(10), 0u); // kind 0
    EXPECT_EQ(SampledColumn(rig, 12), 15); // 0.25 + 20 clamped
}

TEST_P(TextureSpanPath, ZeroCoverageRunsSkipAndStepAhead)
{
    const int path = GetParam();
    SpanRig rig = ColumnRig();
    rig.spans = {{0, 11, 2}};
    // 255, then nine zeros, then 255: the last pixel samples u + 10 du.
    rig.coverage[0] = 255;
    rig.coverage[10] = 255;
    rig.Run(NearestRoutine(path, 0, 32), 0.25f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(SampledColumn(rig, 0), 0);
    for (int x = 1; x < 10; ++x)
        EXPECT_EQ(rig.Dest(x), 0u) << x;
    EXPECT_EQ(SampledColumn(rig, 10), 10);
    // A run of zeros only draws nothing; an empty list neither.
    SpanRig none = ColumnRig();
    none.spans = {{0, 9, 2}};
    none.Run(NearestRoutine(path, 0, 32), 0.0f, 0.0f, 1.0f, 0.0f);
    none.spans.clear();
    none.Run(NearestRoutine(path, 0, 32), 0.0f, 0.0f, 1.0f, 0.0f);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(none.Dest(x), 0u);
}

TEST_P(TextureSpanPath, OddRunsWriteOnlyInsideTheSpan)
{
    const int path = GetParam();
    for (int n : {1, 2, 3, 5, 6, 7}) {
        SpanRig rig = ColumnRig(16);
        rig.FillDest(0xEEEE);
        rig.spans = {{3, 3 + n, 1}};
        rig.Run(NearestRoutine(path, 0, 16), 0.0f, 0.0f, 1.0f, 0.0f);
        for (int x = 0; x < 16; ++x) {
            uint32_t expect = (x >= 3 && x < 3 + n) ? uint32_t(x + 1) : 0xEEEEu;
            EXPECT_EQ(rig.Dest(x), expect) << "n " << n << " x " << x;
        }
    }
}

TEST_P(TextureSpanPath, TextureAlphaWeights)
{
    const int path = GetParam();
    struct Case {
        int depth, c;
        uint8_t as;
        uint32_t d, s, expect;
    } cases[] = {
        {24, 100, 200, 0, 0xFFFFFF, 0x4D4D4D},   // m 78
        {24, 254, 255, 0, 0xFFFFFF, 0xFCFCFC},   // m 253: a blend, not a copy
        {24, 128, 1, 0x123456, 0xFFFFFF, 0x123456}, // m 0: written back
        {16, 255, 128, 0x0000, 0xFFFF, 0x7BEF},
        {15, 255, 200, 0x7FFF, 0x0000, 0x18C6},
        {15, 255, 255, 0x0000, 0x8001, 0x8001}, // full copy keeps bit 15
        {15, 200, 0, 0x1234, 0x7FFF, 0x1234},   // transparent texel
    };
    for (const Case& k : cases) {
        SpanRig rig(k.depth);
        rig.FillTexture(k.s);
        rig.FillDest(k.d);
        std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), k.as);
        DrawOne(rig, NearestRoutine(path, 1, k.depth), k.c);
        EXPECT_EQ(rig.Dest(0), k.expect) << "depth " << k.depth << " c " << k.c << " as " << int(k.as);
    }
}

TEST_P(TextureSpanPath, DestinationAlphaRules)
{
    const int path = GetParam();
    const bool plain = path == RK_SPAN_PATH_PLAIN;
    const uint32_t s = 200u << 16 | 100u << 8 | 50u, d = 255u;
    struct Case {
        int c, a, newAlpha;
        uint32_t plainRgb, laneRgb;
    } cases[] = {
        {128, 128, 192, 133u << 16 | 66u << 8 | 117u, 132u << 16 | 64u << 8 | 116u},
        {254, 254, 255, 198u << 16 | 99u << 8 | 50u, 196u << 16 | 96u << 8 | 48u},
        {1, 254, 254, 0u << 16 | 0u << 8 | 253u, 0u << 16 | 0u << 8 | 252u},
        {77, 0, 77, s, s},     // over alpha 0: the texel unblended
        {255, 100, 255, s, s}, // coverage 255 copies
    };
    for (const Case& k : cases) {
        SpanRig rig(32);
        rig.FillTexture(s | 0x5A000000);
        rig.FillDest(d | 0x33000000);
        rig.destAlpha[0] = uint8_t(k.a);
        DrawOne(rig, NearestRoutine(path, 2, 32), k.c);
        uint32_t expect = plain ? k.plainRgb : k.laneRgb;
        if (k.a == 0 || k.c == 255)
            expect |= 0x5A000000;
        EXPECT_EQ(rig.Dest(0), expect) << "c " << k.c << " A " << k.a;
        EXPECT_EQ(rig.destAlpha[0], k.newAlpha) << "c " << k.c << " A " << k.a;
    }
    // Over alpha 255 the colour is blended and the alpha stays.
    SpanRig opaque(15);
    opaque.FillTexture(0xFFFF);
    opaque.destAlpha[0] = 255;
    DrawOne(opaque, NearestRoutine(path, 2, 15), 128);
    EXPECT_EQ(opaque.Dest(0), uint32_t(15 | 15 << 5 | 15 << 10));
    EXPECT_EQ(opaque.destAlpha[0], 255);
}

TEST_P(TextureSpanPath, BothAlphaPlanesSourceOver)
{
    const int path = GetParam();
    const bool plain = path == RK_SPAN_PATH_PLAIN;
    struct Case {
        int depth, c;
        uint8_t as, a;
        uint32_t s, d, plainOut, laneOut;
        int newAlpha;
    } cases[] = {
        {32, 255, 128, 128, 0xFFFFFF, 0, 169 * 0x010101u, 168 * 0x010101u, 192},
        {15, 255, 128, 128, 0x7FFF, 0, 20 * 0x421u, 20 * 0x421u, 192},
        {32, 255, 128, 254, 0xFFFFFF, 0, 127 * 0x010101u, 124 * 0x010101u, 255},
        {32, 255, 128, 254, 0, 0xFFFFFF, 125 * 0x010101u, 124 * 0x010101u, 255},
        {32, 255, 1, 1, 0xFFFFFF, 0xFFFFFF, 254u << 16 | 254u << 8 | 127u, 124 * 0x010101u, 2},
        {32, 1, 100, 100, 0, 200, 198, 196, 100}, // m 0 over a partial alpha
    };
    for (const Case& k : cases) {
        SpanRig rig(k.depth);
        rig.FillTexture(k.s);
        rig.FillDest(k.d);
        std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), k.as);
        rig.destAlpha[0] = k.a;
        DrawOne(rig, NearestRoutine(path, 3, k.depth), k.c);
        EXPECT_EQ(rig.Dest(0), plain ? k.plainOut : k.laneOut) << "depth " << k.depth << " as " << int(k.as);
        EXPECT_EQ(rig.destAlpha[0], k.newAlpha);
    }
    // Alpha 0 under the texel: copied unblended, alpha m; texel alpha 0:
    // nothing changes; opaque at full coverage: copy and 255.
    SpanRig rig(15);
    rig.FillTexture(0xFFFF);
    rig.texAlpha[0] = 255;
    rig.texAlpha[1] = 0;
    rig.texAlpha[2] = 255;
    std::fill(rig.destAlpha.begin(), rig.destAlpha.end(), 0);
    rig.destAlpha[1] = 9;
    rig.destAlpha[2] = 40;
    rig.spans = {{0, 3, 2}};
    rig.coverage[0] = 1;   // m 0 over alpha 0: copy, alpha stays 0
    rig.coverage[1] = 255; // texel alpha 0
    rig.coverage[2] = 255;
    rig.Run(NearestRoutine(path, 3, 15), 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(rig.Dest(0), 0xFFFFu);
    EXPECT_EQ(rig.destAlpha[0], 0);
    EXPECT_EQ(rig.Dest(1), 0u);
    EXPECT_EQ(rig.destAlpha[1], 9);
    EXPECT_EQ(rig.Dest(2), 0xFFFFu);
    EXPECT_EQ(rig.destAlpha[2], 255);
}

TEST_P(TextureSpanPath, TranslucentWeights)
{
    const int path = GetParam();
    struct Case {
        int depth, t, c;
        uint32_t expect; // white texel over black; c 255 with full = full run
        bool full;
    } cases[] = {
        {15, 128, 0, 15 * 0x421u, true},   {15, 128, 128, 7 * 0x421u, false}, {15, 128, 255, 15 * 0x421u, false},
        {15, 1, 0, 30 * 0x421u, true},     {24, 1, 0, 0xFDFDFD, true},        {32, 1, 0, 0xFDFDFD, true},
        {16, 1, 0, 30u | 62u << 5 | 30u << 11, true},
    };
    for (const Case& k : cases) {
        SpanRig rig(k.depth);
        rig.FillTexture(k.depth == 15 ? 0x7FFF : 0xFFFFFF);
        rig.ctx.transparency = uint8_t(k.t);
        rig.spans = {{0, 1, k.full ? 1 : 2}};
        rig.coverage[0] = uint8_t(k.c);
        rig.Run(TranslucentRoutine(path, 0, k.depth), 0.0f, 0.0f, 1.0f, 0.0f);
        EXPECT_EQ(rig.Dest(0), k.expect) << "depth " << k.depth << " T " << k.t << " c " << k.c;
    }
    // Transparency 255: full runs rewrite unchanged (a blended fourth byte as
    // the path leaves it), coverage runs touch nothing.
    SpanRig rig(32);
    rig.FillTexture(0xFFFFFF);
    rig.FillDest(0x44123456);
    rig.ctx.transparency = 255;
    rig.spans = {{0, 2, 1}, {2, 4, 2}};
    rig.coverage[2] = rig.coverage[3] = 255;
    rig.Run(TranslucentRoutine(path, 0, 32), 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(rig.Dest(0), path == 0 ? 0x123456u : 0x44123456u);
    EXPECT_EQ(rig.Dest(2), 0x44123456u);
}

TEST_P(TextureSpanPath, TranslucentTextureAlpha)
{
    const int path = GetParam();
    struct Case {
        int depth, t, c;
        uint8_t as;
        uint32_t d, s, expect;
        bool full;
    } cases[] = {
        {15, 128, 0, 255, 0, 0x7FFF, 15 * 0x421u, true},    {24, 128, 0, 255, 0, 0xFFFFFF, 0x7D7D7D, true},
        {16, 128, 0, 255, 0, 0xFFFF, 0x7BEF, true},         {15, 128, 128, 255, 0, 0x7FFF, 7 * 0x421u, false},
        {24, 128, 128, 255, 0, 0xFFFFFF, 0x3D3D3D, false}, {15, 1, 0, 255, 0, 0x7FFF, 30 * 0x421u, true},
        {24, 1, 0, 255, 0, 0xFFFFFF, 0xFCFCFC, true},      {15, 1, 0, 1, 0, 0x7FFF, 0, true},
        {24, 128, 2, 255, 0x010203, 0xFFFFFF, 0x010203, false}, {15, 128, 0, 200, 0x7FFF, 0, 0x4E73, true},
        {16, 1, 0, 255, 0, 0xFFFF, 30u | 62u << 5 | 30u << 11, true},
    };
    for (const Case& k : cases) {
        SpanRig rig(k.depth);
        rig.FillTexture(k.s);
        rig.FillDest(k.d);
        std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), k.as);
        rig.ctx.transparency = uint8_t(k.t);
        rig.spans = {{0, 1, k.full ? 1 : 2}};
        rig.coverage[0] = uint8_t(k.c);
        rig.Run(TranslucentRoutine(path, 1, k.depth), 0.0f, 0.0f, 1.0f, 0.0f);
        EXPECT_EQ(rig.Dest(0), k.expect) << "depth " << k.depth << " T " << k.t << " c " << k.c;
    }
}

TEST_P(TextureSpanPath, TransparentLastTexelOfAnOddRun)
{
    const int path = GetParam();
    for (int kind : {1, 3}) {
        SpanRig rig = ColumnRig(16);
        rig.FillDest(0xEEEE);
        rig.texAlpha[4] = 0;
        rig.spans = {{0, 5, 1}};
        rig.Run(NearestRoutine(path, kind, 16), 0.0f, 0.0f, 1.0f, 0.0f);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(rig.Dest(x), uint32_t(x + 1));
        EXPECT_EQ(rig.Dest(4), 0xEEEEu);
        EXPECT_EQ(rig.Dest(5), 0xEEEEu);
    }
}

TEST_P(TextureSpanPath, TranslucentOntoDestinationAlpha)
{
    const int path = GetParam();
    const bool plain = path == RK_SPAN_PATH_PLAIN;
    struct Case {
        int depth, kind, t, c; // c 0: a full run
        uint8_t ta, a;
        uint32_t s, d, plainOut, laneOut;
        int newAlpha;
    } cases[] = {
        // Kind 2, translucency 0 under coverage 255: t 254.
        {24, 2, 0, 255, 255, 255, 0xFFFFFF, 0, 0xFDFDFD, 0xFDFDFD, 255},
        {24, 2, 0, 255, 255, 0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 254},
        // Full run at translucency 255: t 0 is still composited.
        {32, 2, 255, 0, 255, 100, 0, 18u << 16 | 52u << 8 | 86u, 17u << 16 | 51u << 8 | 84u,
         16u << 16 | 48u << 8 | 84u, 100},
        // t 191 over 128, red over blue.
        {32, 2, 64, 0, 255, 128, 0xFF0000, 0xFF, 217u << 16 | 36u, 216u << 16 | 36u, 223},
        {15, 2, 254, 0, 255, 1, 0x7FFF, 0x7FFF, 0u << 10 | 27u << 5 | 15u, 15u * 0x421u, 2},
        {24, 2, 127, 0, 255, 254, 0xFFFFFF, 0xFFFFFF, 0xFDFDFD, 0xFCFCFC, 255},
        {24, 2, 127, 0, 255, 128, 0xFFFFFF, 0, 0xA9A9A9, 0xA8A8A8, 192},
        // Kind 3: translucency 0 and texel alpha 255 under coverage 255: t 253.
        {24, 3, 0, 255, 255, 0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 253},
        // t 0 from a texel alpha of 2 is still composited.
        {24, 3, 128, 255, 2, 100, 0xFFFFFF, 0x646464, 0x636363, 0x606060, 100},
        {24, 3, 128, 255, 0, 100, 0xFFFFFF, 0x646464, 0x646464, 0x646464, 100},
    };
    for (const Case& k : cases) {
        SpanRig rig(k.depth);
        rig.FillTexture(k.s);
        rig.FillDest(k.d);
        std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), k.ta);
        rig.destAlpha[0] = k.a;
        rig.ctx.transparency = uint8_t(k.t);
        rig.spans = {{0, 1, k.c ? 2 : 1}};
        rig.coverage[0] = uint8_t(k.c);
        rig.Run(TranslucentRoutine(path, k.kind, k.depth), 0.0f, 0.0f, 1.0f, 0.0f);
        EXPECT_EQ(rig.Dest(0), plain ? k.plainOut : k.laneOut)
            << "depth " << k.depth << " kind " << k.kind << " T " << k.t << " c " << k.c << " A " << int(k.a);
        EXPECT_EQ(rig.destAlpha[0], k.newAlpha) << "depth " << k.depth << " kind " << k.kind << " T " << k.t;
    }
    // Alpha 255 at 32 bits: the lane blend keeps byte 3.
    SpanRig keep(32);
    keep.FillTexture(0xFFFFFF);
    keep.FillDest(0x5A000000);
    keep.destAlpha[0] = 255;
    keep.ctx.transparency = 127;
    keep.spans = {{0, 1, 1}};
    keep.Run(TranslucentRoutine(path, 2, 32), 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(keep.Dest(0), (plain ? 0u : 0x5A000000u) | 0x7F7F7F);
}

TEST_P(TextureSpanPath, TranslucentSampling)
{
    const int path = GetParam();
    // u 0.6, du 1: SSE samples columns 1-4, the others 0-3.
    SpanRig rig = ColumnRig();
    rig.ctx.transparency = 0;
    std::fill(rig.destAlpha.begin(), rig.destAlpha.end(), 0);
    rig.spans = {{0, 4, 1}};
    rig.Run(TranslucentRoutine(path, 2, 32), 0.6f, 0.0f, 1.0f, 0.0f);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(SampledColumn(rig, x), x + (path == RK_SPAN_PATH_SSE ? 1 : 0));
    // du 0.1 over 60 px: the pair stepping reaches columns 3 and 4 at pixels
    // 30 and 40 where the per-pixel sum is still in 2 and 3.
    SpanRig wide = ColumnRig();
    wide.coverage.assign(64, 0);
    wide.destAlpha.assign(64, 0);
    wide.dest.assign(64 * 4 + 16, 0);
    wide.ctx.destRow = wide.dest.data();
    wide.ctx.destAlphaRow = wide.destAlpha.data();
    wide.spans = {{0, 60, 1}};
    wide.Run(TranslucentRoutine(path, 2, 32), 0.0f, 0.0f, 0.1f, 0.0f);
    if (path == RK_SPAN_PATH_3DNOW) {
        EXPECT_EQ(SampledColumn(wide, 30), 3);
        EXPECT_EQ(SampledColumn(wide, 40), 4);
    } else if (path != RK_SPAN_PATH_SSE) {
        EXPECT_EQ(SampledColumn(wide, 30), 2);
        EXPECT_EQ(SampledColumn(wide, 40), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, TextureSpanPath, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return kPathNames[info.param]; });

// Store recorder for the gathering block.
struct StoreRecord {
    uintptr_t offset;
    size_t size;
    bool nonTemporal;
};
std::vector<StoreRecord>* g_records = nullptr;
uintptr_t g_recordBase = 0;

struct RecordingSink {
    void Store(uint8_t* p, const uint8_t* bytes, size_t n, bool nonTemporal)
    {
        std::memcpy(p, bytes, n);
        g_records->push_back({reinterpret_cast<uintptr_t>(p) - g_recordBase, n, nonTemporal});
    }
    void Finish() {}
};

TEST(TextureSpanGathering, FortyPixelsFromAnAlignedAddress)
{
    for (int start : {0, 1}) {
        SpanRig rig = ColumnRig(16);
        std::vector<StoreRecord> records;
        g_records = &records;
        alignas(64) static uint8_t dest[256];
        std::memset(dest, 0, sizeof dest);
        rig.ctx.destRow = dest;
        g_recordBase = reinterpret_cast<uintptr_t>(dest);
        rig.spans = {{0, 40, 1}};
        if (start == 1) // start 2 bytes above a multiple of 8
            rig.spans = {{1, 41, 1}};
        rig.Run(&RKSpanNearestWalk<16, 0, false, RK_SPAN_PATH_3DNOW, RecordingSink>, 0.0f, 0.0f, 0.25f, 0.0f);
        if (start == 0) {
            ASSERT_EQ(records.size(), 10u);
            for (size_t i = 0; i < 10; ++i) {
                EXPECT_EQ(records[i].offset, 8 * i);
                EXPECT_EQ(records[i].size, 8u);
                EXPECT_TRUE(records[i].nonTemporal);
            }
        } else {
            // Three pixels direct, one block, one 8-byte group and 2 bytes.
            ASSERT_EQ(records.size(), 13u);
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(records[i].offset, 2 + 2 * i);
                EXPECT_EQ(records[i].size, 2u);
                EXPECT_FALSE(records[i].nonTemporal);
            }
            for (size_t i = 3; i < 12; ++i) {
                EXPECT_EQ(records[i].offset, 8 + 8 * (i - 3));
                EXPECT_TRUE(records[i].nonTemporal);
            }
            EXPECT_EQ(records[12].offset, 80u);
            EXPECT_EQ(records[12].size, 2u);
            EXPECT_FALSE(records[12].nonTemporal);
        }
        for (int x = 0; x < 40; ++x) {
            uint16_t v;
            std::memcpy(&v, dest + 2 * (x + start), 2);
            EXPECT_EQ(v, uint16_t((x + start) / 4 + 1));
        }
        g_records = nullptr;
    }
}

TEST(TextureSpanGathering, InterruptedCopiesFlushFirst)
{
    SpanRig rig = ColumnRig(32);
    std::vector<StoreRecord> records;
    g_records = &records;
    alignas(64) static uint8_t dest[64];
    std::memset(dest, 0, sizeof dest);
    rig.ctx.destRow = dest;
    g_recordBase = reinterpret_cast<uintptr_t>(dest);
    rig.spans = {{0, 4, 2}};
    rig.coverage = {255, 255, 128, 255};
    rig.Run(&RKSpanNearestWalk<32, 0, false, RK_SPAN_PATH_3DNOW, RecordingSink>, 0.0f, 0.0f, 1.0f, 0.0f);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].offset, 0u); // the first two pixels as one group
    EXPECT_TRUE(records[0].nonTemporal);
    EXPECT_EQ(records[1].offset, 12u); // the fourth, left over at the end
    EXPECT_EQ(records[1].size, 4u);
    EXPECT_FALSE(records[1].nonTemporal);
    g_records = nullptr;
}

TEST(TextureSpanGathering, TranslucentBothPlanesCopiesOnlyOpaqueTexels)
{
    SpanRig rig = ColumnRig(32);
    const uint8_t alphas[4] = {255, 255, 128, 255};
    std::copy(alphas, alphas + 4, rig.texAlpha.begin());
    std::vector<StoreRecord> records;
    g_records = &records;
    alignas(64) static uint8_t dest[64];
    std::memset(dest, 0, sizeof dest);
    rig.ctx.destRow = dest;
    rig.ctx.transparency = 0;
    std::fill(rig.destAlpha.begin(), rig.destAlpha.end(), 128);
    g_recordBase = reinterpret_cast<uintptr_t>(dest);
    rig.spans = {{0, 4, 1}};
    rig.Run(&RKSpanNearestWalk<32, 3, true, RK_SPAN_PATH_3DNOW, RecordingSink>, 0.0f, 0.0f, 1.0f, 0.0f);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].offset, 0u);
    EXPECT_EQ(records[0].size, 8u);
    EXPECT_TRUE(records[0].nonTemporal);
    EXPECT_EQ(records[1].offset, 12u);
    EXPECT_EQ(records[1].size, 4u);
    EXPECT_FALSE(records[1].nonTemporal);
    EXPECT_EQ(rig.destAlpha[2], 192);
    g_records = nullptr;
}

// Random spans: every path draws the same pixels as the plain one wherever
// the paths agree (integer-aligned coordinates sample alike; blends agree
// except the fourth byte at depth 32).
TEST(TextureSpanPaths, AgreeOnIntegerAlignedMappings)
{
    std::srand(7);
    for (int depth : {15, 16, 24}) {
        for (int kind = 0; kind < 2; ++kind) {
            for (int trial = 0; trial < 40; ++trial) {
                SpanRig base(depth);
                for (auto& b : base.tex)
                    b = uint8_t(std::rand());
                for (auto& b : base.texAlpha)
                    b = uint8_t(std::rand() % 3 == 0 ? 0 : std::rand());
                for (auto& b : base.dest)
                    b = uint8_t(std::rand());
                for (auto& b : base.coverage)
                    b = uint8_t(std::rand() % 2 ? 0 : std::rand());
                int x0 = std::rand() % 10, x1 = x0 + std::rand() % 40;
                base.spans = {{x0, x1, 1 + std::rand() % 2}};
                float u = float(std::rand() % 20) - 2.0f, du = float(std::rand() % 3) - 1.0f;
                std::vector<uint8_t> first;
                for (int path = 0; path < 4; ++path) {
                    SpanRig rig = base;
                    rig.ctx.destRow = rig.dest.data();
                    rig.ctx.sourceOrigin = rig.tex.data();
                    rig.ctx.sourceAlphaOrigin = rig.texAlpha.data();
                    rig.ctx.destAlphaRow = rig.destAlpha.data();
                    rig.Run(NearestRoutine(path, kind, depth), u, 1.0f, du, 0.0f);
                    if (path == 0)
                        first = rig.dest;
                    else
                        EXPECT_EQ(rig.dest, first) << "depth " << depth << " kind " << kind << " path " << path;
                }
            }
        }
    }
}

// pixman's NEAREST with PAD repeat picks the same texels as the truncating
// paths on an integer-aligned scale.
TEST(TextureSpanPixman, NearestPadMatchesTheWalk)
{
    const int tw = 8, th = 1, dw = 32;
    std::vector<uint32_t> texels(tw);
    for (int i = 0; i < tw; ++i)
        texels[i] = 0x00010101u * uint32_t(i * 20 + 5);
    std::vector<uint32_t> out(dw, 0);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, tw, th, texels.data(), tw * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, dw, 1, out.data(), dw * 4);
    pixman_transform_t t;
    // Destination pixel x samples texture u = (x + 0.5) / 2 - 3.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_int_to_fixed(1));
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(-3), 0);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dw, 1);
    pixman_image_unref(src);
    pixman_image_unref(dst);

    for (int path : {0, 1, 2}) {
        SpanRig rig(32, dw);
        rig.texW = tw;
        rig.texH = 1;
        rig.tex.assign(reinterpret_cast<uint8_t*>(texels.data()), reinterpret_cast<uint8_t*>(texels.data()) + tw * 4);
        rig.ctx.sourceOrigin = rig.tex.data();
        rig.ctx.sourcePitch = tw * 4;
        rig.ctx.clamp = RKRect(0, 0, tw - 1, 0);
        rig.spans = {{0, dw, 1}};
        rig.Run(NearestRoutine(path, 0, 32), 0.25f - 3.0f, 0.5f, 0.5f, 0.0f);
        for (int x = 0; x < dw; ++x)
            EXPECT_EQ(rig.Dest(x) & 0xFFFFFF, out[x] & 0xFFFFFF) << "path " << path << " x " << x;
    }
}

TEST(TextureSpanSelection, RegistrationFillsTheSlots)
{
    RKTextureSpans::Register();
    int row = RKGfxSpanSelectors::TextureRow(false);
    int largeRow = RKGfxSpanSelectors::TextureRow(true);
    EXPECT_EQ(RKGfxSpanSelectors::SelectTexture(16, 0, 0, 0, 0, 0, 0, 0), RKTextureSpans::Routine(row, 0, 0, 16));
    EXPECT_EQ(RKGfxSpanSelectors::SelectTexture(32, 1, 1, 1, 0, 0, 0, 1),
              RKTextureSpans::Routine(largeRow, 0, 3, 32));
    EXPECT_EQ(RKGfxSpanSelectors::SelectTexture(24, 1, 0, 0, 1, 0, 0, 0), RKTextureSpans::Routine(row, 1, 1, 24));
    EXPECT_EQ(RKSpanNearest_A0_15_3DNow, (RKTextureSpans::Routine(RK_SPAN_PATH_3DNOW, 0, 0, 15)));
    EXPECT_EQ(RKSpanNearest_A3_32_SSE, (RKTextureSpans::Routine(RK_SPAN_PATH_SSE, 0, 4, 32)));
    EXPECT_EQ(RKSpanNearestTranslucent_A1_24_MMX, (RKTextureSpans::Routine(RK_SPAN_PATH_MMX, 1, 1, 24)));
    if (RKCpuHasSSE()) {
        EXPECT_EQ(row, RK_SPAN_ROW_SSE);
        EXPECT_EQ(largeRow, RKCpuHasMMX() ? RK_SPAN_ROW_MMX : RK_SPAN_ROW_PLAIN);
    }
}

} // namespace

// A full run of a plain copy along a texture row takes its own loop: on
// every path it writes what the general walk writes for the same run given
// as coverage 255 throughout, at any scale, offset and row, clamped or not.
TEST(TextureSpanPaths, ScaledCopyRunsEqualTheGeneralWalk)
{
    const float scales[] = {0.3f, 319.0f / 320.0f, 1.0f, 1.7f, 4.0f, -0.8f};
    const float starts[] = {0.0f, 0.49f, 2.5f, -3.0f, 17.2f};
    const float rows[] = {0.0f, 1.5f, 2.5f, -1.0f, 9.0f, std::numeric_limits<float>::quiet_NaN()};
    for (int depth : {15, 16, 24, 32})
        for (int path = 0; path < 4; ++path)
            for (float du : scales)
                for (float u : starts)
                    for (float v : rows) {
                        SpanRig base(depth);
                        for (size_t i = 0; i < base.tex.size(); ++i)
                            base.tex[i] = uint8_t(i * 37 + 11);
                        base.FillDest(0x5A5A5A5A);
                        std::vector<uint8_t> got[2];
                        for (int general = 0; general < 2; ++general) {
                            SpanRig rig = base;
                            rig.ctx.destRow = rig.dest.data();
                            rig.ctx.sourceOrigin = rig.tex.data();
                            rig.ctx.sourceAlphaOrigin = rig.texAlpha.data();
                            rig.ctx.destAlphaRow = rig.destAlpha.data();
                            std::fill(rig.coverage.begin(), rig.coverage.end(), uint8_t(255));
                            rig.spans = {{3, 50, general ? 2 : 1}, {51, 54, general ? 2 : 1}};
                            rig.Run(NearestRoutine(path, 0, depth), u, v, du, 0.0f);
                            got[general] = rig.dest;
                        }
                        EXPECT_EQ(got[0], got[1]) << "depth " << depth << " path " << kPathNames[path] << " u " << u
                                                  << " du " << du << " v " << v;
                    }
}
