// Bilinear texture span routines, opaque and translucent: worked values per
// member and path, the one-texel members of the 3DNow! and SSE paths, the
// empty members, selection, and pixman's bilinear filter.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"
#include "rklib2/RKGfxLib2/tests/TextureSpanRig.h"

namespace {

const char* const kPathNames[4] = {"Plain", "MMX", "3DNow", "SSE"};

RKGfxSpanRoutine Opaque(int path, int kind, int depth) { return RKTextureSpans::BilinearMember(path, false, kind, depth); }
RKGfxSpanRoutine Translucent(int path, int kind, int depth)
{
    return RKTextureSpans::BilinearMember(path, true, kind, depth);
}

uint32_t White(int depth) { return depth == 15 ? 0x7FFF : depth == 16 ? 0xFFFF : 0xFFFFFF; }
// One pixel at x = 0 sampled at (u, v): coverage c (255 with full: a full run).
void DrawAt(SpanRig& rig, RKGfxSpanRoutine r, float u, float v, int c, bool full)
{
    rig.spans = {{0, 1, full ? 1 : 2}};
    rig.coverage[0] = uint8_t(c);
    rig.Run(r, u, v, 1.0f, 0.0f);
}

class BilinearSpanPath : public ::testing::TestWithParam<int> {
protected:
    int path = GetParam();
    bool filters = path <= 1; // 3DNow! and SSE members take one texel
    bool lanes = path != 0;
};

TEST_P(BilinearSpanPath, ExactTexelsCopyWhole)
{
    // On a texel, and within 1/256 of one, every member copies it (top byte
    // included); 2/256 already mixes on the filtering paths.
    SpanRig rig(32);
    rig.SetTexel(10, 2, 0x80FFFFFF);
    for (float u : {10.0f, 10.0f + 1.0f / 256}) {
        rig.FillDest(0);
        DrawAt(rig, Opaque(path, 0, 32), u, 2.0f, 255, true);
        EXPECT_EQ(rig.Dest(0), 0x80FFFFFFu) << u;
    }
    DrawAt(rig, Opaque(path, 0, 32), 10.0f + 2.0f / 256, 2.0f, 255, true);
    EXPECT_EQ(rig.Dest(0), filters ? 0xFDFDFDu : 0x80FFFFFFu);
    // The one-texel members round to nearest on the SSE path only.
    DrawAt(rig, Opaque(path, 0, 32), 9.75f, 2.0f, 255, true);
    if (!filters) {
        EXPECT_EQ(rig.Dest(0), path == RK_SPAN_PATH_SSE ? 0x80FFFFFFu : 0u);
    }
}

TEST_P(BilinearSpanPath, UniformAreasComeOutSlightlyDarker)
{
    if (!filters)
        GTEST_SKIP() << "one-texel member";
    struct Case {
        int depth;
        float u, v;
        uint32_t expect;
    } cases[] = {
        {15, 4.5f, 1.5f, 0x739C}, {16, 4.5f, 1.5f, 0xE79C}, {24, 4.5f, 1.5f, 0xFCFCFC}, {32, 4.5f, 1.5f, 0xFCFCFC},
        // fu 255, fv 128: the right pair alone, weights 127 + 127.
        {15, 4.0f + 255.0f / 256, 1.5f, 30u * 0x421u}, {24, 4.0f + 255.0f / 256, 1.5f, 0xFCFCFC},
    };
    for (const Case& k : cases) {
        SpanRig rig(k.depth);
        rig.FillTexture(k.depth == 32 ? 0xABFFFFFF : White(k.depth));
        DrawAt(rig, Opaque(path, 0, k.depth), k.u, k.v, 255, true);
        EXPECT_EQ(rig.Dest(0), k.expect) << "depth " << k.depth << " u " << k.u;
    }
}

TEST_P(BilinearSpanPath, WeightsAndTheirRemainder)
{
    if (!filters)
        GTEST_SKIP() << "one-texel member";
    // One white texel of the 2 x 2 block at a time names its weight.
    struct Case {
        int fu, fv, texel; // texel 0 top left, 1 top right, 2 bottom left, 3 bottom right
        uint32_t value;    // floor(255 w / 256)
    } cases[] = {
        {128, 128, 0, 63}, {128, 128, 3, 63}, {1, 128, 0, 128}, {1, 128, 2, 126}, {1, 128, 1, 0},
        {3, 5, 0, 249},    {3, 5, 1, 1},      {3, 5, 2, 3},     {3, 5, 3, 0},     {254, 128, 1, 126},
    };
    for (const Case& k : cases) {
        SpanRig rig(24);
        rig.SetTexel(3 + (k.texel & 1), 1 + (k.texel >> 1), 0xFFFFFF);
        DrawAt(rig, Opaque(path, 0, 24), 3.0f + k.fu / 256.0f, 1.0f + k.fv / 256.0f, 255, true);
        EXPECT_EQ(rig.Dest(0), k.value * 0x010101u) << "fu " << k.fu << " fv " << k.fv << " texel " << k.texel;
    }
}

TEST_P(BilinearSpanPath, ClampEdges)
{
    SpanRig rig(32);
    for (int y = 0; y < rig.texH; ++y)
        for (int x = 0; x < rig.texW; ++x)
            rig.SetTexel(x, y, uint32_t(x * 16 + y));
    rig.ctx.clamp = RKRect(2, 1, 9, 2);
    struct Case {
        float u, v;
        uint32_t expect;
    } cases[] = {
        {-3.7f, 1.0f, 2 * 16 + 1},  // left of the rectangle: column 2, fraction 0
        {12.2f, 1.0f, 9 * 16 + 1},  // right of it: column 9
        {4.0f, 3.9f, 4 * 16 + 2},   // below it: row 2 alone
        {4.0f, -1.0f, 4 * 16 + 1},  // above it
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 2 * 16 + 1},
        {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 9 * 16 + 1},
    };
    for (const Case& k : cases) {
        rig.FillDest(0xEE);
        DrawAt(rig, Opaque(path, 0, 32), k.u, k.v, 255, true);
        EXPECT_EQ(rig.Dest(0), k.expect) << "u " << k.u << " v " << k.v;
    }
}

TEST_P(BilinearSpanPath, CoverageBlend)
{
    struct Case {
        uint32_t s, d;
        int c;
        uint32_t expect;
    } cases[] = {{0x7FFF, 0, 128, 0x3DEF}, {0x7FFF, 0, 254, 0x7BDE}, {0x7FFF, 0, 1, 0}, {0, 0x7FFF, 1, 0x7BDE},
                 {0x7FFF, 0x1234, 0, 0x1234}, {0x7FFF, 0x1234, 255, 0x7FFF}};
    for (const Case& k : cases) {
        SpanRig rig(15);
        rig.FillTexture(k.s);
        rig.FillDest(k.d);
        DrawAt(rig, Opaque(path, 0, 15), 1.0f, 1.0f, k.c, false);
        EXPECT_EQ(rig.Dest(0), k.expect) << "c " << k.c;
    }
    // One white texel of four at fu = fv = 128: 7 per field, 3 after coverage 128.
    if (filters) {
        SpanRig rig(15);
        rig.SetTexel(1, 1, 0x7FFF);
        DrawAt(rig, Opaque(path, 0, 15), 1.5f, 1.5f, 255, true);
        EXPECT_EQ(rig.Dest(0), 0x1CE7u);
        rig.FillDest(0);
        DrawAt(rig, Opaque(path, 0, 15), 1.5f, 1.5f, 128, false);
        EXPECT_EQ(rig.Dest(0), 0x0C63u);
    }
    // 32 bits: the lane blend keeps the destination's fourth byte.
    SpanRig rig(32);
    rig.FillTexture(0xFFFFFF);
    rig.FillDest(0x80000000);
    DrawAt(rig, Opaque(path, 0, 32), 1.0f, 1.0f, 128, false);
    EXPECT_EQ(rig.Dest(0), (lanes ? 0x80000000u : 0u) | 0x7F7F7F);
}

TEST_P(BilinearSpanPath, SpanKindsAndStarts)
{
    SpanRig rig(32);
    for (int x = 0; x < rig.texW; ++x)
        for (int y = 0; y < rig.texH; ++y)
            rig.SetTexel(x, y, uint32_t(x + 1));
    rig.ctx.originX = 2;
    rig.spans = {{5, 7, 1}, {7, 7, 1}, {8, 9, 0}, {9, 10, 3}, {10, 12, 2}};
    rig.coverage[10] = 255;
    rig.coverage[11] = 0;
    rig.Run(Opaque(path, 0, 32), 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(rig.Dest(5), 4u); // 3 pixels right of the origin
    EXPECT_EQ(rig.Dest(6), 5u);
    EXPECT_EQ(rig.Dest(8), 0u);
    EXPECT_EQ(rig.Dest(9), 0u);
    EXPECT_EQ(rig.Dest(10), 9u);
    EXPECT_EQ(rig.Dest(11), 0u);
    rig.spans.clear();
    rig.FillDest(0);
    rig.Run(Opaque(path, 0, 32), 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(rig.Dest(5), 0u);
}

TEST_P(BilinearSpanPath, TextureAlpha)
{
    if (!filters)
        GTEST_SKIP() << "one-texel member";
    struct Case {
        int depth;
        uint8_t alpha[2]; // columns 1 and 2 (every row)
        uint32_t texel, d;
        float u, v;
        int c;
        bool full;
        uint32_t expect;
    } cases[] = {
        // All 255: the opaque member's pixels; coverage 200 blends with 199.
        {24, {255, 255}, 0xFFFFFF, 0, 1.0f, 1.0f, 255, true, 0xFFFFFF},
        {24, {255, 255}, 0xFFFFFF, 0, 1.0f, 1.0f, 200, false, 0xC6C6C6},
        {24, {255, 255}, 0xFFFFFF, 0x123456, 1.0f, 1.0f, 1, false, 0x123456},
        {24, {0, 0}, 0xFFFFFF, 0x123456, 1.5f, 1.5f, 255, true, 0x123456},
        // White of alpha 128 at fu = fv = 128: 12 per field, divided to 24
        // (0x6318), drawn with 128 over black.
        {15, {128, 128}, 0x7FFF, 0, 1.5f, 1.5f, 255, true, 0x318C},
        {15, {128, 128}, 0x7FFF, 0x6318, 1.5f, 1.5f, 255, true, 0x6318},
        {24, {128, 128}, 0xFFFFFF, 0xF8F8F8, 1.5f, 1.5f, 255, true, 0xF8F8F8},
        // At fu = fv = 0 the texel is copied whole and drawn with 128.
        {15, {128, 128}, 0x7FFF, 0, 1.0f, 1.0f, 255, true, 0x3DEF},
        // 255 beside 0 at fu 128: ta 127, the mix of 15 divides to 30.
        {15, {255, 0}, 0x7FFF, 0x7BDE, 1.5f, 1.0f, 255, true, 0x7BDE},
        {24, {255, 0}, 0xFFFFFF, 0xFDFDFD, 1.5f, 1.0f, 255, true, 0xFDFDFD},
        // Coverage 200 over ta 1 gives weight 0; coverage 255 over it 1.
        {24, {1, 1}, 0xFFFFFF, 0, 1.0f, 1.0f, 200, false, 0},
        {24, {1, 1}, 0xFFFFFF, 0, 1.0f, 1.0f, 255, false, 0},
        {24, {1, 1}, 0xFFFFFF, 0, 1.0f, 1.0f, 255, true, 0},
        {24, {1, 1}, 0xFFFFFF, 0x000100, 1.0f, 1.0f, 255, true, 0x000100},
    };
    for (const Case& k : cases) {
        SpanRig rig(k.depth);
        rig.FillTexture(k.texel);
        rig.FillDest(k.d);
        for (int y = 0; y < rig.texH; ++y) {
            rig.texAlpha[size_t(y) * rig.texW + 1] = k.alpha[0];
            rig.texAlpha[size_t(y) * rig.texW + 2] = k.alpha[1];
        }
        DrawAt(rig, Opaque(path, 1, k.depth), k.u, k.v, k.c, k.full);
        EXPECT_EQ(rig.Dest(0), k.expect) << "depth " << k.depth << " alphas " << int(k.alpha[0]) << "/"
                                         << int(k.alpha[1]) << " c " << k.c;
    }
    // Blue 31 of alpha 255 at weight 9 beside alpha 0 (fu 247): ta 8, the
    // mix of 1 divides to 32, held at 31; drawn with 8 over blue 31.
    SpanRig rig(15);
    rig.FillTexture(0);
    rig.SetTexel(1, 1, 31);
    std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), 0);
    rig.texAlpha[size_t(rig.texW) + 1] = 255;
    rig.FillDest(31);
    DrawAt(rig, Opaque(path, 1, 15), 1.0f + 247.0f / 256, 1.0f, 255, true);
    EXPECT_EQ(rig.Dest(0), 31u);
}

// Composite cases onto the destination alpha: texel s over d with alpha a,
// weight from coverage c.
struct OverCase {
    int depth, c;
    uint8_t a;
    uint32_t s, d, plainOut, laneOut;
    int newAlpha;
};

void CheckOver(int path, bool lanes, RKGfxSpanRoutine r, const OverCase& k, int transparency = 0, bool full = false)
{
    SpanRig rig(k.depth);
    rig.FillTexture(k.s);
    rig.FillDest(k.d);
    rig.destAlpha[0] = k.a;
    rig.ctx.transparency = uint8_t(transparency);
    DrawAt(rig, r, 1.0f, 1.0f, k.c, full);
    EXPECT_EQ(rig.Dest(0), lanes ? k.laneOut : k.plainOut)
        << "path " << path << " depth " << k.depth << " c " << k.c << " A " << int(k.a) << " T " << transparency;
    EXPECT_EQ(rig.destAlpha[0], k.newAlpha) << "depth " << k.depth << " c " << k.c << " A " << int(k.a);
}

TEST_P(BilinearSpanPath, DestinationAlpha)
{
    const OverCase cases[] = {
        {32, 100, 0, 0xAB123456, 0x77FFFFFF, 0xAB123456, 0xAB123456, 100}, // alpha 0: S whole
        {24, 128, 255, 0xFFFFFF, 0, 0x7F7F7F, 0x7F7F7F, 255},
        {24, 128, 255, 0, 0xFFFFFF, 0x7F7F7F, 0x7F7F7F, 255},
        {15, 254, 100, 0x7FFF, 0, 30 * 0x421u, 30 * 0x421u, 255},
        {24, 128, 254, 0xFFFFFF, 0xFFFFFF, 0xFDFDFD, 0xFCFCFC, 255},
        {15, 5, 5, 0x7FFF, 0x7FFF, 25u << 10 | 30u << 5 | 15u, 27 * 0x421u, 10},
        {15, 1, 1, 0x7FFF, 0x7FFF, 0u << 10 | 27u << 5 | 15u, 0x3DEF, 2},
        {24, 5, 5, 0xFFFFFF, 0xFFFFFF, 0xFBFBE3, 0xE4E4E4, 10},
        {24, 128, 128, 0xFF, 0, 0xA9, 0xA8, 192},
        {32, 128, 128, 0xFFFFFFFF, 0xFFFFFFFF, 0xFEFEFD, 0xFCFCFC, 192},
        {32, 128, 255, 0xFFFFFFFF, 0x5A000000, 0x7F7F7F, 0x5A7F7F7F, 255},
        {24, 254, 254, 0xFFFFFF, 0, 0xFDFDFD, 0xFCFCFC, 255},
        {24, 255, 77, 0x123456, 0, 0x123456, 0x123456, 255},
        {24, 0, 77, 0x123456, 0xABCDEF, 0xABCDEF, 0xABCDEF, 77},
    };
    if (filters)
        for (const OverCase& k : cases)
            CheckOver(path, lanes, Opaque(path, 2, k.depth), k);
    // A full run writes S and 255 whatever was there (every path).
    SpanRig rig(15);
    rig.FillTexture(0x8001);
    rig.destAlpha[0] = 40;
    DrawAt(rig, Opaque(path, 2, 15), 1.0f, 1.0f, 255, true);
    EXPECT_EQ(rig.Dest(0), 0x8001u);
    EXPECT_EQ(rig.destAlpha[0], 255);
}

TEST_P(BilinearSpanPath, BothAlphaPlanes)
{
    if (!filters)
        GTEST_SKIP() << "one-texel member";
    struct Case {
        uint8_t ta;
        int c;
        bool full;
        int weight; // seen as the alpha written over alpha 0; -1: untouched
    } cases[] = {{255, 128, false, 127}, {255, 1, false, -1}, {255, 255, false, 255}, {200, 255, false, 200},
                 {200, 128, false, 100}, {128, 0, true, 128},   {0, 0, true, -1}};
    for (const Case& k : cases) {
        SpanRig rig(24);
        rig.FillTexture(0xFFFFFF);
        rig.FillDest(0x123456);
        std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), k.ta);
        DrawAt(rig, Opaque(path, 3, 24), 1.0f, 1.0f, k.c, k.full);
        EXPECT_EQ(rig.destAlpha[0], k.weight < 0 ? 0 : k.weight) << "ta " << int(k.ta) << " c " << k.c;
        EXPECT_EQ(rig.Dest(0), k.weight < 0 ? 0x123456u : 0xFFFFFFu);
    }
    // Alpha 128 everywhere over an opaque destination: (128 s + 128 d) / 256.
    SpanRig rig(24);
    rig.FillTexture(0xC8C8C8);
    rig.FillDest(0x101010);
    std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), 128);
    rig.destAlpha[0] = 255;
    DrawAt(rig, Opaque(path, 3, 24), 1.5f, 1.5f, 255, true);
    EXPECT_EQ(rig.Dest(0), 0x6C6C6Cu);
    EXPECT_EQ(rig.destAlpha[0], 255);
}

TEST_P(BilinearSpanPath, TranslucentWeights)
{
    struct Case {
        int depth, t, c; // c 0: a full run
        uint32_t s, d, plainOut, laneOut;
    } cases[] = {
        {24, 0, 255, 0, 0xFFFFFF, 0x010101, 0x010101},        // a 254
        {24, 0, 255, 0xFFFFFF, 0, 0xFDFDFD, 0xFDFDFD},
        {15, 127, 0, 0, 0x7C00, 15u << 10, 15u << 10},         // a 128
        {16, 254, 0, 0, 0x07E0, 62u << 5, 62u << 5},           // a 1
        {15, 0, 0, 0x8001, 0x7FFF, 0x8001, 0x8001},            // a 255 stores whole
        {15, 255, 0, 0x7FFF, 0x8421, 0x0421, 0x0421},          // a 0 rewrites
        {32, 255, 0, 0xFFFFFF, 0x44123456, 0x123456, 0x44123456},
        {24, 100, 1, 0xFFFFFF, 0x123456, 0x123456, 0x123456},  // a 0 in a coverage run
        {24, 128, 2, 0xFFFFFF, 0x123456, 0x123456, 0x123456},
        {32, 0, 255, 0xFFFFFF, 0x66000000, 0xFDFDFD, 0x66FDFDFD},
    };
    for (const Case& k : cases) {
        if (!filters && k.t == 0 && k.c == 0)
            continue; // opacity 255 lies outside the one-texel routines' contract
        SpanRig rig(k.depth);
        rig.FillTexture(k.s);
        rig.FillDest(k.d);
        rig.ctx.transparency = uint8_t(k.t);
        DrawAt(rig, Translucent(path, 0, k.depth), 1.0f, 1.0f, k.c, k.c == 0);
        // The one-texel members' weights are those of the translucent
        // nearest-texel routines: the same here.
        EXPECT_EQ(rig.Dest(0), lanes ? k.laneOut : k.plainOut) << "depth " << k.depth << " T " << k.t << " c " << k.c;
    }
}

TEST_P(BilinearSpanPath, TranslucentOntoDestinationAlpha)
{
    if (!filters)
        GTEST_SKIP() << "one-texel member";
    // {depth, c (0: full run), A, s, d, plain, lanes, new alpha} with the
    // transparency beside each.
    struct Case {
        int t;
        OverCase k;
    } cases[] = {
        {0, {32, 0, 77, 0xAB123456, 0, 0xAB123456, 0xAB123456, 255}},
        {0, {24, 255, 0, 0xFFFFFF, 0x123456, 0xFFFFFF, 0xFFFFFF, 254}},
        {0, {32, 255, 255, 0xFFFFFF, 0x77000000, 0xFDFDFD, 0x77FDFDFD, 255}},
        {0, {32, 255, 255, 0, 0xFFFFFF, 0x010101, 0x010101, 255}},
        {255, {15, 0, 0, 0x7FFF, 0x1234, 0x7FFF, 0x7FFF, 0}},
        {255, {15, 0, 255, 0x7FFF, 0x9234, 0x1234, 0x1234, 255}},
        {255, {32, 0, 128, 0, 0xFFFFFFFF, 0xFEFEFD, 0xFCFCFC, 128}},
        {255, {32, 0, 1, 0, 0xFFFFFF, 0xFDFE00, 0, 1}},
        {255, {24, 0, 2, 0, 0x828282, 0x81817F, 0x404040, 2}},
        {127, {24, 0, 128, 0xFFFFFF, 0xFFFFFF, 0xFEFEFD, 0xFCFCFC, 192}},
        {127, {32, 0, 128, 0xFFFFFF, 0xFFFFFF, 0xFEFEFD, 0xFCFCFC, 192}},
        {127, {15, 0, 128, 0x7FFF, 0x7FFF, 30 * 0x421u, 30 * 0x421u, 192}},
        {127, {16, 0, 128, 0xFFFF, 0xFFFF, 30u << 11 | 62u << 5 | 30u, 30u << 11 | 62u << 5 | 30u, 192}},
        {1, {24, 0, 254, 0xFFFFFF, 0, 0xFDFDFD, 0xFCFCFC, 255}},
        {1, {24, 0, 254, 0xFFFFFF, 0xFFFFFF, 0xFDFDFD, 0xFCFCFC, 255}},
        {1, {15, 0, 254, 0x7FFF, 0x7FFF, 30 * 0x421u, 30 * 0x421u, 255}},
        {0, {15, 2, 1, 0x7FFF, 0x7FFF, 30u << 10 | 27u << 5 | 15u, 15 * 0x421u, 2}},
        {0, {16, 2, 1, 0xFFFF, 0xFFFF, 30u << 11 | 59u << 5 | 15u, 15u << 11 | 31u << 5 | 15u, 2}},
        {0, {24, 2, 1, 0xFFFFFF, 0xFFFFFF, 0xFEFE7F, 0x7C7C7C, 2}},
        {0, {24, 1, 100, 0xFFFFFF, 0x123456, 0x123456, 0x123456, 100}}, // a 0: untouched
    };
    for (const Case& k : cases)
        CheckOver(path, lanes, Translucent(path, 2, k.k.depth), k.k, k.t, k.k.c == 0);
}

TEST_P(BilinearSpanPath, TranslucentTextureAlpha)
{
    // Opaque texels, transparency 0: full runs copy, coverage 255 blends
    // with 253; transparency 255 writes nothing; alpha 0 leaves the pixel.
    struct Case {
        int kind, t, c;
        uint8_t ta, a;
        uint32_t expect;
        int newAlpha;
    } cases[] = {
        {1, 0, 0, 255, 0, 0xFFFFFF, 0},   {1, 0, 255, 255, 0, 0xFCFCFC, 0}, {1, 255, 0, 255, 0, 0x000000, 0},
        {1, 255, 255, 255, 0, 0, 0},      {1, 0, 0, 0, 0, 0, 0},            {1, 55, 0, 1, 0, 0, 0},
        {3, 0, 0, 255, 77, 0xFFFFFF, 255}, {3, 0, 255, 255, 0, 0xFFFFFF, 253}, {3, 255, 0, 255, 77, 0, 77},
        {3, 55, 0, 1, 40, 0, 40},
    };
    for (const Case& k : cases) {
        SpanRig rig(24);
        rig.FillTexture(0xFFFFFF);
        std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), k.ta);
        rig.destAlpha[0] = k.a;
        rig.ctx.transparency = uint8_t(k.t);
        DrawAt(rig, Translucent(path, k.kind, 24), 1.0f, 1.0f, k.c, k.c == 0);
        EXPECT_EQ(rig.Dest(0), k.expect) << "kind " << k.kind << " T " << k.t << " c " << k.c << " ta " << int(k.ta);
        EXPECT_EQ(rig.destAlpha[0], k.newAlpha) << "kind " << k.kind << " T " << k.t;
    }
    // A bright texel beside transparent ones, undone and held at 31
    // (fu 4, fv 240: weights 17, 0, 236, 3, ta 16): drawn over blue 31.
    if (filters) {
        SpanRig rig(15);
        rig.FillTexture(0);
        rig.SetTexel(1, 1, 31);
        std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), 0);
        rig.texAlpha[size_t(rig.texW) + 1] = 255;
        rig.FillDest(31);
        DrawAt(rig, Translucent(path, 1, 15), 1.0f + 4.0f / 256, 1.0f + 240.0f / 256, 0, true);
        EXPECT_EQ(rig.Dest(0), 31u);
    }
    // Over partial destination alphas (both planes).
    if (filters) {
        // Full runs at transparency 0: the weight is the texel alpha.
        struct Over {
            int depth;
            uint32_t s, d;
            int ta, da, plainOut, laneOut, newAlpha;
        } over[] = {
            {24, 0xC8, 0x10, 128, 255, 0x6C, 0x6C, 255},
            {24, 0xC8, 0x10, 128, 128, 0x8A, 0x88, 192},
            {15, 31u << 10, 31u << 10, 1, 1, 0, 15 << 10, 2},
            {16, 31u << 11, 31u << 11, 1, 1, 16 << 11, 15 << 11, 2},
            {24, 0xFFFFFF, 0xFFFFFF, 1, 254, 0xFDFDFD, 0xFCFCFC, 254},
        };
        for (const Over& k : over) {
            SpanRig rig(k.depth);
            rig.FillTexture(k.s);
            rig.FillDest(k.d);
            rig.destAlpha[0] = uint8_t(k.da);
            std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), uint8_t(k.ta));
            DrawAt(rig, Translucent(path, 3, k.depth), 1.0f, 1.0f, 0, true);
            EXPECT_EQ(rig.Dest(0), uint32_t(lanes ? k.laneOut : k.plainOut)) << "depth " << k.depth << " A " << k.da;
            EXPECT_EQ(rig.destAlpha[0], k.newAlpha);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, BilinearSpanPath, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return kPathNames[info.param]; });

TEST(BilinearSpanMembers, OneTexelMembersAreTheNearestRoutines)
{
    EXPECT_EQ(RKSpanBilinear_A2_24_3DNow, RKSpanNearest_A2_24_3DNow);
    EXPECT_EQ(RKSpanBilinear_A1_16_SSE, RKSpanNearest_A1_16_SSE);
    EXPECT_EQ(RKSpanBilinearTranslucent_A0_32_3DNow, RKSpanNearestTranslucent_A0_32_3DNow);
    EXPECT_EQ(RKSpanBilinearTranslucent_A2_15_SSE, RKSpanNearestTranslucent_A2_15_SSE);
    EXPECT_EQ(RKTextureSpans::BilinearMember(4, true, 0, 15), nullptr); // no empty group there
    EXPECT_EQ(RKTextureSpans::BilinearMember(0, false, 4, 24), RKSpanBilinear_A3_24);
    EXPECT_EQ(RKTextureSpans::BilinearMember(1, true, 3, 32), RKSpanBilinearTranslucent_A3_32_MMX);
    EXPECT_EQ(RKTextureSpans::BilinearMember(0, false, 0, 8), nullptr);
}

TEST(BilinearSpanMembers, EmptyMembersChangeNothing)
{
    for (RKGfxSpanRoutine r : {RKSpanBilinear_A0_15_Empty, RKSpanBilinear_A2_24_Empty, RKSpanBilinear_A3_32_Empty,
                               RKSpanBilinearTranslucent_A1_16_Empty, RKSpanBilinearTranslucent_A3_32_Empty}) {
        SpanRig rig(32);
        rig.FillTexture(0xFFFFFF);
        rig.FillDest(0x12345678);
        std::fill(rig.destAlpha.begin(), rig.destAlpha.end(), 9);
        std::fill(rig.coverage.begin(), rig.coverage.end(), 255);
        rig.spans = {{0, 10, 1}, {10, 20, 2}};
        rig.Run(r, 1.0f, 1.0f, 1.0f, 0.0f);
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(rig.Dest(x), 0x12345678u);
            EXPECT_EQ(rig.destAlpha[size_t(x)], 9);
        }
    }
}

TEST(BilinearSpanMembers, OneTexelMembersAgreeOnWholeNumbers)
{
    // Full runs over whole-number positions: the filtering and the one-texel
    // members write the same, the destination alpha included.
    for (int kind : {0, 2}) {
        std::vector<uint8_t> first, firstAlpha;
        for (int variant = 0; variant < 4; ++variant) {
            SpanRig rig(24);
            for (size_t i = 0; i < rig.tex.size(); ++i)
                rig.tex[i] = uint8_t(i * 37 + 11);
            std::fill(rig.destAlpha.begin(), rig.destAlpha.end(), 100);
            rig.spans = {{2, 14, 1}};
            rig.Run(Opaque(variant, kind, 24), 0.0f, 2.0f, 1.0f, 0.0f);
            if (variant == 0) {
                first = rig.dest;
                firstAlpha = rig.destAlpha;
            } else {
                EXPECT_EQ(rig.dest, first) << "kind " << kind << " variant " << variant;
                EXPECT_EQ(rig.destAlpha, firstAlpha);
            }
        }
    }
}

// The gathering block of the translucent family's 3DNow! member: forty
// opaque 16-bit texels from an aligned address leave as one block and two
// 8-byte groups, all non-temporal.
struct Stored {
    uintptr_t offset;
    size_t size;
    bool nonTemporal;
};
std::vector<Stored>* g_stored = nullptr;
uintptr_t g_storedBase = 0;
struct StoreLog {
    void Store(uint8_t* p, const uint8_t* bytes, size_t n, bool nonTemporal)
    {
        std::memcpy(p, bytes, n);
        g_stored->push_back({reinterpret_cast<uintptr_t>(p) - g_storedBase, n, nonTemporal});
    }
    void Finish() {}
};

TEST(BilinearSpanMembers, TranslucentOneTexelCopiesStream)
{
    SpanRig rig(16);
    rig.FillTexture(0xBEEF);
    std::vector<Stored> stored;
    g_stored = &stored;
    alignas(64) static uint8_t dest[128];
    std::memset(dest, 0, sizeof dest);
    rig.ctx.destRow = dest;
    rig.ctx.transparency = 0;
    g_storedBase = reinterpret_cast<uintptr_t>(dest);
    rig.spans = {{0, 40, 1}};
    rig.Run(&RKSpanNearestWalk<16, 1, true, RK_SPAN_PATH_3DNOW, StoreLog, true>, 0.0f, 0.0f, 0.25f, 0.0f);
    ASSERT_EQ(stored.size(), 10u);
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].offset, 8 * i);
        EXPECT_EQ(stored[i].size, 8u);
        EXPECT_TRUE(stored[i].nonTemporal);
    }
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(dest[2 * x] | dest[2 * x + 1] << 8, 0xBEEF);
    g_stored = nullptr;
}

TEST(BilinearSpanMembers, TranslucentSseMemberRoundsToNearest)
{
    struct Case {
        float u;
        int column;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {2.7f, 3}};
    for (const Case& k : cases) {
        SpanRig rig(32);
        for (int x = 0; x < rig.texW; ++x)
            for (int y = 0; y < rig.texH; ++y)
                rig.SetTexel(x, y, uint32_t(x + 1));
        rig.spans = {{0, 1, 1}};
        rig.Run(RKSpanBilinearTranslucent_A1_32_SSE, k.u, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(int(rig.Dest(0)) - 1, k.column) << k.u;
    }
}

TEST(BilinearSpanSelection, OneSubTableOnEveryRow)
{
    RKTextureSpans::Register();
    for (int depth : {15, 16, 24, 32})
        for (int large : {0, 1}) {
            EXPECT_EQ(RKGfxSpanSelectors::SelectTexture(depth, 0, 0, 0, 0, 0, 1, uint8_t(large)),
                      RKTextureSpans::BilinearMember(0, false, 0, depth));
            EXPECT_EQ(RKGfxSpanSelectors::SelectTexture(depth, 1, 1, 1, 0, 0, 1, uint8_t(large)),
                      RKTextureSpans::BilinearMember(0, false, 3, depth));
        }
    EXPECT_EQ(RKGfxSpanSelectors::SelectTexture(24, 1, 0, 0, 0, 0, 1, 0), RKSpanBilinear_A1_24);
    EXPECT_EQ(RKGfxSpanSelectors::SelectTexture(16, 0, 1, 0, 0, 0, 1, 0), RKSpanBilinear_A2_16);
    // Translucent fills take the nearest-texel routines whatever the filter.
    EXPECT_EQ(RKGfxSpanSelectors::SelectTexture(24, 0, 0, 0, 1, 0, 1, 0),
              RKTextureSpans::Routine(RKGfxSpanSelectors::TextureRow(false), RK_TEXTURE_NEAREST_TRANSLUCENT, 0, 24));
}

// pixman's BILINEAR (7-bit weights, rounded) against the plain member on a
// scaled and a rotated mapping: within a few levels per channel.
TEST(BilinearSpanPixman, CloseToPixmanBilinear)
{
    const int tw = 16, th = 16, dw = 64, dh = 8;
    std::vector<uint32_t> texels(size_t(tw) * th);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            texels[size_t(y) * tw + x] = uint32_t((x * 17) & 255) << 16 | uint32_t((y * 29 + x * 5) & 255) << 8 |
                                         uint32_t(((x ^ y) * 23) & 255);
    for (double angle : {0.0, 0.3}) {
        std::vector<uint32_t> out(size_t(dw) * dh, 0);
        pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, tw, th, texels.data(), tw * 4);
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, dw, dh, out.data(), dw * 4);
        // Destination (x, y) samples u = a x - b y + 2.3, v = b x + a y + 3.1
        // at pixel centres; pixman samples the texel grid at centres too.
        const double sc = 0.19, a = sc * std::cos(angle), b = sc * std::sin(angle);
        const double ox = 2.3, oy = 3.1;
        pixman_transform_t t = {{{pixman_double_to_fixed(a), pixman_double_to_fixed(-b), pixman_double_to_fixed(ox + 0.5)},
                                 {pixman_double_to_fixed(b), pixman_double_to_fixed(a), pixman_double_to_fixed(oy + 0.5)},
                                 {0, 0, pixman_fixed_1}}};
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dw, dh);
        pixman_image_unref(src);
        pixman_image_unref(dst);

        int worst = 0;
        for (int y = 0; y < dh; ++y) {
            SpanRig rig(32, dw);
            rig.texW = tw;
            rig.texH = th;
            rig.tex.assign(reinterpret_cast<uint8_t*>(texels.data()),
                           reinterpret_cast<uint8_t*>(texels.data()) + texels.size() * 4);
            rig.ctx.sourceOrigin = rig.tex.data();
            rig.ctx.sourcePitch = tw * 4;
            rig.ctx.clamp = RKRect(0, 0, tw - 1, th - 1);
            rig.spans = {{0, dw, 1}};
            // Pixel centre (x + 0.5, y + 0.5) maps to pixman's texel-centre
            // position; ours addresses texels by their corner.
            const double cx = 0.5, cy = y + 0.5;
            float u = float(a * cx - b * cy + ox + 0.5 - 0.5), v = float(b * cx + a * cy + oy + 0.5 - 0.5);
            rig.Run(RKSpanBilinear_A0_32, u, v, float(a), float(b));
            for (int x = 0; x < dw; ++x)
                for (int sh = 0; sh < 24; sh += 8) {
                    int ours = int(rig.Dest(x) >> sh & 255), theirs = int(out[size_t(y) * dw + x] >> sh & 255);
                    worst = std::max(worst, std::abs(ours - theirs));
                }
        }
        // Truncated 8-bit weights and per-term truncation against pixman's
        // 7-bit rounded weights: a few levels at most on this texture.
        EXPECT_LE(worst, 4) << "angle " << angle;
        RecordProperty(angle == 0.0 ? "worst_scaled" : "worst_rotated", worst);
    }
}

} // namespace
