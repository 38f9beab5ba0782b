// One-to-one texture span routines, opaque and translucent: worked values
// on every path, the walk along the texture row and the clip to the clamp
// rectangle; pixman's SRC copy as an oracle.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"
#include "rklib2/RKGfxLib2/tests/TextureSpanRig.h"

namespace {

const char* const kCopyPathNames[4] = {"Plain", "MMX", "3DNow", "SSE"};

RKGfxSpanRoutine CopyRoutine(int path, int kind, int depth) { return RKTextureSpans::Routine(path, RK_TEXTURE_COPY, kind, depth); }
RKGfxSpanRoutine CopyTranslucentRoutine(int path, int kind, int depth)
{
    return RKTextureSpans::Routine(path, RK_TEXTURE_COPY_TRANSLUCENT, kind, depth);
}

class CopySpanPath : public ::testing::TestWithParam<int> {};

// One pixel at x = 0: coverage 255 in a full span when full, else that
// coverage byte in a coverage span (255 then forms a run).
void DrawFirstPixel(SpanRig& rig, RKGfxSpanRoutine r, int c, bool full)
{
    rig.spans = {{0, 1, full ? 1 : 2}};
    rig.coverage[0] = uint8_t(c);
    rig.Run(r, 0.0f, 0.0f, 1.0f, 0.0f);
}

uint32_t GreyPixel(int depth, uint32_t v) { return depth == 15 ? v * 0x421u : v * 0x010101u; }

TEST_P(CopySpanPath, WalkAlongTheRow)
{
    const int path = GetParam();
    SpanRig rig(32);
    for (int y = 0; y < rig.texH; ++y)
        for (int x = 0; x < rig.texW; ++x)
            rig.SetTexel(x, y, uint32_t(x + 1 + 0x100 * y));
    rig.ctx.originX = 1;
    // Start texel from the coordinates once per span, then one texel per
    // pixel whatever the steps; -0.75 truncates to column 0, 2.99 to 2.
    rig.spans = {{1, 4, 1}, {6, 9, 2}};
    rig.coverage[6] = 255;
    rig.coverage[7] = 0;
    rig.coverage[8] = 255;
    rig.Run(CopyRoutine(path, 0, 32), -0.75f, 2.99f, 0.5f, 0.0f);
    EXPECT_EQ(rig.Dest(1), 0x201u);
    EXPECT_EQ(rig.Dest(2), 0x202u);
    EXPECT_EQ(rig.Dest(3), 0x203u);
    EXPECT_EQ(rig.Dest(6), 0x202u); // -0.75 + 2.5 = 1.75
    EXPECT_EQ(rig.Dest(7), 0u);
    EXPECT_EQ(rig.Dest(8), 0x204u);
}

TEST_P(CopySpanPath, ClippedToTheClampRectangle)
{
    const int path = GetParam();
    SpanRig rig(16);
    for (int x = 0; x < rig.texW; ++x)
        rig.SetTexel(x, 0, uint32_t(x + 1));
    rig.FillDest(0xEEEE);
    rig.ctx.clamp = RKRect(2, 0, 5, 0);
    rig.spans = {{0, 10, 1}};
    rig.Run(CopyRoutine(path, 0, 16), 0.0f, 0.0f, 1.0f, 0.0f);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(rig.Dest(x), (x >= 2 && x <= 5) ? uint32_t(x + 1) : 0xEEEEu) << x;
    // A row outside, a NaN or an infinite start reads nothing outside.
    for (float v : {1.0f, -1.0f}) {
        SpanRig r2(16);
        r2.ctx.clamp = RKRect(0, 0, 3, 0);
        r2.FillDest(0xEEEE);
        r2.spans = {{0, 8, 1}};
        r2.Run(CopyRoutine(path, 0, 16), 0.0f, v, 1.0f, 0.0f);
        EXPECT_EQ(r2.Dest(0), 0xEEEEu);
    }
    SpanRig r3(16);
    r3.ctx.clamp = RKRect(0, 0, 3, 0);
    r3.spans = {{0, 8, 1}};
    r3.FillDest(0xEEEE);
    r3.Run(CopyRoutine(path, 0, 16), std::numeric_limits<float>::infinity(), 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(r3.Dest(0), 0xEEEEu);
    r3.Run(CopyRoutine(path, 0, 16), std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(r3.Dest(0), 0u); // the lower bound
    EXPECT_EQ(r3.Dest(4), 0xEEEEu);
}

TEST_P(CopySpanPath, PlainTextureBlend)
{
    const int path = GetParam();
    SpanRig a(15);
    a.FillTexture(0);
    a.FillDest(0x7FFF);
    DrawFirstPixel(a, CopyRoutine(path, 0, 15), 1, false);
    EXPECT_EQ(a.Dest(0), GreyPixel(15, 30));
    SpanRig b(15);
    b.FillTexture(0xFFFF);
    DrawFirstPixel(b, CopyRoutine(path, 0, 15), 254, false);
    EXPECT_EQ(b.Dest(0), GreyPixel(15, 30)); // bit 15 clear after a blend
    SpanRig c(15);
    c.FillTexture(0xFFFF);
    DrawFirstPixel(c, CopyRoutine(path, 0, 15), 255, false);
    EXPECT_EQ(c.Dest(0), 0xFFFFu);
    SpanRig d(32);
    d.FillTexture(0x11FFFFFF);
    d.FillDest(0x22000000);
    DrawFirstPixel(d, CopyRoutine(path, 0, 32), 254, false);
    EXPECT_EQ(d.Dest(0), (path == 0 ? 0u : 0x22000000u) | 0xFDFDFD);
}

TEST_P(CopySpanPath, TextureAlphaWeights)
{
    const int path = GetParam();
    struct Case {
        int c;
        uint8_t a;
        bool full;
        uint32_t expect; // white over black, 24 bits
    } cases[] = {
        {1, 255, false, 0},          {254, 255, false, 0xFCFCFC}, {128, 128, false, 0x3F3F3F},
        {255, 255, false, 0xFFFFFF}, {0, 200, true, 0xC7C7C7},   {0, 0, true, 0},
    };
    for (const Case& k : cases) {
        SpanRig rig(24);
        rig.FillTexture(0xFFFFFF);
        std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), k.a);
        DrawFirstPixel(rig, CopyRoutine(path, 1, 24), k.c, k.full);
        EXPECT_EQ(rig.Dest(0), k.expect) << "c " << k.c << " a " << int(k.a);
    }
}

TEST_P(CopySpanPath, DestinationAlphaComposite)
{
    const int path = GetParam();
    const bool plain = path == 0;
    struct Case {
        int depth, c, a;
        uint32_t s, d, plainOut, laneOut;
        int newAlpha;
    } cases[] = {
        {24, 128, 128, GreyPixel(24, 200), GreyPixel(24, 40), GreyPixel(24, 146), GreyPixel(24, 144), 192},
        {24, 128, 128, 0xFFFFFF, 0, GreyPixel(24, 169), GreyPixel(24, 168), 192},
        {32, 128, 128, 0xFFFFFF, 0, GreyPixel(24, 169), GreyPixel(24, 168), 192},
        {15, 128, 128, 0x7FFF, 0, GreyPixel(15, 20), GreyPixel(15, 20), 192},
        {16, 128, 128, 0xFFFF, 0, 20u | 41u << 5 | 20u << 11, 20u | 41u << 5 | 20u << 11, 192},
        {24, 200, 254, GreyPixel(24, 200), GreyPixel(24, 40), GreyPixel(24, 164), GreyPixel(24, 164), 255},
        {24, 200, 254, 0xFFFFFF, 0, GreyPixel(24, 199), GreyPixel(24, 196), 255},
        {15, 200, 254, 0xFFFF, 0, GreyPixel(15, 24), GreyPixel(15, 24), 255},
        {24, 1, 254, GreyPixel(24, 200), GreyPixel(24, 40), 40u << 16 | 40u << 8 | 39u, GreyPixel(24, 40), 254},
        {15, 16, 16, 0x7FFF, 0, GreyPixel(15, 15), GreyPixel(15, 15), 31},
        {15, 1, 1, 0x7FFF, 0, GreyPixel(15, 15), GreyPixel(15, 15), 2},
        {16, 1, 1, 0xFFFF, 0, 15u | 31u << 5 | 15u << 11, 15u | 31u << 5 | 15u << 11, 2},
        {24, 128, 255, GreyPixel(24, 200), GreyPixel(24, 40), GreyPixel(24, 120), GreyPixel(24, 120), 255},
        {24, 128, 0, GreyPixel(24, 200), GreyPixel(24, 40), GreyPixel(24, 200), GreyPixel(24, 200), 128},
    };
    for (const Case& k : cases) {
        SpanRig rig(k.depth);
        rig.FillTexture(k.s);
        rig.FillDest(k.d);
        rig.destAlpha[0] = uint8_t(k.a);
        DrawFirstPixel(rig, CopyRoutine(path, 2, k.depth), k.c, false);
        EXPECT_EQ(rig.Dest(0), plain ? k.plainOut : k.laneOut) << "depth " << k.depth << " c " << k.c << " a " << k.a;
        EXPECT_EQ(rig.destAlpha[0], k.newAlpha) << "depth " << k.depth << " c " << k.c << " a " << k.a;
    }
    // Fourth byte: blend keeps it on the lane paths, over clears it, copies
    // over alpha 0 and full spans take the texel's.
    for (int a : {255, 128, 0}) {
        SpanRig rig(32);
        rig.FillTexture(0x11FFFFFF);
        rig.FillDest(0x22000000);
        rig.destAlpha[0] = uint8_t(a);
        DrawFirstPixel(rig, CopyRoutine(path, 2, 32), 128, false);
        uint32_t fourth = rig.Dest(0) >> 24;
        EXPECT_EQ(fourth, a == 255 ? (plain ? 0u : 0x22u) : a == 128 ? 0u : 0x11u) << a;
    }
    SpanRig full(32);
    full.FillTexture(0x11FFFFFF);
    full.destAlpha[0] = 77;
    DrawFirstPixel(full, CopyRoutine(path, 2, 32), 0, true);
    EXPECT_EQ(full.Dest(0), 0x11FFFFFFu);
    EXPECT_EQ(full.destAlpha[0], 255);
}

TEST_P(CopySpanPath, BothAlphaPlanes)
{
    const int path = GetParam();
    // A run of 255 over texture alphas 0, 0, 255 x5, 128.
    SpanRig rig(24);
    rig.FillTexture(0xFFFFFF);
    const uint8_t alphas[8] = {0, 0, 255, 255, 255, 255, 255, 128};
    std::copy(alphas, alphas + 8, rig.texAlpha.begin());
    std::fill(rig.destAlpha.begin(), rig.destAlpha.end(), 128);
    rig.spans = {{0, 8, 2}};
    std::fill(rig.coverage.begin(), rig.coverage.begin() + 8, 255);
    rig.Run(CopyRoutine(path, 3, 24), 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(rig.Dest(0), 0u);
    EXPECT_EQ(rig.destAlpha[1], 128);
    for (int x = 2; x < 7; ++x) {
        EXPECT_EQ(rig.Dest(x), 0xFFFFFFu);
        EXPECT_EQ(rig.destAlpha[x], 255);
    }
    EXPECT_EQ(rig.Dest(7), path == 0 ? GreyPixel(24, 169) : GreyPixel(24, 168));
    EXPECT_EQ(rig.destAlpha[7], 192);
    // Coverage 128 over texture alpha 255 onto alpha 0: copy, alpha 127.
    SpanRig zero(15);
    zero.FillTexture(0xFFFF);
    DrawFirstPixel(zero, CopyRoutine(path, 3, 15), 128, false);
    EXPECT_EQ(zero.Dest(0), 0xFFFFu);
    EXPECT_EQ(zero.destAlpha[0], 127);
    SpanRig one(15);
    one.FillTexture(0xFFFF);
    one.destAlpha[0] = 9;
    DrawFirstPixel(one, CopyRoutine(path, 3, 15), 1, false); // s 0
    EXPECT_EQ(one.Dest(0), 0u);
    EXPECT_EQ(one.destAlpha[0], 9);
}

TEST_P(CopySpanPath, TranslucentPlain)
{
    const int path = GetParam();
    struct Case {
        int depth, t, c;
        bool full;
        uint32_t s, d, expect;
    } cases[] = {
        {24, 128, 0, true, GreyPixel(24, 200), GreyPixel(24, 100), GreyPixel(24, 149)},
        {24, 128, 0, true, GreyPixel(24, 100), GreyPixel(24, 200), GreyPixel(24, 150)},
        {15, 128, 0, true, 0x7FFF, 0, GreyPixel(15, 15)},
        {15, 128, 0, true, 0, 0x7FFF, GreyPixel(15, 15)},
        {24, 64, 128, false, 0xFFFFFF, 0, GreyPixel(24, 94)}, // weight 95
        {24, 255, 0, true, 0xFFFFFF, 0x123456, 0x123456},
        {15, 255, 255, false, 0x7FFF, 0x8123, 0x0123}, // run of 255 at weight 0 clears bit 15
        {15, 255, 128, false, 0x7FFF, 0x8123, 0x8123},
        {15, 0, 255, false, 0xFFFF, 0, 0xFFFF},
        {24, 0, 1, false, 0xFFFFFF, 0, 0},
    };
    for (const Case& k : cases) {
        SpanRig rig(k.depth);
        rig.FillTexture(k.s);
        rig.FillDest(k.d);
        rig.ctx.transparency = uint8_t(k.t);
        DrawFirstPixel(rig, CopyTranslucentRoutine(path, 0, k.depth), k.c, k.full);
        EXPECT_EQ(rig.Dest(0), k.expect) << "depth " << k.depth << " T " << k.t << " c " << k.c;
    }
}

TEST_P(CopySpanPath, TranslucentTextureAlpha)
{
    const int path = GetParam();
    struct Case {
        int t, c;
        uint8_t a;
        bool full;
        int k; // weight, read off a white-over-black 24-bit blend
    } cases[] = {
        {1, 0, 255, true, 253}, {1, 255, 255, false, 254}, {128, 0, 255, true, 126}, {128, 255, 255, false, 127},
        {128, 255, 100, false, 49}, {0, 128, 255, false, 126}, {0, 254, 255, false, 252}, {0, 255, 255, false, 255},
    };
    for (const Case& k : cases) {
        SpanRig rig(24);
        rig.FillTexture(0xFFFFFF);
        std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), k.a);
        rig.ctx.transparency = uint8_t(k.t);
        DrawFirstPixel(rig, CopyTranslucentRoutine(path, 1, 24), k.c, k.full);
        uint32_t v = k.k == 255 ? 255u : (255u * uint32_t(k.k)) >> 8;
        EXPECT_EQ(rig.Dest(0), GreyPixel(24, v)) << "T " << k.t << " c " << k.c << " a " << int(k.a);
    }
    // Translucency 255: full spans write nothing, runs rewrite (bit 15 cleared).
    SpanRig rig(15);
    rig.FillTexture(0x7FFF);
    rig.FillDest(0x8123);
    rig.ctx.transparency = 255;
    rig.spans = {{0, 1, 1}, {1, 2, 2}};
    rig.coverage[1] = 255;
    rig.Run(CopyTranslucentRoutine(path, 1, 15), 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(rig.Dest(0), 0x8123u);
    EXPECT_EQ(rig.Dest(1), 0x0123u);
}

TEST_P(CopySpanPath, TranslucentDestinationAlpha)
{
    const int path = GetParam();
    const bool plain = path == 0;
    // Translucency 255: a run of 255 composites with s 0.
    SpanRig rig(24);
    rig.FillTexture(0xFFFFFF);
    rig.FillDest(GreyPixel(24, 200));
    rig.ctx.transparency = 255;
    rig.destAlpha[0] = 128;
    rig.destAlpha[1] = 0;
    rig.destAlpha[2] = 50;
    rig.spans = {{0, 2, 2}, {2, 3, 1}};
    rig.coverage[0] = rig.coverage[1] = 255;
    rig.Run(CopyTranslucentRoutine(path, 2, 24), 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(rig.Dest(0), plain ? GreyPixel(24, 199) : GreyPixel(24, 196));
    EXPECT_EQ(rig.destAlpha[0], 128);
    EXPECT_EQ(rig.Dest(1), 0xFFFFFFu);
    EXPECT_EQ(rig.destAlpha[1], 0);
    EXPECT_EQ(rig.Dest(2), GreyPixel(24, 200)); // full span at weight 0: untouched
    EXPECT_EQ(rig.destAlpha[2], 50);
    // Translucency 0: coverage 254 composites with s 253; weight 128 over 40
    // under alpha 128 gives 146 / 144 and alpha 192.
    SpanRig over(24);
    over.FillTexture(GreyPixel(24, 200));
    over.FillDest(GreyPixel(24, 40));
    over.destAlpha[0] = 128;
    over.ctx.transparency = 127;
    DrawFirstPixel(over, CopyTranslucentRoutine(path, 2, 24), 0, true);
    EXPECT_EQ(over.Dest(0), plain ? GreyPixel(24, 146) : GreyPixel(24, 144));
    EXPECT_EQ(over.destAlpha[0], 192);
    SpanRig zero(24);
    zero.FillTexture(GreyPixel(24, 200));
    zero.ctx.transparency = 0;
    DrawFirstPixel(zero, CopyTranslucentRoutine(path, 2, 24), 254, false);
    EXPECT_EQ(zero.Dest(0), GreyPixel(24, 200));
    EXPECT_EQ(zero.destAlpha[0], 253);
}

TEST_P(CopySpanPath, TranslucentBothAlphaPlanes)
{
    const int path = GetParam();
    const bool plain = path == 0;
    struct Case {
        int depth, t, c; // c 0: a full span
        uint8_t ta, a;
        uint32_t s, d, plainOut, laneOut;
        int newAlpha;
    } cases[] = {
        {32, 0, 0, 128, 128, 0xFF0000, 0xFF, 169u << 16 | 83u, 168u << 16 | 80u, 192},
        {32, 0, 0, 100, 255, 0x12FF8040, 0xAB204080, 119u << 16 | 89u << 8 | 103u,
         0xAB000000u | 119u << 16 | 89u << 8 | 103u, 255},
        {16, 0, 0, 200, 254, 31u << 11, 63u << 5, 24u << 11 | 13u << 5, 24u << 11 | 13u << 5, 255},
        {24, 0, 0, 1, 1, 0, 0xFFFFFF, 126u << 16 | 126u << 8, 0, 2},
        {24, 0, 0, 128, 128, 0xFFFFFF, 0xFFFFFF, 254u << 16 | 254u << 8 | 253u, 0xFCFCFC, 192},
        {15, 0, 0, 255, 77, 0xFFFF, 0, 0xFFFF, 0xFFFF, 255},
        // Translucency 255: full spans untouched, runs of 255 composite with 0.
        {24, 255, 0, 255, 100, 0xFFFFFF, 0x102030, 0x102030, 0x102030, 100},
        {24, 255, 255, 255, 0, 0xFFFFFF, 0x102030, 0xFFFFFF, 0xFFFFFF, 0},
        {24, 200, 255, 4, 0, 0x445566, 0, 0x445566, 0x445566, 0},
        {24, 200, 0, 4, 0, 0x445566, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SpanRig rig(k.depth);
        rig.FillTexture(k.s);
        rig.FillDest(k.d);
        std::fill(rig.texAlpha.begin(), rig.texAlpha.end(), k.ta);
        rig.destAlpha[0] = k.a;
        rig.ctx.transparency = uint8_t(k.t);
        DrawFirstPixel(rig, CopyTranslucentRoutine(path, 3, k.depth), k.c ? k.c : 255, k.c == 0);
        EXPECT_EQ(rig.Dest(0), plain ? k.plainOut : k.laneOut)
            << "depth " << k.depth << " T " << k.t << " c " << k.c << " ta " << int(k.ta) << " A " << int(k.a);
        EXPECT_EQ(rig.destAlpha[0], k.newAlpha) << "depth " << k.depth << " T " << k.t << " c " << k.c;
    }
    EXPECT_EQ(RKGfxTexSpanCopyTranslucentAlpha24, CopyTranslucentRoutine(0, 3, 24));
    EXPECT_EQ(RKGfxTexSpanCopyTranslucentAlpha32MMX, CopyTranslucentRoutine(1, 4, 32));
}

INSTANTIATE_TEST_SUITE_P(Paths, CopySpanPath, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return kCopyPathNames[info.param]; });

// pixman's SRC copy equals a full-coverage copy on the colour channels.
TEST(CopySpanPixman, SourceCopyMatches)
{
    std::srand(11);
    const int w = 37;
    for (auto [depth, format] : {std::pair{15, PIXMAN_x1r5g5b5}, std::pair{16, PIXMAN_r5g6b5},
                                 std::pair{24, PIXMAN_r8g8b8}, std::pair{32, PIXMAN_x8r8g8b8}}) {
        SpanRig rig(depth, 64);
        rig.texW = w;
        rig.texH = 1;
        int pitch = (w * rig.bpp + 3) & ~3;
        rig.tex.assign(size_t(pitch), 0);
        for (auto& b : rig.tex)
            b = uint8_t(std::rand());
        rig.ctx.sourceOrigin = rig.tex.data();
        rig.ctx.sourcePitch = pitch;
        rig.ctx.clamp = RKRect(0, 0, w - 1, 0);
        std::vector<uint8_t> out(size_t((64 * rig.bpp + 3) & ~3), 0);
        pixman_image_t* src = pixman_image_create_bits(format, w, 1, reinterpret_cast<uint32_t*>(rig.tex.data()), pitch);
        pixman_image_t* dst =
            pixman_image_create_bits(format, 64, 1, reinterpret_cast<uint32_t*>(out.data()), int(out.size()));
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 3, 0, w, 1);
        pixman_image_unref(src);
        pixman_image_unref(dst);
        for (int path = 0; path < 4; ++path) {
            SpanRig r = rig;
            r.ctx.destRow = r.dest.data();
            r.ctx.sourceOrigin = r.tex.data();
            r.spans = {{3, 3 + w, 1}};
            r.Run(CopyRoutine(path, 0, depth), -3.0f, 0.0f, 1.0f, 0.0f);
            const uint32_t colour = depth == 15 ? 0x7FFF : depth == 16 ? 0xFFFF : 0xFFFFFF;
            for (int x = 3; x < 3 + w; ++x) {
                uint32_t p = 0;
                std::memcpy(&p, &out[size_t(x) * r.bpp], size_t(r.bpp));
                EXPECT_EQ(r.Dest(x) & colour, p & colour) << "depth " << depth << " x " << x;
            }
        }
    }
}

} // namespace

// A plain copy through coverage takes runs of full coverage whole and skips
// empty ones; it writes what the nearest walk writes pixel by pixel for the
// same one-to-one mapping, on every path and depth.
TEST(CopySpanRuns, CoverageRunsEqualThePixelByPixelWalk)
{
    std::srand(11);
    for (int depth : {15, 16, 24, 32})
        for (int path = 0; path < 4; ++path)
            for (int trial = 0; trial < 30; ++trial) {
                SpanRig base(depth);
                for (auto& b : base.tex)
                    b = uint8_t(std::rand());
                for (auto& b : base.dest)
                    b = uint8_t(std::rand());
                // Runs of zeros, of 255 and of partial values.
                for (size_t i = 0; i < base.coverage.size();) {
                    const int kind = std::rand() % 3, n = 1 + std::rand() % 9;
                    for (int k = 0; k < n && i < base.coverage.size(); ++k, ++i)
                        base.coverage[i] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(1 + std::rand() % 254);
                }
                // Inside the 16-texel row (the copy leaves pixels past it alone,
                // the nearest walk clamps): texels u + x0 to u + x1 - 1 <= 14.
                const int x0 = std::rand() % 4, x1 = x0 + 1 + std::rand() % (11 - x0);
                base.spans = {{x0, x1, 2}};
                const float u = float(std::rand() % 3);
                std::vector<uint8_t> got[2];
                for (int walk = 0; walk < 2; ++walk) {
                    SpanRig rig = base;
                    rig.ctx.destRow = rig.dest.data();
                    rig.ctx.sourceOrigin = rig.tex.data();
                    rig.ctx.sourceAlphaOrigin = rig.texAlpha.data();
                    rig.ctx.destAlphaRow = rig.destAlpha.data();
                    rig.Run(walk ? RKTextureSpans::Routine(path, RK_TEXTURE_NEAREST, 0, depth) : CopyRoutine(path, 0, depth),
                            u, 1.0f, 1.0f, 0.0f);
                    got[walk] = rig.dest;
                }
                EXPECT_EQ(got[0], got[1]) << "depth " << depth << " path " << path << " trial " << trial;
            }
}
