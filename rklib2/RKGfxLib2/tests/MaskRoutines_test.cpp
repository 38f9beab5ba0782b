#include <gtest/gtest.h>

#include <random>

#include "GfxTestBuffers.h"
#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKGfxLib2/RKGfxAlphaBlits.h"
#include "rklib2/RKGfxLib2/RKGfxArgb.h"
#include "rklib2/RKGfxLib2/RKGfxMask.h"

TEST(ArgbRoutines, CompositeOverEveryDepth)
{
    struct Case {
        int depth;
        uint32_t src, dst, want;
    } cases[] = {
        {32, 0x80FFFFFF, 0x00000000, 0x007F7F7F}, {32, 0x80FFFFFF, 0xAA000000, 0xAA7F7F7F},
        {15, 0x80FFFFFF, 0x0000, 0x3DEF},         {15, 0xFFFF0000, 0x1234, 0x7C00},
        {16, 0xFFFF0000, 0x1234, 0xF800},         {24, 0xFF112233, 0x445566, 0x112233},
        {32, 0xFF112233, 0x99445566, 0x00112233}, {16, 0x00FFFFFF, 0x1234, 0x1234},
    };
    for (const Case& c : cases) {
        TestBuffer s(32, RKRect(0, 0, 1, 1)), d(c.depth, RKRect(0, 0, 1, 1));
        s.SetPixelValue(0, 0, c.src);
        d.SetPixelValue(0, 0, c.dst);
        CompositeArgbOverPlain(&s.buffer, &d.buffer, RKRect(0, 0, 1, 1), RKRect(0, 0, 1, 1));
        EXPECT_EQ(d.Pixel(0, 0), c.want) << c.depth << " " << std::hex << c.src;
    }
}

TEST(ArgbRoutines, VectorFormGivesThePlainPixels)
{
    std::mt19937 rng(31);
    for (int depth : {15, 16, 24, 32}) {
        for (int iter = 0; iter < 150; ++iter) {
            int w = 1 + int(rng() % 45), h = 1 + int(rng() % 3);
            TestBuffer s(32, RKRect(7, 7, 7 + w + 2, 7 + h), rng() % 2, int(rng() % 4), 4, true);
            TestBuffer d(depth, RKRect(-5, 0, -5 + w + 3, h + 1), rng() % 2, int(rng() % 4), 4, true);
            s.Randomise(rng);
            // Alphas with runs of 0 and 255 among the rest.
            for (int y = 7; y < 7 + h; ++y)
                for (int x = 7; x < 7 + w + 2; ++x) {
                    uint32_t k = rng() % 4;
                    s.At(x, y)[3] = k == 0 ? 0 : k == 1 ? 255 : uint8_t(rng());
                }
            d.Randomise(rng);
            TestBuffer e = d;
            RKRect S(8, 7, 8 + w, 7 + h), D(-4, 1, -4 + w, 1 + h);
            CompositeArgbOverPlain(&s.buffer, &e.buffer, S, D);
            CompositeArgbOverSse2(&s.buffer, &d.buffer, S, D);
            ASSERT_EQ(d.memory, e.memory) << depth << " iteration " << iter;
        }
    }
}

TEST(ArgbRoutines, AlphaBytesAndRamps)
{
    TestBuffer b(32, RKRect(0, 0, 256, 256));
    SetAlphaByte32(&b.buffer, RKRect(0, 0, 256, 256), 0x1234);
    EXPECT_EQ(b.At(100, 100)[3], 0x34);
    EXPECT_EQ(b.At(100, 100)[0], 0);
    RampAlphaByte32(&b.buffer, RKRect(0, 0, 256, 256));
    EXPECT_EQ(b.At(0, 0)[3], 255);
    EXPECT_EQ(b.At(255, 0)[3], 128);
    EXPECT_EQ(b.At(0, 255)[3], 128);
    EXPECT_EQ(b.At(255, 255)[3], 1);
    TestBuffer p(8, RKRect(0, 0, 4, 2));
    std::fill(p.memory.begin(), p.memory.end(), 0x0F);
    RampAlphaPlane(&p.buffer, RKRect(0, 0, 4, 2), 0x100); // low byte 0: plain ramp
    EXPECT_EQ(p.At(0, 0)[0], 255);
    EXPECT_EQ(p.At(1, 1)[0], 255 - 32 - 64);
    std::fill(p.memory.begin(), p.memory.end(), 0x0F);
    RampAlphaPlane(&p.buffer, RKRect(0, 0, 4, 2), 1);
    EXPECT_EQ(p.At(1, 1)[0], (255 - 32 - 64) & 0x0F);
    TestBuffer plane(8, RKRect(0, 0, 256, 1));
    AlphaPlaneFromArgb32(&b.buffer, &plane.buffer, RKRect(0, 0, 256, 1));
    EXPECT_EQ(plane.At(255, 0)[0], 128);
}

TEST(MaskRoutines, UniformityAndOverlapTests)
{
    TestBuffer m(1, RKRect(0, 0, 100, 2)), z(8, RKRect(0, 0, 9, 3));
    EXPECT_FALSE(IsMaskUniform(&m.buffer, RKRect(0, 0, 100, 2), 128));
    EXPECT_TRUE(IsMaskUniform(&m.buffer, RKRect(0, 0, 100, 2), 0));
    EXPECT_TRUE(IsMaskUniform(&z.buffer, RKRect(0, 0, 9, 3), 0));
    EXPECT_TRUE(IsMaskUniform(&z.buffer, RKRect(0, 0, 0, 3), 77)); // empty rectangle
    m.buffer.SetPixel(97, 1, 1);
    EXPECT_FALSE(IsMaskUniform(&m.buffer, RKRect(0, 0, 100, 2), 0));
    EXPECT_TRUE(IsMaskUniform(&m.buffer, RKRect(0, 0, 97, 2), 0));
    for (int x = 3; x < 99; ++x)
        m.buffer.SetPixel(x, 0, 1);
    EXPECT_TRUE(IsMaskUniform(&m.buffer, RKRect(3, 0, 99, 1), 255));
    EXPECT_FALSE(IsMaskUniform(&m.buffer, RKRect(2, 0, 99, 1), 255));

    TestBuffer plane(8, RKRect(0, 0, 100, 1)), a(1, RKRect(0, 0, 100, 1)), b(1, RKRect(0, 0, 100, 1));
    plane.At(70, 0)[0] = 5;
    a.buffer.SetPixel(71, 0, 1);
    EXPECT_FALSE(MaskOverlapsBytesBits(&plane.buffer, &a.buffer, RKRect(0, 0, 100, 1)));
    a.buffer.SetPixel(70, 0, 1);
    EXPECT_TRUE(MaskOverlapsBytesBits(&plane.buffer, &a.buffer, RKRect(0, 0, 100, 1)));
    b.buffer.SetPixel(71, 0, 1);
    EXPECT_TRUE(MaskOverlapsBits(&a.buffer, &b.buffer, RKRect(0, 0, 100, 1)));
    EXPECT_FALSE(MaskOverlapsBits(&a.buffer, &b.buffer, RKRect(0, 0, 71, 1)));
}

TEST(MaskRoutines, ConversionsAndCombinations)
{
    auto plane = [](std::initializer_list<int> v) {
        TestBuffer t(8, RKRect(0, 0, int(v.size()), 1));
        int x = 0;
        for (int b : v)
            t.At(x++, 0)[0] = uint8_t(b);
        return t;
    };
    auto row = [](const TestBuffer& t) { return std::vector<int>(t.At(0, 0), t.At(0, 0) + t.buffer.rect.right); };
    const RKRect r(0, 0, 3, 1);

    TestBuffer s = plane({0, 200, 128}), d = plane({90, 0, 128});
    MaskCombineBytes(&s.buffer, &d.buffer, r, r);
    EXPECT_EQ(row(d), (std::vector<int>{90, 200, 64}));
    TestBuffer s2 = plane({255, 255, 100}), d2 = plane({255, 100, 100});
    MaskMultiplyBytes(&s2.buffer, &d2.buffer, r);
    EXPECT_EQ(row(d2), (std::vector<int>{255, 99, 39}));

    TestBuffer grey(24, RKRect(0, 0, 3, 1));
    for (int x = 0; x < 3; ++x)
        grey.At(x, 0)[0] = 100;
    TestBuffer m1 = plane({0, 200, 255});
    MaskMergeInverseGrey24(&grey.buffer, &m1.buffer, r);
    EXPECT_EQ(row(m1), (std::vector<int>{155, 177, 255}));
    TestBuffer m2 = plane({0, 200, 255});
    MaskMultiplyFromGrey24(&grey.buffer, &m2.buffer, r);
    EXPECT_EQ(row(m2), (std::vector<int>{100, 78, 255}));
    TestBuffer opaque = plane({255, 254, 255}), m3 = plane({9, 9, 0});
    MaskClearWhereOpaque(&opaque.buffer, &m3.buffer, r);
    EXPECT_EQ(row(m3), (std::vector<int>{0, 9, 0}));

    // Bits and bytes, with the two rectangles at different places.
    TestBuffer bits(1, RKRect(0, 0, 16, 1)), bytes(8, RKRect(0, 0, 20, 1));
    bits.buffer.SetPixel(1, 0, 1);
    bits.buffer.SetPixel(9, 0, 1);
    MaskBitsToBytes(&bits.buffer, &bytes.buffer, RKRect(1, 0, 10, 1), RKRect(5, 0, 14, 1));
    EXPECT_EQ(bytes.At(5, 0)[0], 255);
    EXPECT_EQ(bytes.At(13, 0)[0], 255);
    EXPECT_EQ(bytes.At(6, 0)[0], 0);
    TestBuffer back(1, RKRect(0, 0, 16, 1));
    MaskBytesToBits(&bytes.buffer, &back.buffer, RKRect(5, 0, 14, 1), RKRect(1, 0, 10, 1));
    EXPECT_EQ(back.memory, bits.memory);
    TestBuffer ored(1, RKRect(0, 0, 16, 1));
    ored.buffer.SetPixel(0, 0, 1);
    MaskOrBits(&bits.buffer, &ored.buffer, RKRect(0, 0, 16, 1), RKRect(0, 0, 16, 1));
    EXPECT_EQ(ored.At(0, 0)[0], 0xC0);
    TestBuffer anded = plane({50, 60, 70});
    TestBuffer three(1, RKRect(0, 0, 3, 1));
    three.buffer.SetPixel(1, 0, 1);
    MaskAndBitsIntoBytes(&three.buffer, &anded.buffer, r);
    EXPECT_EQ(row(anded), (std::vector<int>{0, 60, 0}));
}

TEST(MaskRoutines, AndBitsAtAnyAlignment)
{
    std::mt19937 rng(4);
    for (int iter = 0; iter < 40; ++iter) {
        int sl = int(rng() % 8), dl = int(rng() % 8);
        TestBuffer s(1, RKRect(sl, 0, sl + 80, 1)), d(1, RKRect(dl, 0, dl + 80, 1));
        s.Randomise(rng);
        d.Randomise(rng);
        TestBuffer before = d;
        RKRect r(std::max(sl, dl), 0, std::max(sl, dl) + 70, 1);
        MaskAndBits(&s.buffer, &d.buffer, r);
        for (int x = d.buffer.rect.left; x < d.buffer.rect.right; ++x) {
            bool inside = x >= r.left && x < r.right;
            uint32_t want = before.buffer.GetPixel(x, 0);
            if (inside && s.buffer.GetPixel(x, 0) == 0x01000000u)
                want = 0x01000000u;
            ASSERT_EQ(d.buffer.GetPixel(x, 0), want) << sl << " " << dl << " x " << x;
        }
    }
}

TEST(MaskRoutines, ScaledMasks)
{
    TestBuffer s(8, RKRect(0, 0, 2, 2)), d(8, RKRect(0, 0, 4, 4));
    s.At(0, 0)[0] = 255, s.At(1, 0)[0] = 128, s.At(0, 1)[0] = 64, s.At(1, 1)[0] = 0;
    std::fill(d.memory.begin(), d.memory.end(), 255);
    MaskScaleMultiplyBytes(&s.buffer, &d.buffer, RKRect(0, 0, 2, 2), RKRect(0, 0, 4, 4));
    EXPECT_EQ((std::vector<int>{d.At(0, 0)[0], d.At(1, 1)[0], d.At(2, 1)[0], d.At(0, 2)[0], d.At(3, 3)[0]}),
              (std::vector<int>{255, 255, 127, 63, 0}));

    // A source rectangle whose left is not the first bit of a byte reads its own pixels.
    TestBuffer bits(1, RKRect(0, 0, 16, 1)), out(1, RKRect(0, 0, 8, 1));
    bits.buffer.SetPixel(3, 0, 1);
    bits.buffer.SetPixel(5, 0, 1);
    MaskScaleBits(&bits.buffer, &out.buffer, RKRect(3, 0, 7, 1), RKRect(0, 0, 8, 1));
    EXPECT_EQ(out.At(0, 0)[0], 0xCC); // 1 0 1 0 doubled
    TestBuffer keep(1, RKRect(0, 0, 8, 1));
    std::fill(keep.memory.begin(), keep.memory.end(), 0xFF);
    MaskScaleAndBits(&bits.buffer, &keep.buffer, RKRect(3, 0, 7, 1), RKRect(0, 0, 8, 1));
    EXPECT_EQ(keep.At(0, 0)[0], 0xCC);
    // A wide rectangle does not overflow the 16.16 steps.
    TestBuffer wide(8, RKRect(0, 0, 40000, 1)), narrow(8, RKRect(0, 0, 2, 1));
    wide.At(39999, 0)[0] = 255;
    std::fill(narrow.memory.begin(), narrow.memory.end(), 255);
    MaskScaleMultiplyBytes(&wide.buffer, &narrow.buffer, RKRect(0, 0, 40000, 1), RKRect(0, 0, 2, 1));
    EXPECT_EQ(narrow.At(1, 0)[0], 0); // source column 20000
}

namespace {

struct AlphaRow {
    AlphaRow(int depth, int n, int misalign = 0)
        : src(depth, RKRect(0, 0, n, 1)), dst(depth, RKRect(0, 0, n, 1), false, misalign), sa(8, RKRect(0, 0, n, 1)),
          da(8, RKRect(0, 0, n, 1))
    {
        p.source = &src.buffer;
        p.destination = &dst.buffer;
        p.sourceAlpha = &sa.buffer;
        p.destinationAlpha = &da.buffer;
        p.sourceRect = p.placeRect = p.clipRect = RKRect(0, 0, n, 1);
    }
    TestBuffer src, dst, sa, da;
    RKGfxBlitParams p;
};

} // namespace

TEST(AlphaBlits, MergeWeights)
{
    for (auto [depth, red, want] : {std::tuple{16, 0xF800u, 20u << 11}, std::tuple{24, 0x1F0000u, 15u << 16}}) {
        AlphaRow r(depth, 1);
        r.src.SetPixelValue(0, 0, red);
        r.sa.At(0, 0)[0] = 1;
        r.da.At(0, 0)[0] = 1;
        (depth == 16 ? BlitAlphaMerge16 : BlitAlphaMerge24)(&r.p);
        EXPECT_EQ(r.dst.Pixel(0, 0), want) << depth;
        EXPECT_EQ(r.da.At(0, 0)[0], 2);
        r.sa.At(0, 0)[0] = 128;
        r.da.At(0, 0)[0] = 128;
        (depth == 16 ? BlitAlphaMerge16 : BlitAlphaMerge24)(&r.p);
        EXPECT_EQ(r.da.At(0, 0)[0], 192);
    }
    AlphaRow c(15, 2);
    c.src.SetPixelValue(0, 0, 0x7FFF);
    c.src.SetPixelValue(1, 0, 0x1234);
    c.sa.At(0, 0)[0] = 9;  // over alpha 0: copied
    c.sa.At(1, 0)[0] = 0;  // nothing
    c.dst.SetPixelValue(1, 0, 0x4321);
    BlitAlphaMerge15(&c.p);
    EXPECT_EQ(c.dst.Pixel(0, 0), 0x7FFFu);
    EXPECT_EQ(c.da.At(0, 0)[0], 9);
    EXPECT_EQ(c.dst.Pixel(1, 0), 0x4321u);
}

TEST(AlphaBlits, RunsPlainAndMmx)
{
    AlphaRow r(16, 3);
    for (int x = 0; x < 3; ++x) {
        r.src.SetPixelValue(x, 0, 0xF800);
        r.dst.SetPixelValue(x, 0, 0x0000);
    }
    r.sa.At(0, 0)[0] = 0, r.sa.At(1, 0)[0] = 255, r.sa.At(2, 0)[0] = 1;
    BlitAlphaRuns16(&r.p);
    EXPECT_EQ(r.dst.Pixel(0, 0), 0u);
    EXPECT_EQ(r.dst.Pixel(1, 0), 0xF800u);
    EXPECT_EQ(r.dst.Pixel(2, 0), 0u); // 31 * 2 / 256

    // The MMX form: singles like the plain form; aligned groups of four blend
    // with weight a + 1 (so alpha 0 inside a mixed group gets weight 1).
    std::mt19937 rng(12);
    for (int depth : {15, 16}) {
        for (int iter = 0; iter < 100; ++iter) {
            int n = 1 + int(rng() % 30), mis = 2 * int(rng() % 4);
            AlphaRow a(depth, n, mis), b(depth, n, mis);
            a.src.Randomise(rng);
            a.dst.Randomise(rng);
            a.sa.RandomiseAlpha(rng);
            b.src.memory = a.src.memory;
            b.dst.memory = a.dst.memory;
            b.sa.memory = a.sa.memory;
            (depth == 15 ? BlitAlphaRuns15Mmx : BlitAlphaRuns16Mmx)(&a.p);
            // Expected: walk the row as the MMX form does.
            const uint32_t m[3] = {0x1F, depth == 15 ? 0x3E0u : 0x7E0u, depth == 15 ? 0x7C00u : 0xF800u};
            auto blend = [&](uint32_t S, uint32_t D, uint32_t w) {
                uint32_t out = 0;
                for (uint32_t k : m)
                    out |= (((S & k) * w + (D & k) * (256 - w)) & (k << 8)) >> 8;
                return out;
            };
            int i = 0;
            while (i < n) {
                if ((reinterpret_cast<uintptr_t>(b.dst.At(i, 0)) & 7) == 0 && n - i > 4) {
                    for (; n - i >= 4; i += 4) {
                        uint32_t w4;
                        std::memcpy(&w4, b.sa.At(i, 0), 4);
                        for (int k = i; k < i + 4 && w4 != 0; ++k) {
                            if (w4 == 0xFFFFFFFFu)
                                b.dst.SetPixelValue(k, 0, b.src.Pixel(k, 0));
                            else
                                b.dst.SetPixelValue(k, 0, blend(b.src.Pixel(k, 0), b.dst.Pixel(k, 0), b.sa.At(k, 0)[0] + 1u));
                        }
                    }
                    continue;
                }
                uint32_t al = b.sa.At(i, 0)[0];
                if (al == 255)
                    b.dst.SetPixelValue(i, 0, b.src.Pixel(i, 0));
                else if (al != 0)
                    b.dst.SetPixelValue(i, 0, blend(b.src.Pixel(i, 0), b.dst.Pixel(i, 0), al + 1));
                ++i;
            }
            ASSERT_EQ(a.dst.memory, b.dst.memory) << depth << " iteration " << iter;
        }
    }
}

namespace {

// A palette of 8 greys and 8 reds with its inverse table and 15-bit colours.
struct Palette {
    Palette()
    {
        for (int i = 0; i < 256; ++i) {
            int v = (i % 8) * 36;
            entries[i] = i < 8 ? RKSysRGBQuad{uint8_t(v), uint8_t(v), uint8_t(v), 0} : RKSysRGBQuad{0, 0, uint8_t(v), 0};
            colours[i] = uint16_t((entries[i].rgbRed >> 3) | (entries[i].rgbGreen >> 3) << 5 | (entries[i].rgbBlue >> 3) << 10);
        }
        for (int c = 0; c < 32768; ++c) {
            int r = (c & 31) << 3, g = ((c >> 5) & 31) << 3, b = ((c >> 10) & 31) << 3;
            int best = 0, bestD = 1 << 30;
            for (int i = 0; i < 16; ++i) {
                int d = (r - entries[i].rgbRed) * (r - entries[i].rgbRed) +
                        (g - entries[i].rgbGreen) * (g - entries[i].rgbGreen) +
                        (b - entries[i].rgbBlue) * (b - entries[i].rgbBlue);
                if (d < bestD)
                    bestD = d, best = i;
            }
            inverse[c] = uint8_t(best);
        }
    }
    RKSysRGBQuad entries[256];
    uint16_t colours[256];
    uint8_t inverse[32768];
};

} // namespace

TEST(AlphaBlits, PaletteBlendAndDither)
{
    static Palette pal;
    AlphaRow r(8, 3);
    r.p.inverseTable = pal.inverse;
    r.p.paletteEntries = pal.entries;
    r.p.entryColours = pal.colours;
    r.src.At(0, 0)[0] = 7, r.src.At(1, 0)[0] = 7, r.src.At(2, 0)[0] = 7; // white-ish grey 252
    r.dst.At(0, 0)[0] = 0, r.dst.At(1, 0)[0] = 0, r.dst.At(2, 0)[0] = 3;
    r.sa.At(0, 0)[0] = 255, r.sa.At(1, 0)[0] = 128, r.sa.At(2, 0)[0] = 0;
    BlitAlphaPalette8(&r.p);
    EXPECT_EQ(r.dst.At(0, 0)[0], 7);
    EXPECT_EQ(r.dst.At(1, 0)[0], 3); // half of 252 over black: 126, nearest grey 108
    EXPECT_EQ(r.dst.At(2, 0)[0], 3);

    // Dither: an alpha-0 pixel between opaque ones is left, and the next
    // pixel starts without carried error.
    TestBuffer src(24, RKRect(0, 0, 4, 1)), sa(8, RKRect(0, 0, 4, 1)), dst(8, RKRect(0, 0, 4, 1));
    for (int x = 0; x < 4; ++x) {
        src.SetPixelValue(x, 0, 0x505050); // grey 80: between 72 and 108
        sa.At(x, 0)[0] = x == 1 ? 0 : 255;
    }
    std::fill(dst.memory.begin(), dst.memory.end(), 99);
    RKGfxBlitParams p;
    p.source = &src.buffer;
    p.destination = &dst.buffer;
    p.sourceAlpha = &sa.buffer;
    p.sourceRect = p.placeRect = p.clipRect = RKRect(0, 0, 4, 1);
    p.inverseTable = pal.inverse;
    p.paletteEntries = pal.entries;
    p.entryColours = pal.colours;
    BlitAlphaDither24To8(&p);
    EXPECT_EQ(dst.At(0, 0)[0], 2); // 80 -> 72, error +4
    EXPECT_EQ(dst.At(1, 0)[0], 99);
    EXPECT_EQ(dst.At(2, 0)[0], 2); // no carried error after the transparent pixel
    EXPECT_EQ(dst.At(3, 0)[0], 2); // 84 -> 72
    // A clip that starts right of the placement quantises the hidden columns only.
    std::fill(dst.memory.begin(), dst.memory.end(), 99);
    p.clipRect = RKRect(2, 0, 4, 1);
    BlitAlphaDither24To8(&p);
    EXPECT_EQ(dst.At(0, 0)[0], 99);
    EXPECT_EQ(dst.At(2, 0)[0], 2);
}

// A composite within one buffer reads the source as it was before the call.
TEST(ArgbRoutines, OverlappingCompositeDoesNotSmear)
{
    std::mt19937 rng(8);
    for (auto composite : {CompositeArgbOver, CompositeArgbOverPlain, CompositeArgbOverSse2}) {
        for (auto [dx, dy] : {std::pair{3, 0}, std::pair{-5, 0}, std::pair{0, 1}, std::pair{2, -1}}) {
            TestBuffer buf(32, RKRect(0, 0, 40, 6), rng() % 2);
            buf.Randomise(rng);
            TestBuffer copy = buf, result = buf;
            RKRect S(6, 2, 34, 4), D(6 + dx, 2 + dy, 34 + dx, 4 + dy);
            composite(&copy.buffer, &result.buffer, S, D);
            composite(&buf.buffer, &buf.buffer, S, D);
            ASSERT_EQ(buf.memory, result.memory) << dx << "," << dy;
        }
    }
}
