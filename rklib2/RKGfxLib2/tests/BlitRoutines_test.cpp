#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <string>
#include <vector>

#include "BlendModel.h"
#include "GfxTestBuffers.h"
#include "rklib2/RKGfxLib2/RKGfxBlitRoutines.h"
#include "rklib2/RKGfxLib2/RKGfxBlitTable.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

struct RoutineCase {
    const char* name;
    RKGfxBlitRoutine routine;
    model::Family family;
    model::Set set;
    int depth;
};

bool HasSourcePlane(model::Family f) { return f != model::kFade && f != model::kFadeOnAlpha; }
bool HasDestinationPlane(model::Family f)
{
    return f == model::kAlphaOnAlpha || f == model::kAlphaFadeOnAlpha || f == model::kFadeOnAlpha;
}
bool Fades(model::Family f) { return f == model::kFade || f == model::kAlphaFade || f == model::kAlphaFadeOnAlpha || f == model::kFadeOnAlpha; }

#define RK_CASES(fam, mf, suffix, set)                                                                                 \
    {#fam "15" #suffix, fam##15##suffix, model::mf, model::set, 15},                                                   \
        {#fam "16" #suffix, fam##16##suffix, model::mf, model::set, 16},                                               \
        {#fam "24" #suffix, fam##24##suffix, model::mf, model::set, 24},                                               \
        {#fam "32" #suffix, fam##32##suffix, model::mf, model::set, 32}

const RoutineCase kCases[] = {
    RK_CASES(BlitAlpha, kAlpha, , kPlain),
    RK_CASES(BlitFade, kFade, , kPlain),
    RK_CASES(BlitAlphaFade, kAlphaFade, , kPlain),
    RK_CASES(BlitAlphaOnAlpha, kAlphaOnAlpha, , kPlain),
    RK_CASES(BlitAlphaFadeOnAlpha, kAlphaFadeOnAlpha, , kPlain),
    RK_CASES(BlitFadeOnAlpha, kFadeOnAlpha, , kPlain),
    RK_CASES(BlitAlpha, kAlpha, Mmx, kMmx),
    RK_CASES(BlitFade, kFade, Mmx, kMmx),
    RK_CASES(BlitAlphaFade, kAlphaFade, Mmx, kMmx),
    RK_CASES(BlitAlphaOnAlpha, kAlphaOnAlpha, Mmx, kMmx),
    RK_CASES(BlitAlphaFadeOnAlpha, kAlphaFadeOnAlpha, Mmx, kMmx),
    {"BlitAlpha32Sse2", BlitAlpha32Sse2, model::kAlpha, model::kSse2, 32},
};

// One randomly shaped blit: buffers with their own origins, pitches, row
// orders and misaligned starts, a clip inside the destination and a source
// rectangle inside the source.
struct Scene {
    Scene(std::mt19937& rng, int depth, model::Family f, int maxWidth = 41)
        : w(1 + int(rng() % maxWidth)), h(1 + int(rng() % 4)),
          src(depth, Origin(rng, w + 3, h + 2), rng() % 2, int(rng() % 4), 4, rng() % 2),
          dst(depth, Origin(rng, w + 5, h + 1), rng() % 2, int(rng() % 8), 4, rng() % 2),
          srcA(8, src.buffer.rect, rng() % 2, int(rng() % 4), 4, rng() % 2),
          dstA(8, dst.buffer.rect, rng() % 2, int(rng() % 4), 4, rng() % 2)
    {
        src.Randomise(rng);
        dst.Randomise(rng);
        srcA.RandomiseAlpha(rng);
        dstA.RandomiseAlpha(rng);
        const RKRect& dr = dst.buffer.rect;
        const RKRect& sr = src.buffer.rect;
        int cx = dr.left + int(rng() % 5), cy = dr.top + int(rng() % 2);
        p.clipRect = RKRect(cx, cy, cx + w, cy + h);
        int sx = sr.left + int(rng() % 4), sy = sr.top + int(rng() % 3);
        // placeRect maps sourceRect's corner; any placement with the same offset will do.
        int px = cx - int(rng() % 7), py = cy - int(rng() % 3);
        p.placeRect = RKRect(px, py, px + w, py + h);
        p.sourceRect = RKRect(px + (sx - cx), py + (sy - cy), px + (sx - cx) + w, py + (sy - cy) + h);
        p.source = &src.buffer;
        p.destination = &dst.buffer;
        p.sourceAlpha = HasSourcePlane(f) ? &srcA.buffer : nullptr;
        p.destinationAlpha = HasDestinationPlane(f) ? &dstA.buffer : nullptr;
        p.transparency = Fades(f) ? int32_t(1 + rng() % 255) : 0;
        if (Fades(f) && rng() % 8 == 0)
            p.transparency = 255;
    }
    static RKRect Origin(std::mt19937& rng, int w, int h)
    {
        int x = int(rng() % 200) - 100, y = int(rng() % 200) - 100;
        return RKRect(x, y, x + w, y + h);
    }
    // Points the record at another scene's buffers of the same shape.
    RKGfxBlitParams For(Scene& other) const
    {
        RKGfxBlitParams q = p;
        q.source = &other.src.buffer;
        q.destination = &other.dst.buffer;
        q.sourceAlpha = p.sourceAlpha ? &other.srcA.buffer : nullptr;
        q.destinationAlpha = p.destinationAlpha ? &other.dstA.buffer : nullptr;
        return q;
    }
    int w, h;
    TestBuffer src, dst, srcA, dstA;
    RKGfxBlitParams p;
};

} // namespace

// Every routine of every set gives exactly the pixels (and alphas) its
// rules give, and touches nothing outside the clip rectangle.
TEST(BlitRoutines, EveryRoutineMatchesItsRules)
{
    for (const RoutineCase& c : kCases) {
        std::mt19937 rng(1000 + c.depth);
        for (int iter = 0; iter < 300; ++iter) {
            Scene s(rng, c.depth, c.family);
            Scene expected = s;
            RKGfxBlitParams q = s.For(expected);
            model::Run(c.family, c.set, c.depth, q);
            c.routine(&s.p);
            ASSERT_EQ(s.dst.memory, expected.dst.memory) << c.name << " iteration " << iter;
            ASSERT_EQ(s.dstA.memory, expected.dstA.memory) << c.name << " iteration " << iter;
            ASSERT_EQ(s.src.memory, expected.src.memory) << c.name;
        }
    }
}

// The processor-specific forms stay within a rounding step of the plain
// form: their roundings differ, their composites do not.
TEST(BlitRoutines, VariantsStayCloseToPlain)
{
    for (const RoutineCase& c : kCases) {
        if (c.set == model::kPlain)
            continue;
        const RoutineCase* plain = nullptr;
        for (const RoutineCase& k : kCases)
            if (k.set == model::kPlain && k.family == c.family && k.depth == c.depth)
                plain = &k;
        ASSERT_NE(plain, nullptr);
        bool over = c.family == model::kAlphaOnAlpha || c.family == model::kAlphaFadeOnAlpha;
        std::mt19937 rng(77 + c.depth);
        for (int iter = 0; iter < 200; ++iter) {
            Scene s(rng, c.depth, c.family);
            Scene t = s;
            RKGfxBlitParams q = s.For(t);
            c.routine(&s.p);
            plain->routine(&q);
            for (int y = s.p.clipRect.top; y < s.p.clipRect.bottom; ++y)
                for (int x = s.p.clipRect.left; x < s.p.clipRect.right; ++x) {
                    uint32_t a = s.dst.Pixel(x, y), b = t.dst.Pixel(x, y);
                    for (int k = 0; k < 3; ++k) {
                        int da = int(model::Ch(a, c.depth, k)), db = int(model::Ch(b, c.depth, k));
                        // Over steps divide by the new alpha A', so their roundings
                        // grow as 256 / A' (MMX: the floor of C times r / 256;
                        // plain: the destination term floored at the channel's
                        // own precision, and new alphas one apart).
                        int tol = 1;
                        if (over) {
                            int A = std::max(1, int(std::min(s.dstA.At(x, y)[0], t.dstA.At(x, y)[0])));
                            tol = 4 + (c.depth >= 24 ? 1024 : 300) / A;
                        }
                        ASSERT_LE(std::abs(da - db), tol) << c.name << " at " << x << "," << y << " channel " << k;
                    }
                    if (over) {
                        ASSERT_LE(std::abs(int(s.dstA.At(x, y)[0]) - int(t.dstA.At(x, y)[0])), 1) << c.name;
                        if (c.family == model::kAlphaOnAlpha && s.srcA.At(x + s.p.sourceRect.left - s.p.placeRect.left,
                                      y + s.p.sourceRect.top - s.p.placeRect.top)[0] != 0) {
                            ASSERT_NE(s.dstA.At(x, y)[0], 0) << c.name;
                        }
                    }
                }
        }
    }
}

TEST(BlitRoutines, EmptyClipWritesNothing)
{
    std::mt19937 rng(5);
    for (const RoutineCase& c : kCases) {
        Scene s(rng, c.depth, c.family);
        Scene t = s;
        s.p.clipRect = RKRect(s.p.clipRect.left, s.p.clipRect.top, s.p.clipRect.left, s.p.clipRect.bottom);
        c.routine(&s.p);
        s.p.clipRect = RKRect(5, 5, 2, 9);
        c.routine(&s.p);
        EXPECT_EQ(s.dst.memory, t.dst.memory) << c.name;
        EXPECT_EQ(s.dstA.memory, t.dstA.memory) << c.name;
    }
}

namespace {

// A one-row blit of n pixels at an 8-byte aligned destination start.
struct RowBlit {
    RowBlit(int depth, int n, int misalign = 0)
        : src(depth, RKRect(0, 0, n, 1)), dst(depth, RKRect(0, 0, n, 1), false, misalign),
          srcA(8, RKRect(0, 0, n, 1)), dstA(8, RKRect(0, 0, n, 1))
    {
        p.source = &src.buffer;
        p.destination = &dst.buffer;
        p.sourceAlpha = &srcA.buffer;
        p.sourceRect = p.placeRect = p.clipRect = RKRect(0, 0, n, 1);
    }
    void Fill(uint32_t s, uint32_t d, uint8_t a, uint8_t A = 0)
    {
        for (int x = 0; x < p.clipRect.right; ++x) {
            src.SetPixelValue(x, 0, s);
            dst.SetPixelValue(x, 0, d);
            srcA.At(x, 0)[0] = a;
            dstA.At(x, 0)[0] = A;
        }
    }
    TestBuffer src, dst, srcA, dstA;
    RKGfxBlitParams p;
};

} // namespace

TEST(BlitRoutines, OpaqueAndTransparentPlanes)
{
    for (int depth : {15, 16, 24, 32}) {
        for (RKGfxBlitRoutine r : {RKGfxBlitTable::SelectBlitRoutine(depth, true, false, 255, false, 0),
                                   RKGfxBlitTable::SelectBlitRoutine(depth, true, false, 255, false, RK_CPU_MMX),
                                   RKGfxBlitTable::SelectBlitRoutine(depth, true, false, 255, false, 0x1F)}) {
            RowBlit b(depth, 19);
            b.Fill(0xAB123456u, 0x00FEDCBAu, 255);
            r(&b.p);
            EXPECT_EQ(b.dst.memory, [&] {
                TestBuffer t = b.dst;
                for (int x = 0; x < 19; ++x)
                    t.SetPixelValue(x, 0, 0xAB123456u);
                return t.memory;
            }()) << depth;
            RowBlit z(depth, 19);
            z.Fill(0xAB123456u, 0x00FEDCBAu, 0);
            r(&z.p);
            for (int x = 0; x < 19; ++x)
                EXPECT_EQ(z.dst.Pixel(x, 0) & 0xFFFFFF & (depth == 15 ? 0x7FFF : 0xFFFFFF),
                          0x00FEDCBAu & (depth == 15 ? 0x7FFF : depth == 16 ? 0xFFFF : 0xFFFFFF));
        }
    }
}

TEST(BlitRoutines, WorkedExamples)
{
    // Alpha on alpha over a transparent destination: 255 copies with alpha
    // 255, 128 gives alpha 128 and exactly the source colour (N = 128 s, r = 512).
    RowBlit on(32, 2);
    on.p.destinationAlpha = &on.dstA.buffer;
    on.Fill(0x00C08040u, 0x00102030u, 128, 0);
    on.srcA.At(1, 0)[0] = 255;
    BlitAlphaOnAlpha32(&on.p);
    EXPECT_EQ(on.dst.Pixel(0, 0), 0x00C08040u);
    EXPECT_EQ(on.dstA.At(0, 0)[0], 128);
    EXPECT_EQ(on.dstA.At(1, 0)[0], 255);

    // Source alpha 0 changes neither the pixel nor its alpha.
    RowBlit none(16, 3);
    none.p.destinationAlpha = &none.dstA.buffer;
    none.Fill(0xFFFF, 0x1234, 0, 77);
    BlitAlphaOnAlpha16(&none.p);
    EXPECT_EQ(none.dst.Pixel(1, 0), 0x1234u);
    EXPECT_EQ(none.dstA.At(1, 0)[0], 77);

    // Fade on alpha over alpha 0 copies the pixel and sets op + 1.
    RowBlit fade(24, 1);
    fade.p.sourceAlpha = nullptr;
    fade.p.destinationAlpha = &fade.dstA.buffer;
    fade.Fill(0x00ABCDEF, 0x00111111, 0, 0);
    fade.p.transparency = 1;
    BlitFadeOnAlpha24(&fade.p);
    EXPECT_EQ(fade.dst.Pixel(0, 0), 0x00ABCDEFu);
    EXPECT_EQ(fade.dstA.At(0, 0)[0], 255);

    // Fade with opacity 0: unchanged at 16 bits, (s + 255 d) / 256 at 32.
    RowBlit f16(16, 1), f32(32, 1);
    f16.Fill(0xFFFF, 0x1234, 0);
    f32.Fill(0x00FF00FFu, 0x00808080u, 0);
    f16.p.transparency = f32.p.transparency = 255;
    BlitFade16(&f16.p);
    BlitFade32(&f32.p);
    EXPECT_EQ(f16.dst.Pixel(0, 0), 0x1234u);
    EXPECT_EQ(f32.dst.Pixel(0, 0) & 0xFF, (255u + 255 * 128) / 256);
    EXPECT_EQ((f32.dst.Pixel(0, 0) >> 8) & 0xFF, (255u * 128) / 256);

    // BlitFade32Mmx and BlitFade32 differ by one weight step: 200 over 100 at
    // opacity 128 is 150 in both; 255 over 0 is 127 and 128.
    for (auto [s, d, mmx, plain] : {std::tuple{200u, 100u, 150u, 150u}, std::tuple{255u, 0u, 127u, 128u}}) {
        RowBlit a(32, 1), b(32, 1);
        a.Fill(s, d, 0);
        b.Fill(s, d, 0);
        a.p.transparency = b.p.transparency = 127;
        BlitFade32Mmx(&a.p);
        BlitFade32(&b.p);
        EXPECT_EQ(a.dst.Pixel(0, 0) & 0xFF, mmx);
        EXPECT_EQ(b.dst.Pixel(0, 0) & 0xFF, plain);
    }

    // A mixed group of eight in the SSE2 routine turns 255 over 0 into 254;
    // uniform opaque groups are copied exactly, fourth bytes included.
    RowBlit sse(32, 16);
    sse.Fill(0xEEFFFFFFu, 0x11000000u, 255);
    sse.srcA.At(3, 0)[0] = 100;
    BlitAlpha32Sse2(&sse.p);
    EXPECT_EQ(sse.dst.Pixel(0, 0), 0x11FEFEFEu);
    EXPECT_EQ(sse.dst.Pixel(8, 0), 0xEEFFFFFFu);
    RowBlit mmx(32, 16);
    mmx.Fill(0xEEFFFFFFu, 0x11000000u, 255);
    mmx.srcA.At(3, 0)[0] = 100;
    BlitAlpha32Mmx(&mmx.p);
    EXPECT_EQ(mmx.dst.Pixel(0, 0), 0x11FFFFFFu); // weight 256, fourth byte kept
    EXPECT_EQ(mmx.dst.Pixel(4, 0), 0xEEFFFFFFu);

    // Plain 32-bit blends write fourth byte 0; copies keep the source's.
    RowBlit top(32, 2);
    top.Fill(0xEE808080u, 0x11000000u, 100);
    top.srcA.At(1, 0)[0] = 255;
    BlitAlpha32(&top.p);
    EXPECT_EQ(top.dst.Pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(top.dst.Pixel(1, 0), 0xEE808080u);

    // 5-5-5 four-pixel groups: an opaque pixel among mixed alphas gets weight
    // 255 (31 over 0 becomes 30); 5-6-5 reproduces it; bit 15 is cleared.
    for (int depth : {15, 16}) {
        RowBlit g(depth, 8);
        g.Fill(0x801F, 0x8000, 128);
        g.srcA.At(0, 0)[0] = 255;
        (depth == 15 ? BlitAlpha15Mmx : BlitAlpha16Mmx)(&g.p);
        EXPECT_EQ(g.dst.Pixel(0, 0) & 0x1F, depth == 15 ? 30u : 31u);
        if (depth == 15) {
            EXPECT_EQ(g.dst.Pixel(1, 0) & 0x8000, 0u);
        }
        // Unaligned, the same pixel is a single one: weight a + 1 = 256.
        RowBlit u(depth, 8, 2);
        u.Fill(0x801F, 0x8000, 128);
        u.srcA.At(0, 0)[0] = 255;
        (depth == 15 ? BlitAlpha15Mmx : BlitAlpha16Mmx)(&u.p);
        EXPECT_EQ(u.dst.Pixel(0, 0), 0x801Fu);
    }
}

// Overlapping rectangles of one buffer are blended as if from a copy.
TEST(BlitRoutines, OverlappingBlitsDoNotSmear)
{
    std::mt19937 rng(99);
    for (const RoutineCase& c : kCases) {
        for (auto [dx, dy] : {std::pair{3, 0}, std::pair{-3, 0}, std::pair{0, 1}, std::pair{2, -1}, std::pair{1, 1}}) {
            TestBuffer buf(c.depth, RKRect(0, 0, 40, 6), rng() % 2, 0);
            TestBuffer plane(8, RKRect(0, 0, 40, 6));
            TestBuffer dplane(8, RKRect(0, 0, 40, 6));
            buf.Randomise(rng);
            plane.RandomiseAlpha(rng);
            dplane.RandomiseAlpha(rng);
            RKGfxBlitParams p;
            p.source = p.destination = &buf.buffer;
            p.sourceAlpha = HasSourcePlane(c.family) ? &plane.buffer : nullptr;
            p.destinationAlpha = HasDestinationPlane(c.family) ? &dplane.buffer : nullptr;
            p.sourceRect = RKRect(5, 2, 35, 4);
            p.placeRect = RKRect(5 + dx, 2 + dy, 35 + dx, 4 + dy);
            p.clipRect = p.placeRect;
            p.transparency = Fades(c.family) ? 60 : 0;

            TestBuffer copy = buf, result = buf;
            TestBuffer dplaneCopy = dplane;
            RKGfxBlitParams q = p;
            q.source = &copy.buffer;
            q.destination = &result.buffer;
            if (q.destinationAlpha)
                q.destinationAlpha = &dplaneCopy.buffer;
            c.routine(&q);
            c.routine(&p);
            ASSERT_EQ(buf.memory, result.memory) << c.name << " shift " << dx << "," << dy;
            ASSERT_EQ(dplane.memory, dplaneCopy.memory) << c.name;
        }
    }
}

// A record whose buffers are not of the routine's depth, or that lacks a
// plane the routine reads, is left alone instead of read or written past.
TEST(BlitRoutines, MismatchedDepthsAndMissingPlanesChangeNothing)
{
    std::mt19937 rng(41);
    for (const RoutineCase& c : kCases) {
        for (int other : {15, 16, 24, 32, 8}) {
            if (other == c.depth)
                continue;
            Scene s(rng, c.depth, c.family);
            TestBuffer wrong(other, s.dst.buffer.rect);
            wrong.Randomise(rng);
            TestBuffer before = wrong;
            RKGfxBlitParams q = s.p;
            q.destination = &wrong.buffer;
            c.routine(&q);
            ASSERT_EQ(wrong.memory, before.memory) << c.name << " onto " << other;
        }
        if (HasSourcePlane(c.family) || HasDestinationPlane(c.family)) {
            Scene s(rng, c.depth, c.family);
            Scene t = s;
            s.p.sourceAlpha = nullptr;
            s.p.destinationAlpha = nullptr;
            c.routine(&s.p);
            ASSERT_EQ(s.dst.memory, t.dst.memory) << c.name;
        }
    }
}

// Under a narrowed feature word (the test registrations run this with
// RK_CPU_FEATURES 0 and 2) the selection reaches the narrowed set, and what
// it returns gives exactly that set's pixels.
TEST(BlitRoutines, NarrowedSelectionRunsItsSet)
{
    RKCpuInit();
    uint32_t word = RKCpuGetFeatures();
    model::Set set = (word & RK_CPU_SSE2) ? model::kSse2 : (word & RK_CPU_MMX) ? model::kMmx : model::kPlain;
    std::mt19937 rng(123);
    for (model::Family f : {model::kAlpha, model::kFade, model::kAlphaFade, model::kAlphaOnAlpha,
                            model::kAlphaFadeOnAlpha, model::kFadeOnAlpha}) {
        for (int depth : {15, 16, 24, 32}) {
            for (int iter = 0; iter < 40; ++iter) {
                Scene s(rng, depth, f);
                int opacity = 255 - s.p.transparency; // below 255 exactly for the fading families
                RKGfxBlitRoutine r = RKGfxBlitTable::SelectBlitRoutine(depth, HasSourcePlane(f), HasDestinationPlane(f),
                                                                      opacity, false);
                ASSERT_NE(r, nullptr);
                // Set 3 differs from set 2 only in BlitAlpha32Sse2.
                model::Set expectedSet = set == model::kSse2 && !(f == model::kAlpha && depth == 32) ? model::kMmx : set;
                Scene expected = s;
                RKGfxBlitParams q = s.For(expected);
                model::Run(f, expectedSet, depth, q);
                r(&s.p);
                ASSERT_EQ(s.dst.memory, expected.dst.memory) << f << " at " << depth;
                ASSERT_EQ(s.dstA.memory, expected.dstA.memory) << f << " at " << depth;
            }
        }
    }
}
