#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "rklib2/RKGfxLib2/spans/RKGradientLinearRuns.h"
#include "rklib2/RKGfxLib2/spans/RKGradientSpanWalk.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

std::vector<int> LinearForms()
{
    std::vector<int> forms{RK_GRADIENT_LINEAR_SSE2, RK_GRADIENT_LINEAR_AUTO};
    if (RKCpuGetExtensions() & RK_CPU_EXT_AVX2)
        forms.push_back(RK_GRADIENT_LINEAR_AVX2);
    return forms;
}

// Positions and steps across many binades, with steps that land on the
// float rounding's ties and on binade edges.
void RandomWalkStart(std::mt19937& rng, float& u, double& du)
{
    std::uniform_int_distribution<int> kind(0, 6), ex(-8, 14);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const int e = ex(rng);
    switch (kind(rng)) {
    case 0: // pixel-sized steps from whole or half positions
        u = float(std::floor(unit(rng) * 600) / 2);
        du = std::ldexp(1.0, int(rng() % 3) - 1) * (rng() % 2 ? 1 : -1);
        break;
    case 1: // a tie of the float rounding in u's binade
        u = float(std::ldexp(1.0 + std::fabs(unit(rng)), e));
        du = std::ldexp(double(2 * (rng() % 8) + 1), e - 24);
        break;
    case 2: // just short of a tie, and just past one
        u = float(std::ldexp(1.0 + std::fabs(unit(rng)), e));
        du = std::ldexp(1.0, e - 24) * (1.0 + (rng() % 2 ? 1 : -1) * 0x1p-28);
        break;
    case 3: // a power of two, stepping down across it
        u = float(std::ldexp(1.0, e));
        du = -std::ldexp(std::fabs(unit(rng)), e - 6);
        break;
    case 4: // zero and no step
        u = rng() % 2 ? 0.0f : -0.0f;
        du = rng() % 2 ? 0.0 : unit(rng);
        break;
    case 5: // a few grid steps short of where the grid coarsens
        u = float(std::ldexp(double((1 << 24) - int(rng() % 64)), e - 24)) * (rng() % 2 ? 1.0f : -1.0f);
        du = std::ldexp(double(1 + 2 * (rng() % 2)), e - 24) * (rng() % 2 ? 1 : -1);
        break;
    default:
        u = float(unit(rng) * std::ldexp(1.0, e));
        du = unit(rng) * std::ldexp(1.0, e - int(rng() % 12));
        break;
    }
}

RKGfxGradientParams RandomLinear(std::mt19937& rng, std::vector<uint8_t>& ramp)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    RKGfxGradientParams p{};
    const int form = int(rng() % 4);
    const float angle = unit(rng) * 3.2f;
    p.slope = form == 0 ? 0.0f : form == 1 ? 1e30f : std::tan(angle);
    p.inverseSlope = form == 1 ? 0.0f : p.slope == 0 ? 0.0f : 1.0f / p.slope;
    p.slopeNorm = std::cos(angle) * std::cos(angle);
    p.originX = unit(rng) * 300;
    p.originY = unit(rng) * 300;
    p.linearScale = (0.5f + std::fabs(unit(rng))) / 400.0f * (rng() % 8 == 0 ? -1.0f : 1.0f);
    p.reverse = uint8_t(rng() % 2);
    for (auto& b : ramp)
        b = uint8_t(rng());
    p.ramp = ramp.data();
    return p;
}

// The indices of n walk steps from (u, v), clamped one pixel at a time;
// u and v are moved past them.
std::vector<int32_t> OneStepAtATime(const RKGfxGradientParams& p, const RKGradientLinearClamp& box, float& u, float& v,
                                    double du, double dv, int32_t n)
{
    std::vector<int32_t> want(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        float cu = u, cv = v;
        if (cu < box.left)
            cu = box.left;
        if (cu > box.right)
            cu = box.right;
        if (cv < box.top)
            cv = box.top;
        if (cv > box.bottom)
            cv = box.bottom;
        want[size_t(i)] = RKGradientShape<0>::Index(p, RKGradientSpanConstant{}, cu, cv);
        u = float(double(u) + du);
        v = float(double(v) + dv);
    }
    return want;
}

RKGradientLinearClamp RandomClamp(std::mt19937& rng)
{
    if (rng() % 2)
        return {-100000.0f, 100000.0f, -100000.0f, 100000.0f};
    const float l = float(int(rng() % 200) - 100), t = float(int(rng() % 200) - 100);
    return {l, l + float(rng() % 300), t, t + float(rng() % 300)};
}

} // namespace

// Each step a stretch claims is the walk's own rounding of the one before.
TEST(GradientLinearRuns, ConstantStepsFollowTheWalk)
{
    std::mt19937 rng(77001);
    int stretched = 0;
    for (int c = 0; c < 20000; ++c) {
        float u;
        double du;
        RandomWalkStart(rng, u, du);
        float delta = 0;
        const int32_t k = RKGradientConstantSteps(u, du, 1 + int32_t(rng() % 700), delta);
        float walk = u;
        for (int32_t t = 1; t <= k; ++t) {
            walk = float(double(walk) + du);
            const float claimed = u + float(t) * delta;
            ASSERT_EQ(std::memcmp(&walk, &claimed, 4), 0) << "u " << u << " du " << du << " step " << t;
        }
        stretched += k > 1;
    }
    EXPECT_GT(stretched, 5000);
    // A tie in the binade and a start on a negative zero take single steps.
    float delta;
    EXPECT_EQ(RKGradientConstantSteps(1.5f, 0x1p-24, 100, delta), 0);
    EXPECT_EQ(RKGradientConstantSteps(-0.0f, 0.0, 100, delta), 0);
    EXPECT_EQ(RKGradientConstantSteps(3.0f, NAN, 100, delta), 0);
    EXPECT_EQ(RKGradientConstantSteps(2.5f, 0.35, 100, delta), 4); // to 3.9, then the edge at 4
    // On a common grid every sum is exact, through zero and across binades.
    EXPECT_EQ(RKGradientConstantSteps(-37.5f, 0.25, 400, delta), 400);
    EXPECT_EQ(delta, 0.25f);
    EXPECT_LT(RKGradientConstantSteps(0x1p23f, 1.0, 0x1p23, delta), 0x1p23);
}

TEST(GradientLinearRuns, IndicesMatchOneStepAtATime)
{
    std::mt19937 rng(77002);
    std::vector<uint8_t> ramp(kRKGfxRampBytes);
    for (int c = 0; c < 3000; ++c) {
        const RKGfxGradientParams p = RandomLinear(rng, ramp);
        const RKGradientLinearClamp box = RandomClamp(rng);
        float u0, v0;
        double du, dv;
        RandomWalkStart(rng, u0, du);
        RandomWalkStart(rng, v0, dv);
        if (rng() % 2)
            dv = 0;
        const int32_t n = 1 + int32_t(rng() % 300);
        float u = u0, v = v0;
        const std::vector<int32_t> want = OneStepAtATime(p, box, u, v, du, dv, n);
        for (int form : LinearForms()) {
            std::vector<int32_t> got(static_cast<size_t>(n), -1);
            float gu = u0, gv = v0;
            RKGradientLinearIndices(p, box, gu, gv, du, dv, n, got.data(), form);
            ASSERT_EQ(got, want) << "case " << c << " form " << form;
            EXPECT_EQ(std::memcmp(&gu, &u, 4), 0);
            EXPECT_EQ(std::memcmp(&gv, &v, 4), 0);
        }
    }
}

// Rows of a shape start their runs from the same place again and again,
// from places that differ only in a bit, a sign of zero or the run's length.
TEST(GradientLinearRuns, RepeatedRowStartsMatchOneStepAtATime)
{
    std::mt19937 rng(77004);
    std::vector<uint8_t> ramp(kRKGfxRampBytes);
    for (int c = 0; c < 400; ++c) {
        const RKGfxGradientParams p = RandomLinear(rng, ramp);
        const RKGradientLinearClamp box = RandomClamp(rng);
        float u0, v0;
        double du, dv;
        RandomWalkStart(rng, u0, du);
        RandomWalkStart(rng, v0, dv);
        uint32_t bits;
        std::memcpy(&bits, &u0, 4);
        bits ^= 1;
        float near;
        std::memcpy(&near, &bits, 4);
        const float starts[] = {u0, u0, near, u0, -u0, u0, 0.0f, -0.0f, 0.0f};
        const int32_t n = 1 + int32_t(rng() % 300);
        const int32_t lengths[] = {n, n, n, 1 + n / 3, n, n, n, n, n};
        for (int form : LinearForms()) {
            for (size_t i = 0; i < std::size(starts); ++i) {
                float u = starts[i], v = v0 + float(i % 2), gu = u, gv = v;
                const std::vector<int32_t> want = OneStepAtATime(p, box, u, v, du, dv, lengths[i]);
                std::vector<int32_t> got(static_cast<size_t>(lengths[i]), -1);
                RKGradientLinearIndices(p, box, gu, gv, du, dv, lengths[i], got.data(), form);
                ASSERT_EQ(got, want) << "case " << c << " form " << form << " row " << i;
                EXPECT_EQ(std::memcmp(&gu, &u, 4), 0);
                EXPECT_EQ(std::memcmp(&gv, &v, 4), 0);
            }
        }
    }
}

namespace {

template <int Depth, bool Alpha, bool Translucent>
void CompareWalks(std::mt19937& rng)
{
    constexpr int bpp = Depth == 15 || Depth == 16 ? 2 : Depth / 8;
    constexpr int width = 700;
    std::vector<uint8_t> ramp(kRKGfxRampBytes);
    for (int c = 0; c < 60; ++c) {
        RKGfxGradientParams p = RandomLinear(rng, ramp);
        std::vector<uint8_t> dest(size_t(width) * bpp + 3), alpha(width + 3), coverage(width);
        for (auto& b : dest)
            b = uint8_t(rng());
        for (auto& b : alpha)
            b = rng() % 4 == 0 ? 0 : uint8_t(rng());
        for (auto& b : coverage)
            b = rng() % 3 == 0 ? 0 : uint8_t(rng());
        // Odd widths from unaligned starts, both kinds, a gap between.
        std::vector<RKGfxSpan> spans;
        int32_t x = int32_t(rng() % 9);
        while (x < width - 1) {
            const int32_t len = 1 + int32_t(rng() % std::min<uint32_t>(uint32_t(width - x - 1), 333u));
            spans.push_back({x, x + len, rng() % 4 == 0 ? 2 : 1});
            x += len + int32_t(rng() % 5);
        }
        const uint32_t offset = rng() % 4; // rows that start off the word
        RKGfxSpanContext ctx{};
        ctx.params = &p;
        ctx.clamp = rng() % 2 ? RKRect(-100000, -100000, 100000, 100000) : RKRect(20, -50, 500, 50);
        ctx.transparency = uint8_t(rng());
        ctx.originX = int32_t(rng() % 40) - 20;
        float u, v;
        double sdu, sdv;
        RandomWalkStart(rng, u, sdu);
        RandomWalkStart(rng, v, sdv);
        const float du = rng() % 2 ? 1.0f : float(sdu), dv = rng() % 2 ? 0.0f : float(sdv);
        std::vector<uint8_t> wantDest = dest, wantAlpha = alpha;
        auto run = [&](auto routine, std::vector<uint8_t>& d, std::vector<uint8_t>& a) {
            ctx.destRow = d.data() + offset;
            ctx.destAlphaRow = a.data() + offset;
            RKGfxSpanLine line{coverage.data(), 0, spans.data(), int32_t(spans.size()), 0};
            routine(&ctx, &line, u, v, &du, &dv);
        };
        run(&RKGradientSpanWalk<0, Depth, Alpha, Translucent, 0, true>, wantDest, wantAlpha);
        run(&RKGradientSpanWalk<0, Depth, Alpha, Translucent, 0>, dest, alpha);
        ASSERT_EQ(dest, wantDest) << "depth " << Depth << " alpha " << Alpha << " translucent " << Translucent
                                  << " case " << c;
        ASSERT_EQ(alpha, wantAlpha);
    }
}

template <int Depth>
void CompareDepth(std::mt19937& rng)
{
    CompareWalks<Depth, false, false>(rng);
    CompareWalks<Depth, false, true>(rng);
    CompareWalks<Depth, true, false>(rng);
    CompareWalks<Depth, true, true>(rng);
}

} // namespace

TEST(GradientLinearRuns, SpansMatchThePerPixelWalk)
{
    std::mt19937 rng(77003);
    CompareDepth<15>(rng);
    CompareDepth<16>(rng);
    CompareDepth<24>(rng);
    CompareDepth<32>(rng);
}

// A gradient along one coordinate whose other coordinate stays put: rows
// that start again from the same place (the other coordinate anywhere,
// either zero), then from one a bit away, with another length, origin,
// scale, clamp or direction, each against the walk one step at a time.
TEST(GradientLinearRuns, RowsAlongOneCoordinateMatchOneStepAtATime)
{
    std::mt19937 rng(77005);
    std::vector<uint8_t> ramp(kRKGfxRampBytes);
    for (int c = 0; c < 300; ++c) {
        RKGfxGradientParams p = RandomLinear(rng, ramp);
        const bool alongU = c % 2 == 0;
        p.slope = alongU ? 0.0f : 1e30f;
        p.inverseSlope = 0.0f;
        RKGradientLinearClamp box = RandomClamp(rng);
        float start, other;
        double step, unused;
        RandomWalkStart(rng, start, step);
        RandomWalkStart(rng, other, unused);
        uint32_t bits;
        std::memcpy(&bits, &start, 4);
        bits ^= 1;
        float near;
        std::memcpy(&near, &bits, 4);
        const int32_t n = 1 + int32_t(rng() % 256);
        struct Row {
            float start, other;
            int32_t n;
            int change; // 0 none, 1 origin, 2 scale, 3 clamp, 4 direction
        } rows[] = {{start, other, n, 0},        {start, other + 3.0f, n, 0}, {start, -0.0f, n, 0},
                    {start, 0.0f, n, 0},         {near, other, n, 0},         {start, other, 1 + n / 2, 0},
                    {start, other, n, 1},        {start, other, n, 2},        {start, other, n, 3},
                    {start, other, n, 4},        {-start, other, n, 0},       {start, other, n, 0}};
        for (int form : LinearForms()) {
            for (size_t i = 0; i < std::size(rows); ++i) {
                const Row& r = rows[i];
                if (r.change == 1)
                    (alongU ? p.originX : p.originY) += 1.0f;
                else if (r.change == 2)
                    p.linearScale *= 1.5f;
                else if (r.change == 3)
                    (alongU ? box.right : box.bottom) -= 7.0f;
                else if (r.change == 4)
                    p.reverse ^= 1;
                float u = alongU ? r.start : r.other, v = alongU ? r.other : r.start;
                const double du = alongU ? step : 0.0, dv = alongU ? 0.0 : step;
                float gu = u, gv = v;
                const std::vector<int32_t> want = OneStepAtATime(p, box, u, v, du, dv, r.n);
                std::vector<int32_t> got(static_cast<size_t>(r.n), -1);
                RKGradientLinearIndices(p, box, gu, gv, du, dv, r.n, got.data(), form);
                ASSERT_EQ(got, want) << "case " << c << " form " << form << " row " << i;
                EXPECT_EQ(std::memcmp(&gu, &u, 4), 0) << "case " << c << " row " << i;
                EXPECT_EQ(std::memcmp(&gv, &v, 4), 0) << "case " << c << " row " << i;
            }
        }
    }
}

namespace {

// Full spans of a gradient along the coordinate that does not move along
// them, one colour each, against the per-pixel walk.
template <int Depth, bool Alpha, bool Translucent>
void CompareStillWalks(std::mt19937& rng)
{
    constexpr int bpp = Depth / 8;
    constexpr int width = 300;
    std::vector<uint8_t> ramp(kRKGfxRampBytes);
    for (int c = 0; c < 40; ++c) {
        RKGfxGradientParams p = RandomLinear(rng, ramp);
        const bool alongU = c % 2 == 0;
        p.slope = alongU ? 0.0f : 1e30f;
        p.inverseSlope = 0.0f;
        std::vector<uint8_t> dest(size_t(width) * bpp + 3), alpha(width + 3), coverage(width);
        for (auto& b : dest)
            b = uint8_t(rng());
        for (auto& b : alpha)
            b = rng() % 4 == 0 ? 0 : uint8_t(rng());
        for (auto& b : coverage)
            b = uint8_t(rng());
        std::vector<RKGfxSpan> spans;
        for (int32_t x = int32_t(rng() % 5); x < width - 1;) {
            const int32_t len = 1 + int32_t(rng() % std::min<uint32_t>(uint32_t(width - x - 1), 90u));
            spans.push_back({x, x + len, rng() % 5 == 0 ? 2 : 1});
            x += len + int32_t(rng() % 4);
        }
        RKGfxSpanContext ctx{};
        ctx.params = &p;
        ctx.clamp = rng() % 2 ? RKRect(-100000, -100000, 100000, 100000) : RKRect(20, -50, 200, 50);
        ctx.transparency = uint8_t(rng() % 2 ? 0 : rng());
        ctx.originX = int32_t(rng() % 40) - 20;
        float u, v;
        double su, sv;
        RandomWalkStart(rng, u, su);
        RandomWalkStart(rng, v, sv);
        const float moving = rng() % 2 ? 1.0f : float(alongU ? sv : su);
        const float du = alongU ? 0.0f : moving, dv = alongU ? moving : 0.0f;
        std::vector<uint8_t> wantDest = dest, wantAlpha = alpha;
        const uint32_t offset = rng() % 4;
        auto run = [&](auto routine, std::vector<uint8_t>& d, std::vector<uint8_t>& a) {
            ctx.destRow = d.data() + offset;
            ctx.destAlphaRow = a.data() + offset;
            RKGfxSpanLine line{coverage.data(), 0, spans.data(), int32_t(spans.size()), 0};
            routine(&ctx, &line, u, v, &du, &dv);
        };
        run(&RKGradientSpanWalk<0, Depth, Alpha, Translucent, 0, true>, wantDest, wantAlpha);
        run(&RKGradientSpanWalk<0, Depth, Alpha, Translucent, 0>, dest, alpha);
        ASSERT_EQ(dest, wantDest) << "depth " << Depth << " alpha " << Alpha << " translucent " << Translucent
                                  << " case " << c;
        ASSERT_EQ(alpha, wantAlpha);
    }
}

} // namespace

TEST(GradientLinearRuns, SpansAlongTheStillCoordinateMatchThePerPixelWalk)
{
    std::mt19937 rng(77006);
    CompareStillWalks<24, false, false>(rng);
    CompareStillWalks<24, true, true>(rng);
    CompareStillWalks<32, false, false>(rng);
    CompareStillWalks<32, false, true>(rng);
    CompareStillWalks<32, true, false>(rng);
    CompareStillWalks<32, true, true>(rng);
}
