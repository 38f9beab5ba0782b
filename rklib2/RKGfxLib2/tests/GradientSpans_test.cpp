#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"
#include "rklib2/RKGfxLib2/spans/RKGradientSpans.h"

namespace {

// A one-line destination with its alpha row, a ramp and a parameter block
// wired into a span context.
struct GradientRig {
    int depth, bpp;
    std::vector<uint8_t> dest, alpha, coverage, ramp;
    std::vector<RKGfxSpan> spans;
    RKGfxGradientParams params{};
    RKGfxSpanContext ctx{};

    explicit GradientRig(int d, int width = 64)
        : depth(d), bpp(d == 15 || d == 16 ? 2 : d / 8), dest(size_t(width) * bpp, 0), alpha(size_t(width), 0),
          coverage(size_t(width), 0), ramp(8000, 0)
    {
        params.ramp = ramp.data();
        ctx.params = &params;
        ctx.clamp = RKRect(-100000, -100000, 100000, 100000);
        ctx.destRow = dest.data();
        ctx.destAlphaRow = alpha.data();
    }
    void Ramp(uint32_t entry)
    {
        for (int i = 0; i < 1000; ++i)
            SetEntry(i, entry);
    }
    void SetEntry(int i, uint32_t entry) { std::memcpy(&ramp[size_t(i) * 4], &entry, 4); }
    void FillDest(uint32_t v)
    {
        for (size_t x = 0; x + 1 <= dest.size() / bpp; ++x)
            std::memcpy(&dest[x * bpp], &v, bpp);
    }
    uint32_t Dest(int x) const
    {
        uint32_t v = 0;
        std::memcpy(&v, &dest[size_t(x) * bpp], bpp);
        return v;
    }
    void Run(RKGfxSpanRoutine r, float u = 0, float v = 0, float du = 1, float dv = 0)
    {
        RKGfxSpanLine line{coverage.data(), 0, spans.data(), int32_t(spans.size()), 0};
        r(&ctx, &line, u, v, &du, &dv);
    }
};

RKGfxSpanRoutine Live(int translucent, int shape, int alpha, int depth)
{
    return RKGradientSpans::Routine(translucent, shape, alpha, RK_GRADIENT_GROUP_LIVE, depth);
}

template <int Shape>
int Index(const RKGfxGradientParams& p, float u, float v)
{
    return RKGradientShape<Shape>::Index(p, RKGradientShape<Shape>::PerSpan(p), u, v);
}

} // namespace

TEST(GradientSpans, SelectionIgnoresFeaturesAndFollowsTheLayout)
{
    RKGradientSpans::Register();
    const int depths[4] = {15, 16, 24, 32};
    for (int t = 0; t < 2; ++t)
        for (int shape = 0; shape < 9; ++shape)
            for (int alpha = 0; alpha < 2; ++alpha)
                for (int column = 0; column < 4; ++column) {
                    const int depth = depths[column];
                    EXPECT_EQ(RKGradientSpans::SlotIndex(t, shape, alpha, depth),
                              t * 72 + shape * 8 + alpha * 4 + column);
                    RKGfxSpanRoutine live = Live(t, shape, alpha, depth);
                    ASSERT_NE(live, nullptr);
                    EXPECT_EQ(RKGfxSpanSelectors::SelectGradient(depth, shape, uint8_t(alpha), uint8_t(t)), live);
                    // Blocks of [live, copy, copy, empty, copy].
                    const bool statics = t == 1 && shape >= 6;
                    EXPECT_EQ(RKGradientSpans::Routine(t, shape, alpha, 1, depth), live);
                    EXPECT_EQ(RKGradientSpans::Routine(t, shape, alpha, 3, depth), &RKGradientSpanEmpty);
                    for (int group : {2, 4}) {
                        RKGfxSpanRoutine r = RKGradientSpans::Routine(t, shape, alpha, group, depth);
                        if (statics)
                            EXPECT_NE(r, live);
                        else
                            EXPECT_EQ(r, live);
                    }
                }
    // Worked slots; no routine for other depths.
    EXPECT_EQ(RKGradientSpans::SlotIndex(1, 1, 1, 32), 87);
    EXPECT_EQ(RKGradientSpans::SlotIndex(1, 2, 0, 15), 88);
    EXPECT_EQ(RKGradientSpans::SlotIndex(0, 5, 1, 15), 44);
    EXPECT_EQ(RKGradientSpans::SlotIndex(1, 6, 0, 15), 120);
    EXPECT_EQ(RKGradientSpans::SlotIndex(1, 8, 1, 32), 143);
    EXPECT_EQ(RKGfxSpanSelectors::SelectGradient(8, 0, 0, 0), nullptr);
    EXPECT_EQ(RKGfxSpanSelectors::SelectGradient(30, 0, 0, 0), nullptr);
    EXPECT_EQ(RKGradientSpans::Routine(0, 0, 0, 0, 8), nullptr);
    EXPECT_EQ(RKGradientSpans::Routine(0, 9, 0, 0, 32), nullptr);
}

TEST(GradientSpans, DitherPackingAndCarries)
{
    struct Case {
        int depth;
        uint32_t entry;
        std::vector<uint16_t> out;
        std::vector<RKGfxDitherCarry> carries;
    } cases[] = {
        {15, 0xC89664, {0x664c, 0x666d, 0x666c, 0x666d}, {{4, 6, 0}, {0, 4, 0}, {4, 2, 0}, {0, 0, 0}}},
        {16, 0xC89664, {0xccac, 0xcccd}, {}},
        {15, 0xFFFFFF, {0x7fff, 0x7fff, 0x7fff}, {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}},
        {16, 0xFFFFFF, {0xffff, 0xffff}, {}},
        {15, 0x040404, {0x0000, 0x0421, 0x0000, 0x0421}, {}},
        {16, 0x040404, {0x0020, 0x0821, 0x0020, 0x0821}, {}},
        {15, 0x32C864, {0x1B2C, 0x1B2D, 0x1B2C, 0x1F2D}, {}},
    };
    for (const Case& c : cases) {
        RKGfxDitherCarry carry;
        for (size_t i = 0; i < c.out.size(); ++i) {
            const uint16_t v = c.depth == 15 ? RKGfxDitherPack555(c.entry, carry) : RKGfxDitherPack565(c.entry, carry);
            EXPECT_EQ(v, c.out[i]) << c.depth << " " << i;
            if (i < c.carries.size()) {
                EXPECT_EQ(carry.blue, c.carries[i].blue);
                EXPECT_EQ(carry.green, c.carries[i].green);
                EXPECT_EQ(carry.red, c.carries[i].red);
            }
        }
        // The same through the routine's full run, and afresh in the next span.
        GradientRig rig(c.depth);
        rig.Ramp(c.entry);
        rig.spans = {{0, int32_t(c.out.size()), 1}, {10, 10 + int32_t(c.out.size()), 1}};
        rig.Run(Live(0, 2, 0, c.depth));
        for (size_t i = 0; i < c.out.size(); ++i) {
            EXPECT_EQ(rig.Dest(int(i)), c.out[i]);
            EXPECT_EQ(rig.Dest(10 + int(i)), c.out[i]);
        }
    }
}

TEST(GradientSpans, CoverageBlends)
{
    EXPECT_EQ(RKGfxCoverageBlend888(0x3264C8, 0xFF0000, 64), 0xCA1932u); // (200, 100, 50) over (0, 0, 255)
    EXPECT_EQ(RKGfxCoverageBlend565(0xccac, 0, 128), 0x6246);
    EXPECT_EQ(RKGfxCoverageBlend555(0x7fff, 0x8000, 200), 0x6318);
    EXPECT_EQ(RKGfxCoverageBlend555(0x1B2C, 0x7FFF, 128), 0x4B75);
    EXPECT_EQ(RKGfxCoverageBlend555(0, 0x7FFF, 128), 0x3DEF);
    EXPECT_EQ(RKGfxCoverageBlend565(0, 0xFFFF, 64), 0xBDF7);
    EXPECT_EQ(RKGfxCoverageBlend888(0xF08010, 0x4000FF, 100), 0x8532A0u);
    for (uint32_t c = 1; c < 255; ++c) {
        EXPECT_EQ(RKGfxCoverageBlend888(0xFF, 0, c), c);
        EXPECT_EQ(RKGfxCoverageBlend888(0, 0xFF, c), 254 - c);
        EXPECT_EQ(RKGfxCoverageBlend888(0xFF123456, 0xFF123456, c), 0x123456u); // byte 3 becomes 0
    }
    // 15 bits: 31 over 0 at 128 gives 15; 0 over 31 at 254 gives 0; 31 over 0 at 1 gives 0.
    EXPECT_EQ(RKGfxCoverageBlend555(0x1F, 0, 128), 15);
    EXPECT_EQ(RKGfxCoverageBlend555(0, 0x1F, 254), 0);
    EXPECT_EQ(RKGfxCoverageBlend555(0x1F, 0, 1), 0);
}

TEST(GradientSpans, AlphaComposites)
{
    struct Case {
        int depth;
        uint32_t s, d, c, a, out, n;
    } cases[] = {
        {15, 0x664c, 0x7fff, 128, 255, 0x6f14, 255},
        {16, 0xccac, 0xffff, 128, 255, 0xde34, 255},
        {24, 0x3264C8, 0xFF0000, 128, 255, 0x973264, 255}, // (100, 50, 151)
        {15, 0x7fff, 0x7fff, 1, 1, 0x036F, 2},
        {16, 0xffff, 0xffff, 1, 1, 0x876F, 2},
        {15, 0, 0x7fff, 1, 1, 0x0160, 2},
        {16, 0, 0xffff, 1, 1, 0x0360, 2},
        {24, 0, 0xFFFFFF, 1, 1, 0x7E7E00, 2},
        {32, 0xFF, 0, 128, 255, 0x7F, 255},
        {32, 0xFF0000, 0xFF, 128, 128, 0xA90053, 192}, // red 169, blue 83
        {32, 0, 0xFFFFFF, 128, 128, 0x545453, 192},
        {15, 0x7fff, 0, 128, 128, 0x5294, 192}, // 20 per field
        {16, 0xffff, 0, 128, 128, 0xA534, 192}, // 20, 41, 20
        {15, 0x7C00, 0x001F, 128, 128, 0x5009, 192},
        {15, 0, 0x7FFF, 64, 32, 0x1D06, 88},
        {16, 0xF800, 0x07E0, 128, 128, 0xA280, 192},
        {24, 0x3264C8, 0x785028, 128, 128, 0x485D92, 192}, // (146, 93, 72)
        {24, 0, 0xF7F7F7, 1, 6, 0xD1D2B5, 7},              // (181, 210, 209)
        {32, 0x0A32C8, 0xFA9664, 128, 128, 0x5952A6, 192}, // (166, 82, 89)
        {32, 0xFFFFFF, 0, 191, 64, 0xEAEAEA, 207},
        {15, 0x7fff, 0x7fff, 254, 1, 0x7BDE, 255}, // saturated: the shift alone
        // The worked values of the alpha-writing gradient routines.
        {15, 0x664c, 0x7fff, 128, 128, 0x6ad1, 192},
        {16, 0xccac, 0xffff, 128, 64, 0xcd4f, 160},
        {24, 0x3264C8, 0xFF0000, 64, 128, 0xAB274F, 160}, // (79, 39, 171)
        {24, 0x1E140A, 0x204060, 100, 50, 0x1E1E1C, 131}, // (28, 30, 30)
    };
    for (const Case& c : cases) {
        uint32_t n = 0, out;
        if (c.depth == 15)
            out = RKGfxAlphaComposite555(uint16_t(c.s), uint16_t(c.d), c.c, c.a, n);
        else if (c.depth == 16)
            out = RKGfxAlphaComposite565(uint16_t(c.s), uint16_t(c.d), c.c, c.a, n);
        else
            out = RKGfxAlphaComposite888(c.s, c.d, c.c, c.a, n);
        EXPECT_EQ(out, c.out) << c.depth << " " << std::hex << c.s << " " << c.d << std::dec << " " << c.c << "/" << c.a;
        EXPECT_EQ(n, c.n);
    }
}

TEST(GradientSpans, OpaqueAlphaPlaneWrites)
{
    // A solid 15-bit run over alphas 0, 77, 255 sets 255 and the dithered colour.
    GradientRig rig(15);
    rig.Ramp(0xC89664);
    rig.alpha[0] = 0, rig.alpha[1] = 77, rig.alpha[2] = 255;
    rig.spans = {{0, 3, 1}};
    rig.Run(Live(0, 4, 1, 15));
    EXPECT_EQ(rig.alpha[0], 255);
    EXPECT_EQ(rig.alpha[1], 255);
    EXPECT_EQ(rig.alpha[2], 255);
    EXPECT_EQ(rig.Dest(0), 0x664cu);
    EXPECT_EQ(rig.Dest(1), 0x666du);
    EXPECT_EQ(rig.Dest(2), 0x666cu);

    // A coverage run over alphas 0, 128 and 255: the dither carries run on
    // through the composited pixels as through a solid run.
    GradientRig run(15);
    run.Ramp(0xC89664);
    run.FillDest(0x7fff);
    run.alpha[0] = 0, run.alpha[1] = 128, run.alpha[2] = 255;
    run.coverage[0] = 128, run.coverage[1] = 128, run.coverage[2] = 200;
    run.spans = {{0, 3, 2}};
    run.Run(Live(0, 4, 1, 15));
    EXPECT_EQ(run.alpha[0], 128);
    EXPECT_EQ(run.alpha[1], 192);
    EXPECT_EQ(run.alpha[2], 255);
    EXPECT_EQ(run.Dest(0), 0x664cu);
    EXPECT_EQ(run.Dest(1), 0x6ad2u);
    EXPECT_EQ(run.Dest(2), 0x6aafu);

    // Coverage 200 over alpha 0 at 32 bits takes the whole entry; zero
    // coverage leaves pixel and alpha; 255 sets 255.
    GradientRig r32(32);
    r32.Ramp(0xAB123456);
    r32.FillDest(0x01010101);
    std::fill(r32.alpha.begin(), r32.alpha.end(), uint8_t(9));
    r32.alpha[0] = 0;
    r32.coverage[0] = 200, r32.coverage[1] = 0, r32.coverage[2] = 255;
    r32.spans = {{0, 3, 2}};
    r32.Run(Live(0, 0, 1, 32));
    EXPECT_EQ(r32.Dest(0), 0xAB123456u);
    EXPECT_EQ(r32.alpha[0], 200);
    EXPECT_EQ(r32.Dest(1), 0x01010101u);
    EXPECT_EQ(r32.alpha[1], 9);
    EXPECT_EQ(r32.Dest(2), 0xAB123456u);
    EXPECT_EQ(r32.alpha[2], 255);
}

TEST(GradientSpans, TranslucentWeights)
{
    struct Case {
        int depth;
        uint8_t transparency;
        int kind;
        uint8_t coverage;
        uint32_t dest, expect;
    } cases[] = {
        {24, 128, 2, 3, 0xFFFFFF, 0xFDFDFD},   // weight 1
        {24, 128, 2, 2, 0xFFFFFF, 0xFFFFFF},   // weight 0: skipped
        {24, 128, 2, 255, 0xFFFFFF, 0x808080}, // weight 126
        {24, 1, 1, 0, 0xFFFFFF, 0x000000},     // weight 254
        {24, 1, 2, 255, 0xFFFFFF, 0x010101},   // weight 253
        {15, 255, 1, 0, 0x7FFF, 0x7BDE},       // still blended at weight 0
        {32, 100, 1, 0, 0xFFFFFFFF, 0x00636363},
    };
    for (const Case& c : cases) {
        GradientRig rig(c.depth);
        rig.ctx.transparency = c.transparency;
        rig.FillDest(c.dest);
        rig.coverage[0] = c.coverage;
        rig.spans = {{0, 1, c.kind}};
        rig.Run(Live(1, 0, 0, c.depth));
        EXPECT_EQ(rig.Dest(0), c.expect) << int(c.transparency) << " " << int(c.coverage);
    }
}

TEST(GradientSpans, SpansStartAfreshAndZeroRunsJumpInOneStep)
{
    // p = (u - 1) 2^23: exactly 1.0 gives entry 0, one step above it 999.
    GradientRig rig(32, 16);
    rig.SetEntry(0, 0x111111);
    rig.SetEntry(999, 0x999999);
    rig.params.originX = 1.0f;
    rig.params.linearScale = 8388608.0f;
    std::fill(rig.coverage.begin(), rig.coverage.end(), 0);
    rig.coverage[10] = 255;
    rig.spans = {{0, 11, 2}};
    rig.Run(Live(0, 0, 0, 32), 0.0f, 0.0f, 0.1f, 0.0f);
    EXPECT_EQ(rig.Dest(10), 0x111111u); // ten zeros crossed as one multiply-add
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(rig.Dest(x), 0u);
    rig.spans = {{0, 11, 1}};
    rig.Run(Live(0, 0, 0, 32), 0.0f, 0.0f, 0.1f, 0.0f);
    EXPECT_EQ(rig.Dest(10), 0x999999u); // ten single steps overshoot
    // Empty spans and other kinds write nothing; the next starts from the start point.
    GradientRig r2(32, 16);
    r2.SetEntry(0, 0x111111);
    r2.SetEntry(999, 0x999999);
    r2.params = rig.params;
    r2.params.ramp = r2.ramp.data();
    r2.spans = {{3, 3, 1}, {4, 5, 3}, {0, 0, 2}, {11, 12, 1}};
    r2.Run(Live(0, 0, 0, 32), 0.0f, 0.0f, 0.1f, 0.0f);
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(r2.Dest(x), 0u);
    EXPECT_EQ(r2.Dest(11), 0x999999u); // u = 11 x 0.1 from the start
}

TEST(GradientSpans, ClampedCopiesAndTheIndexBound)
{
    // Horizontal linear over 0..9; u beyond the clamp takes the edge colour
    // while the walk goes on from the unclamped u.
    GradientRig rig(32, 16);
    for (int i = 0; i < 1000; ++i)
        rig.SetEntry(i, uint32_t(i));
    rig.params.linearScale = 0.1f;
    rig.ctx.clamp = RKRect(2, 0, 5, 0);
    rig.spans = {{0, 8, 1}};
    rig.Run(Live(0, 0, 0, 32));
    const uint32_t expect[8] = {199, 199, 199, 299, 399, 499, 499, 499};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(rig.Dest(x), expect[x]) << x;
    // Not finite and out-of-range parameters stay inside the ramp.
    RKGfxGradientParams p{};
    p.linearScale = 1e30f;
    EXPECT_EQ(Index<0>(p, 5, 0), 999);
    p.reverse = 1;
    EXPECT_EQ(Index<0>(p, 5, 0), 0);
    p.linearScale = std::nanf("");
    EXPECT_EQ(Index<0>(p, 5, 0), 999);
    p = {};
    p.inverseRadius = 1.0f;
    EXPECT_EQ(Index<2>(p, 50, 0), 0);
    p.angle = 100.0f;
    EXPECT_EQ(Index<3>(p, 50, 0), 999);
    for (float a : {-1e30f, -7.0f, 20.0f, 1e30f}) {
        p.angle = a;
        const int i = Index<3>(p, 3, 4);
        EXPECT_GE(i, 0);
        EXPECT_LE(i, 999);
    }
    p = {};
    EXPECT_EQ(Index<4>(p, 0, 0), 0); // the spiral centre has no angle
    EXPECT_EQ(Index<6>(p, 1, 1), 0);
    p.inverseWidth = INFINITY;
    EXPECT_EQ(Index<8>(p, 1, 1), 0);
}

TEST(GradientSpans, VariantsWriteWhatTheirLiveRoutineWrites)
{
    for (int depth : {15, 16, 24, 32})
        for (int shape = 6; shape <= 8; ++shape)
            for (int alpha = 0; alpha < 2; ++alpha) {
                std::vector<uint8_t> out[5], planes[5];
                for (int group = 0; group < 5; ++group) {
                    GradientRig rig(depth, 32);
                    for (int i = 0; i < 1000; ++i)
                        rig.SetEntry(i, uint32_t(i * 0x010203u));
                    rig.FillDest(0x5A5A5A5A);
                    std::fill(rig.alpha.begin(), rig.alpha.end(), uint8_t(100));
                    for (int x = 0; x < 32; ++x)
                        rig.coverage[size_t(x)] = uint8_t(x * 37);
                    rig.params.frequency = 0.05f;
                    rig.params.arms = 2;
                    rig.params.phase = 3;
                    rig.params.inverseWidth = 1.0f / 32;
                    rig.params.originX = 9;
                    rig.ctx.transparency = 70;
                    rig.spans = {{0, 12, 1}, {12, 32, 2}};
                    rig.Run(RKGradientSpans::Routine(1, shape, alpha, group, depth), 0.5f, 3.0f, 1.0f, 0.25f);
                    out[group] = rig.dest;
                    planes[group] = rig.alpha;
                }
                for (int group : {1, 2, 4}) {
                    EXPECT_EQ(out[group], out[0]) << depth << " " << shape << " " << alpha << " " << group;
                    EXPECT_EQ(planes[group], planes[0]);
                }
                GradientRig untouched(depth, 32);
                untouched.FillDest(0x5A5A5A5A);
                EXPECT_EQ(out[3], untouched.dest);
                EXPECT_EQ(planes[3], std::vector<uint8_t>(32, 100));
                EXPECT_NE(out[0], untouched.dest);
            }
    // The empty routine needs no rows at all.
    RKGfxSpanContext none{};
    RKGfxSpan span{0, 100, 1};
    RKGfxSpanLine line{nullptr, 0, &span, 1, 0};
    const float step = 1;
    RKGradientSpanEmpty(&none, &line, 0, 0, &step, &step);
}

TEST(GradientSpans, StaticsFormsFillTheirOwnBlocks)
{
    for (int depth : {15, 32})
        for (int alpha = 0; alpha < 2; ++alpha) {
            auto* first = const_cast<RKGradientStaticBlock*>(RKGradientSpans::StaticBlock(7, alpha, 2, depth));
            auto* second = const_cast<RKGradientStaticBlock*>(RKGradientSpans::StaticBlock(7, alpha, 4, depth));
            ASSERT_NE(first, nullptr);
            ASSERT_NE(first, second);
            std::memset(first, 0xEE, sizeof *first);
            std::memset(second, 0xEE, sizeof *second);
            GradientRig rig(depth);
            rig.ctx.sourcePitch = 70000;
            rig.ctx.clamp = RKRect(16777217, 299, 399, -640);
            rig.spans.clear(); // no spans: the block is filled all the same
            const std::vector<uint8_t> before = rig.dest;
            rig.Run(RKGradientSpans::Routine(1, 7, alpha, 2, depth));
            EXPECT_EQ(rig.dest, before);
            EXPECT_EQ(first->pitch[0], 4464);
            EXPECT_EQ(first->pitch[1], 0);
            EXPECT_EQ(first->pitch[2], 4464);
            EXPECT_EQ(first->pitch[3], 0);
            EXPECT_EQ(first->clampRight[0], 399.0f);
            EXPECT_EQ(first->clampRight[1], 399.0f);
            EXPECT_EQ(first->clampLeft[0], 16777216.0f);
            EXPECT_EQ(first->clampLeft[1], 16777216.0f);
            EXPECT_EQ(first->clampTop[1], 299.0f);
            EXPECT_EQ(first->clampBottom[0], -640.0f);
            EXPECT_EQ(first->zero[0], 0u);
            EXPECT_EQ(first->zero[1], 0u);
            EXPECT_EQ(first->zero[2], alpha ? 0u : 0xEEEEEEEEu); // two zero words, four with the plane
            EXPECT_EQ(first->zero[3], alpha ? 0u : 0xEEEEEEEEu);
            EXPECT_EQ(second->pitch[0], 0xEEEE); // the other form's block is its own
            rig.ctx.sourcePitch = -640;
            rig.Run(RKGradientSpans::Routine(1, 7, alpha, 4, depth));
            EXPECT_EQ(second->pitch[0], 64896);
            EXPECT_EQ(second->pitch[2], 64896);
            EXPECT_EQ(first->pitch[0], 4464);
        }
    EXPECT_EQ(RKGradientSpans::StaticBlock(5, 0, 2, 15), nullptr);
    EXPECT_EQ(RKGradientSpans::StaticBlock(6, 0, 1, 15), nullptr);
}

TEST(GradientSpans, LinearPointsThroughTheFill)
{
    struct Case {
        RKRect rect;
        uint16_t angle;
        float u, v;
        int index;
    } cases[] = {
        {{10, 0, 210, 100}, 90, 10, 50, 0},    {{10, 0, 210, 100}, 90, 60, 50, 249},
        {{10, 0, 210, 100}, 90, 110, 50, 499}, {{10, 0, 210, 100}, 90, 209, 50, 994},
        {{10, 0, 210, 100}, 270, 10, 50, 999}, {{10, 0, 210, 100}, 270, 60, 50, 750},
        {{10, 0, 210, 100}, 270, 110, 50, 500}, {{10, 0, 210, 100}, 270, 209, 50, 5},
        {{10, 0, 210, 100}, 180, 30, 50, 499}, {{10, 0, 210, 100}, 180, 30, 99, 989},
        {{0, 0, 100, 100}, 135, 50, 50, 499},  {{0, 0, 100, 100}, 135, 25, 75, 499},
        {{0, 0, 100, 100}, 135, 99, 0, 494},   {{0, 0, 100, 100}, 135, 99, 99, 989},
        {{0, 0, 100, 100}, 135, 100, 100, 998},
    };
    for (const Case& c : cases) {
        RKGfxFillGraduated f;
        f.SetShape(0);
        f.SetAngle(c.angle);
        f.Prepare(c.rect);
        EXPECT_EQ(Index<0>(f.GetGradientParams(), c.u, c.v), c.index) << c.angle << " " << c.u << "," << c.v;
    }
}

TEST(GradientSpans, CentreAndCircularPointsThroughTheFill)
{
    struct Case {
        int shape;
        RKRect rect;
        float cx, cy; // centre mode 1 when not negative
        float u, v;
        int index;
    } cases[] = {
        {1, {0, 0, 100, 100}, -1, 0, 50, 50, 999},  {1, {0, 0, 100, 100}, -1, 0, 25, 50, 499},
        {1, {0, 0, 100, 100}, -1, 0, 25, 25, 249},  {1, {0, 0, 100, 100}, -1, 0, 49, 50, 979},
        {1, {0, 0, 100, 100}, -1, 0, 99, 50, 19},   {1, {0, 0, 100, 100}, -1, 0, -10, -10, 39},
        {1, {0, 0, 100, 100}, -1, 0, -50, -50, 999}, {1, {0, 0, 200, 100}, 75, 50, 100, 50, 665},
        {1, {0, 0, 101, 101}, -1, 0, 0, 50, 9},     {1, {0, 0, 101, 101}, -1, 0, 100, 50, 9},
        {2, {0, 0, 100, 60}, -1, 0, 50, 0, 485},    {2, {0, 0, 100, 60}, -1, 0, 0, 30, 142},
        {2, {0, 0, 100, 60}, -1, 0, 0, 0, 0},       {2, {0, 0, 100, 60}, -1, 0, 99, 0, 14},
        {2, {0, 0, 100, 60}, -1, 0, 0, 59, 8},      {2, {0, 0, 100, 60}, -1, 0, 99, 59, 23},
    };
    for (const Case& c : cases) {
        RKGfxFillGraduated f;
        f.SetShape(c.shape);
        if (c.cx >= 0)
            f.SetCentre(RKFloatPoint(c.cx, c.cy));
        f.Prepare(c.rect);
        const RKGfxGradientParams& p = f.GetGradientParams();
        const int i = c.shape == 1 ? Index<1>(p, c.u, c.v) : Index<2>(p, c.u, c.v);
        EXPECT_EQ(i, c.index) << c.shape << " " << c.u << "," << c.v;
    }
    // Circular around (0, 0) with the float nearest 0.01; (200, 0) clamps to (60, 0).
    GradientRig rig(32, 8);
    for (int i = 0; i < 1000; ++i)
        rig.SetEntry(i, uint32_t(i));
    rig.params.inverseRadius = 0.01f;
    rig.ctx.clamp = RKRect(-60, -80, 60, 80);
    struct Point {
        float u, v;
        uint32_t index;
    } points[] = {{0, 0, 999}, {10, 0, 899}, {30, 40, 499}, {0, 80, 199}, {60, 80, 0}, {200, 0, 399}};
    for (const Point& q : points) {
        rig.spans = {{0, 1, 1}};
        rig.Run(Live(0, 2, 0, 32), q.u, q.v);
        EXPECT_EQ(rig.Dest(0), q.index) << q.u << "," << q.v;
    }
}

TEST(GradientSpans, AngularAndWavePoints)
{
    struct Case {
        int shape;
        float originX, originY, frequency, arms, phase, inverseWidth, angle;
        uint8_t reverse;
        float u, v;
        int index;
    } cases[] = {
        // Radial sweep around (0, 0).
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 499},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 499},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, -10, 0, 249},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 749},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, -10, 0},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 1, -50, 995},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, -1, -50, 3},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 50, 50, 624},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, -50, -50, 124},
        {3, 0, 0, 0, 0, 0, 0, float(359.0 / 360.0 * 6.283185307179586), 0, 0, 0, 496},
        // Spiral.
        {4, 100, 100, 0.6f, 1, 10, 1.0f / 200, 0, 0, 110, 100, 979},
        {4, 100, 100, 0.6f, 1, 10, 1.0f / 200, 0, 0, 90, 100, 19},
        {4, 100, 100, 0.6f, 1, 10, 1.0f / 200, 0, 0, 100, 110, 359},
        {4, 100, 100, 0.6f, 1, 10, 1.0f / 200, 0, 0, 100, 90, 639},
        {4, 100, 100, 0.6f, 1, 10, 1.0f / 200, 0, 0, 40, 112, 952},
        {4, 100, 100, 0.6f, 1, 10, 1.0f / 200, 0, 0, 112, 78, 778},
        // Spiral2.
        {5, 100, 100, 9, 1, 5, 1.0f / 200, 0, 0, 200, 100, 16},
        {5, 100, 100, 9, 1, 5, 1.0f / 200, 0, 0, 0, 100, 982},
        {5, 100, 100, 9, 1, 5, 1.0f / 200, 0, 0, 100, 200, 625},
        {5, 100, 100, 9, 1, 5, 1.0f / 200, 0, 0, 24, 51, 365},
        {5, 100, 100, 9, 1, 5, 1.0f / 200, 0, 0, 100, 100, 0},
        {5, 200, 200, 9, 1, 5, 1.0f / 400, 0, 0, 210, 200, 943},
        {5, 200, 200, 9, 1, 5, 1.0f / 400, 0, 0, 190, 200, 55},
        {5, 200, 200, 9, 1, 5, 1.0f / 400, 0, 0, 200, 210, 271},
        {5, 200, 200, 9, 1, 5, 1.0f / 400, 0, 0, 300, 200, 28},
        {5, 200, 200, 9, 1, 5, 1.0f / 400, 0, 0, 100, 200, 970},
        // Exponential spiral, flipped and not.
        {6, 100, 100, 0.004f, 1, 10, 0, 0, 1, 150, 100, 240},
        {6, 100, 100, 0.004f, 1, 10, 0, 0, 1, 100, 50, 72},
        {6, 100, 100, 0.004f, 1, 10, 0, 0, 1, 70, 60, 313},
        {6, 100, 100, 0.004f, 1, 10, 0, 0, 1, 70, 140, 996},
        {6, 100, 100, 0.004f, 1, 10, 0, 0, 0, 130, 60, 685},
        {6, 100, 100, 0.004f, 1, 10, 0, 0, 0, 50, 100, 758},
        {6, 100, 100, 0, 1, 10, 0, 0, 0, 50, 100, 0},
        // Concentric.
        {7, 0, 0, 0.8f, 8, 28, 1.0f / 400, 0, 0, 0, 0, 184},
        {7, 0, 0, 0.8f, 8, 28, 1.0f / 400, 0, 0, 5, 0, 655},
        {7, 0, 0, 0.8f, 8, 28, 1.0f / 400, 0, 0, 0, 10, 982},
        {7, 0, 0, 0.8f, 8, 28, 1.0f / 400, 0, 0, 100, 0, 724},
        {7, 0, 0, 0.8f, 8, 0, 1.0f / 400, 0, 0, 0, 0, 499},
        {7, 0, 0, 0, 0, 28, 1.0f / 400, 0, 0, 33, 7, 499},
        // Quadratic ring.
        {8, 0, 0, 0.3f, 0, 50, 1.0f / 400, 0, 0, 0, 0, 352},
        {8, 0, 0, 0.3f, 0, 50, 1.0f / 400, 0, 0, 5, 0, 65},
        {8, 0, 0, 0.3f, 0, 50, 1.0f / 400, 0, 0, 0, 10, 184},
        {8, 0, 0, 0.3f, 0, 50, 1.0f / 400, 0, 0, 200, 0, 37},
        {8, 0, 0, 0.3f, 0, 50, 1.0f / 400, 0, 0, 0, 285, 149},
        {8, 100, 100, 0.3f, 0, 50, 1.0f / 200, 0, 0, 100, 100, 218},
        {8, 100, 100, 0.3f, 0, 50, 1.0f / 200, 0, 0, 130, 140, 158},
        {8, 100, 100, 0.3f, 0, 50, 1.0f / 200, 0, 0, 198, 185, 914},
        {8, 100, 100, 0.3f, 0, 50, 1.0f / 200, 0, 0, 194, 186, 779},
        {8, 100, 100, 0.3f, 0, 50, 1.0f / 200, 0, 0, 182, 127, 825},
    };
    for (const Case& c : cases) {
        // Through the fill's set-up: a square of the case's width around
        // its centre (the width plays no part in shapes 3 and 6).
        const float side = c.inverseWidth > 0 ? 1.0f / c.inverseWidth : 200.0f;
        const int32_t half = int32_t(std::lround(side / 2));
        RKGfxFillGraduated fill;
        fill.SetShape(c.shape);
        fill.SetFrequency(c.frequency);
        fill.SetArms(uint16_t(c.arms));
        fill.SetPhase(c.phase);
        fill.SetReverse(c.reverse);
        fill.SetAngle(c.angle > 0 ? 359 : 0);
        fill.Prepare(RKRect(int32_t(c.originX) - half, int32_t(c.originY) - half, int32_t(c.originX) + half,
                            int32_t(c.originY) + half));
        const RKGfxGradientParams& p = fill.GetGradientParams();
        if (c.shape != 3 && c.shape != 6) {
            ASSERT_EQ(p.inverseWidth, c.inverseWidth);
        }
        ASSERT_EQ(p.angle, c.angle);
        int i = -1;
        switch (c.shape) {
        case 3:
            i = Index<3>(p, c.u, c.v);
            break;
        case 4:
            i = Index<4>(p, c.u, c.v);
            break;
        case 5:
            i = Index<5>(p, c.u, c.v);
            break;
        case 6:
            i = Index<6>(p, c.u, c.v);
            break;
        case 7:
            i = Index<7>(p, c.u, c.v);
            break;
        case 8:
            i = Index<8>(p, c.u, c.v);
            break;
        }
        EXPECT_EQ(i, c.index) << "shape " << c.shape << " at " << c.u << "," << c.v;
    }
}
