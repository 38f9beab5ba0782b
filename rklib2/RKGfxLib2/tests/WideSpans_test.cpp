// The whole-span forms of the texture span routines write what the
// per-pixel kernels write, byte for byte and alpha for alpha: seeded random
// texels, alphas heavy in 0 and 255, full and coverage spans of odd widths
// at unaligned starts, clipped by the clamp rectangle, on every path and
// depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/mman.h>

#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"

namespace {

// Maps a path number onto the routine of one template form.
template <template <int> class Form>
RKGfxSpanRoutine OnPath(int path)
{
    switch (path) {
    case RK_SPAN_PATH_PLAIN:
        return Form<RK_SPAN_PATH_PLAIN>::routine;
    case RK_SPAN_PATH_MMX:
        return Form<RK_SPAN_PATH_MMX>::routine;
    case RK_SPAN_PATH_3DNOW:
        return Form<RK_SPAN_PATH_3DNOW>::routine;
    default:
        return Form<RK_SPAN_PATH_SSE>::routine;
    }
}

template <int Depth, int Kind, bool Wide>
struct CopyForm {
    template <int Path>
    struct At {
        static constexpr RKGfxSpanRoutine routine = &RKSpanCopyWalk<Depth, Kind, false, Path, Wide>;
    };
};

template <int Depth, bool Wide>
struct TranslucentNearestForm {
    template <int Path>
    struct At {
        static constexpr RKGfxSpanRoutine routine =
            &RKSpanNearestWalk<Depth, 0, true, Path, RKWriteCombineMemorySink, false, Wide>;
    };
};

template <template <int, bool> class Form>
RKGfxSpanRoutine AtDepth(int depth, int path, bool wide)
{
    switch (depth) {
    case 15:
        return wide ? OnPath<Form<15, true>::template At>(path) : OnPath<Form<15, false>::template At>(path);
    case 16:
        return wide ? OnPath<Form<16, true>::template At>(path) : OnPath<Form<16, false>::template At>(path);
    case 24:
        return wide ? OnPath<Form<24, true>::template At>(path) : OnPath<Form<24, false>::template At>(path);
    default:
        return wide ? OnPath<Form<32, true>::template At>(path) : OnPath<Form<32, false>::template At>(path);
    }
}

template <int Depth, bool Wide>
using CopyKind0 = CopyForm<Depth, 0, Wide>;
template <int Depth, bool Wide>
using CopyKind1 = CopyForm<Depth, 1, Wide>;
template <int Depth, bool Wide>
using CopyKind2 = CopyForm<Depth, 2, Wide>;
template <int Depth, bool Wide>
using CopyKind3 = CopyForm<Depth, 3, Wide>;

RKGfxSpanRoutine Copy(int kind, int depth, int path, bool wide)
{
    switch (kind) {
    case 0:
        return AtDepth<CopyKind0>(depth, path, wide);
    case 1:
        return AtDepth<CopyKind1>(depth, path, wide);
    case 2:
        return AtDepth<CopyKind2>(depth, path, wide);
    default:
        return AtDepth<CopyKind3>(depth, path, wide);
    }
}

uint8_t SkewedByte(std::mt19937& rng)
{
    const uint32_t r = rng() % 8;
    return r == 0 ? 0 : r == 1 ? 255 : uint8_t(rng());
}

// A 48 x 3 texture and a 64-pixel line with their alpha planes, random
// spans over the line and a clamp rectangle cut in on either side.
struct WideRig {
    static constexpr int kTexW = 48, kTexH = 3, kDestW = 64;
    int bpp;
    std::vector<uint8_t> tex, texAlpha, dest, destAlpha, coverage;
    std::vector<RKGfxSpan> spans;
    RKGfxSpanContext ctx{};

    WideRig(int depth, std::mt19937& rng)
        : bpp(depth == 15 || depth == 16 ? 2 : depth / 8), tex(size_t(kTexW) * kTexH * bpp),
          texAlpha(size_t(kTexW) * kTexH), dest(size_t(kDestW) * bpp + 16), destAlpha(kDestW), coverage(kDestW)
    {
        for (auto& b : tex)
            b = uint8_t(rng());
        for (auto& b : dest)
            b = uint8_t(rng());
        for (auto* plane : {&texAlpha, &destAlpha, &coverage})
            for (auto& b : *plane)
                b = SkewedByte(rng);
        for (int x = int(rng() % 3); x < kDestW - 1;) {
            const int x1 = std::min(kDestW, x + 1 + int(rng() % 23));
            spans.push_back({x, x1, rng() % 3 ? 1 : 2});
            x = x1 + int(rng() % 3);
        }
        ctx.clamp = RKRect(int(rng() % 4), 0, kTexW - 1 - int(rng() % 4), kTexH - 1 - int(rng() % 2));
        ctx.originX = int(rng() % 5);
        ctx.sourcePitch = kTexW * bpp;
        ctx.sourceAlphaPitch = kTexW;
        ctx.transparency = SkewedByte(rng);
    }

    // The line and its alpha row after r from (u, v) by (du, dv).
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> Run(RKGfxSpanRoutine r, float u, float v, float du,
                                                              float dv)
    {
        std::pair<std::vector<uint8_t>, std::vector<uint8_t>> out{dest, destAlpha};
        RKGfxSpanContext c = ctx;
        c.destRow = out.first.data();
        c.destAlphaRow = out.second.data();
        c.sourceOrigin = tex.data();
        c.sourceAlphaOrigin = texAlpha.data();
        RKGfxSpanLine line{coverage.data(), 0, spans.data(), int32_t(spans.size()), 0};
        r(&c, &line, u, v, &du, &dv);
        return out;
    }
};

std::string Where(int kind, int depth, int path, int trial)
{
    return "kind " + std::to_string(kind) + " depth " + std::to_string(depth) + " path " + std::to_string(path) +
           " trial " + std::to_string(trial);
}

TEST(WideSpans, OneToOneCopiesThroughAlphaPlanes)
{
    std::mt19937 rng(77);
    for (int kind : {0, 1, 2, 3})
        for (int depth : {15, 16, 24, 32})
            for (int path = 0; path < 4; ++path)
                for (int trial = 0; trial < 40; ++trial) {
                    WideRig rig(depth, rng);
                    // Every other trial, coverage in runs of 0 and 255 as a
                    // mask's rows hold them, so whole steps skip and copy.
                    if (trial % 2)
                        for (size_t x = 0; x < rig.coverage.size(); ++x)
                            if ((x / 9) % 3 != 2)
                                rig.coverage[x] = (x / 9) % 3 ? 255 : 0;
                    const float u = float(int(rng() % 9) - 6) + 0.25f, v = 1.5f;
                    EXPECT_EQ(rig.Run(Copy(kind, depth, path, true), u, v, 1.0f, 0.0f),
                              rig.Run(Copy(kind, depth, path, false), u, v, 1.0f, 0.0f))
                        << Where(kind, depth, path, trial);
                }
}

TEST(WideSpans, TranslucentNearestRuns)
{
    std::mt19937 rng(78);
    // Shrinking, enlarging, mirrored and clamped steps; a step across rows
    // keeps the per-pixel walk.
    const float steps[][2] = {{0.5f, 0.0f}, {1.7f, 0.0f}, {0.3f, 0.0f}, {-0.6f, 0.0f}, {3.1f, 0.0f}, {0.5f, 0.02f}};
    for (int depth : {15, 16, 24, 32})
        for (int path = 0; path < 4; ++path)
            for (int trial = 0; trial < 60; ++trial) {
                WideRig rig(depth, rng);
                const auto& step = steps[trial % 6];
                const float u = float(int(rng() % 40) - 8) + 0.37f, v = float(int(rng() % 5) - 1) + 0.5f;
                EXPECT_EQ(rig.Run(AtDepth<TranslucentNearestForm>(depth, path, true), u, v, step[0], step[1]),
                          rig.Run(AtDepth<TranslucentNearestForm>(depth, path, false), u, v, step[0], step[1]))
                    << Where(0, depth, path, trial);
            }
}


// Both planes at 32 bits over every pair of texture and destination alpha,
// so every new alpha (and its reciprocal) meets the whole-span form.
TEST(WideSpans, BothPlanesEveryAlphaPair)
{
    std::mt19937 rng(79);
    constexpr int kW = 256;
    std::vector<uint8_t> tex(size_t(kW) * 4), texAlpha(kW);
    for (auto& b : tex)
        b = uint8_t(rng());
    for (int t = 0; t < kW; ++t)
        texAlpha[size_t(t)] = uint8_t(t);
    for (int path : {RK_SPAN_PATH_MMX, RK_SPAN_PATH_SSE})
        for (int a = 0; a < 256; ++a) {
            std::vector<uint8_t> dest(size_t(kW) * 4);
            for (auto& b : dest)
                b = uint8_t(rng());
            std::vector<uint8_t> out[2], outAlpha[2];
            for (int wide = 0; wide < 2; ++wide) {
                out[wide] = dest;
                outAlpha[wide].assign(kW, uint8_t(a));
                RKGfxSpanContext ctx{};
                ctx.clamp = RKRect(0, 0, kW - 1, 0);
                ctx.sourceOrigin = tex.data();
                ctx.sourcePitch = kW * 4;
                ctx.sourceAlphaOrigin = texAlpha.data();
                ctx.sourceAlphaPitch = kW;
                ctx.destRow = out[wide].data();
                ctx.destAlphaRow = outAlpha[wide].data();
                RKGfxSpan span{0, kW, 1};
                RKGfxSpanLine line{nullptr, 0, &span, 1, 0};
                const float du = 1.0f, dv = 0.0f;
                Copy(3, 32, path, wide != 0)(&ctx, &line, 0.5f, 0.5f, &du, &dv);
            }
            EXPECT_EQ(out[1], out[0]) << "path " << path << " destination alpha " << a;
            EXPECT_EQ(outAlpha[1], outAlpha[0]) << "path " << path << " destination alpha " << a;
        }
}


// Opaque bilinear runs at 32 bits along a row: fractions near a column or a
// row (the column and whole-texel cases), steps either way, clamped and NaN
// starts.
TEST(WideSpans, BilinearRunsAlongARow)
{
    std::mt19937 rng(80);
    const RKGfxSpanRoutine routines[2][2] = {
        {&RKSpanBilinearWalk<32, 0, false, RK_SPAN_PATH_PLAIN, false>,
         &RKSpanBilinearWalk<32, 0, false, RK_SPAN_PATH_PLAIN, true>},
        {&RKSpanBilinearWalk<32, 0, false, RK_SPAN_PATH_MMX, false>,
         &RKSpanBilinearWalk<32, 0, false, RK_SPAN_PATH_MMX, true>},
    };
    const float steps[] = {0.7f, 0.3f, 1.9f, -0.6f, 1.0f, 0.0f, 1.0f / 512.0f};
    const float us[] = {-3.2f, 0.0f, 2.001f, 5.9985f, 20.5f, 3e7f, std::numeric_limits<float>::quiet_NaN()};
    const float vs[] = {1.0f, 1.002f, 1.998f, 1.5f, 0.3f, -2.0f, 9.0f};
    for (int path = 0; path < 2; ++path)
        for (int trial = 0; trial < 120; ++trial) {
            WideRig rig(32, rng);
            const float du = steps[rng() % 7], u = us[rng() % 7] + float(rng() % 4), v = vs[rng() % 7];
            EXPECT_EQ(rig.Run(routines[path][1], u, v, du, 0.0f), rig.Run(routines[path][0], u, v, du, 0.0f))
                << "path " << path << " trial " << trial << " u " << u << " du " << du << " v " << v;
        }
}


// A texture whose last byte ends a page with an unmapped page after it, so
// a read past the texture stops the test.
struct GuardedTexture {
    static constexpr size_t kPage = 4096;
    uint8_t* map = nullptr;
    size_t mapSize = 0;
    uint8_t* bytes = nullptr;
    explicit GuardedTexture(size_t n)
    {
        mapSize = (n + kPage - 1) / kPage * kPage + kPage;
        void* m = mmap(nullptr, mapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            return;
        map = static_cast<uint8_t*>(m);
        mprotect(map + mapSize - kPage, kPage, PROT_NONE);
        bytes = map + mapSize - kPage - n;
    }
    ~GuardedTexture()
    {
        if (map)
            munmap(map, mapSize);
    }
    GuardedTexture(const GuardedTexture&) = delete;
    GuardedTexture& operator=(const GuardedTexture&) = delete;
};

// The opaque bilinear walk at 24 or 32 bits on the plain or MMX path.
RKGfxSpanRoutine OpaqueBilinear(int depth, int path, bool wide)
{
    const RKGfxSpanRoutine r[2][2][2] = {
        {{&RKSpanBilinearWalk<24, 0, false, RK_SPAN_PATH_PLAIN, false>,
          &RKSpanBilinearWalk<24, 0, false, RK_SPAN_PATH_PLAIN, true>},
         {&RKSpanBilinearWalk<24, 0, false, RK_SPAN_PATH_MMX, false>,
          &RKSpanBilinearWalk<24, 0, false, RK_SPAN_PATH_MMX, true>}},
        {{&RKSpanBilinearWalk<32, 0, false, RK_SPAN_PATH_PLAIN, false>,
          &RKSpanBilinearWalk<32, 0, false, RK_SPAN_PATH_PLAIN, true>},
         {&RKSpanBilinearWalk<32, 0, false, RK_SPAN_PATH_MMX, false>,
          &RKSpanBilinearWalk<32, 0, false, RK_SPAN_PATH_MMX, true>}},
    };
    return r[depth == 32][path == RK_SPAN_PATH_MMX][wide];
}

// Opaque bilinear lines at 24 and 32 bits along a row and across rows
// (scaled, rotated, mirrored, steps that cross binades or fall half way
// between two of a binade's units): the whole-run form against the
// per-pixel walk over a tight texture, top-down and bottom-up, with the
// clamp rectangle at the texture's edge or cut in.
TEST(WideSpans, BilinearRunsAcrossRowsAndDepths)
{
    std::mt19937 rng(81);
    constexpr int kTexW = 37, kTexH = 23, kDestW = 90;
    const float half = 1.0f / 524288.0f; // half a unit of [32, 64)
    const float steps[][2] = {
        {0.7f, 0.0f},          {-0.6f, 0.0f},         {0.3f, 0.0f},         {1.0f, 0.0f},
        {1.9f, 0.0f},          {0.5f + half, 0.0f},   {1.0f / 512.0f, 0.0f}, {1e-5f, 0.0f},
        {0.0f, 0.0f},          {0.67f, 0.2f},         {0.2f, -0.67f},       {-0.45f, 0.31f},
        {0.013f, 0.9f},        {0.7f, 1e-3f},         {1.0f, 1.0f},         {0.5f, 0.5f},
        {0.0f, 0.3f},          {0.5f + half, -0.25f}, {0.25f, 0.5f + half},
    };
    const float us[] = {-3.2f, 0.0f, 2.001f, 5.9985f, 15.999f, 31.75f, 20.5f, 36.0f, 1e-30f, -5.3f};
    const float vs[] = {-2.0f, 0.3f, 1.002f, 5.5f, 11.998f, 22.0f, 21.9f, 1.0f};
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e7f};
    for (int depth : {24, 32}) {
        const int bpp = depth / 8;
        GuardedTexture texture(size_t(kTexW) * kTexH * bpp);
        ASSERT_NE(texture.bytes, nullptr);
        for (size_t i = 0; i < size_t(kTexW) * kTexH * bpp; ++i)
            texture.bytes[i] = uint8_t(rng());
        for (int path : {RK_SPAN_PATH_PLAIN, RK_SPAN_PATH_MMX})
            for (int trial = 0; trial < 400; ++trial) {
                const auto& step = steps[trial % (sizeof steps / sizeof steps[0])];
                float u = us[rng() % 10] + float(rng() % 4) * 0.125f, v = vs[rng() % 8];
                if (rng() % 16 == 0)
                    (rng() % 2 ? u : v) = odd[rng() % 3];
                // Every eighth line runs into the right edge of the last row
                // in memory, where a read past the texture meets the guard.
                const bool edge = trial % 8 == 0;
                if (edge) {
                    u = float(kTexW - 8) + float(rng() % 5) * 0.7f;
                    v = float(kTexH - 1);
                }
                RKGfxSpanContext ctx{};
                const bool cut = !edge && rng() % 2;
                ctx.clamp = cut ? RKRect(int(rng() % 3), int(rng() % 3), kTexW - 1 - int(rng() % 3),
                                         kTexH - 1 - int(rng() % 3))
                                : RKRect(0, 0, kTexW - 1, kTexH - 1);
                const bool bottomUp = !edge && rng() % 3 == 0;
                ctx.sourcePitch = bottomUp ? -kTexW * bpp : kTexW * bpp;
                ctx.sourceOrigin = texture.bytes + (bottomUp ? size_t(kTexH - 1) * kTexW * bpp : 0);
                ctx.originX = int(rng() % 5);
                std::vector<RKGfxSpan> spans;
                for (int x = int(rng() % 3); x < kDestW - 1;) {
                    const int x1 = std::min(kDestW, x + 1 + int(rng() % 40));
                    spans.push_back({x, x1, rng() % 4 ? 1 : 2});
                    x = x1 + int(rng() % 3);
                }
                std::vector<uint8_t> coverage(kDestW), start(size_t(kDestW) * bpp);
                for (auto& b : coverage)
                    b = SkewedByte(rng);
                for (auto& b : start)
                    b = uint8_t(rng());
                std::vector<uint8_t> out[2];
                for (int wide = 0; wide < 2; ++wide) {
                    out[wide] = start;
                    RKGfxSpanContext c = ctx;
                    c.destRow = out[wide].data();
                    RKGfxSpanLine line{coverage.data(), 0, spans.data(), int32_t(spans.size()), 0};
                    float du = step[0], dv = step[1];
                    OpaqueBilinear(depth, path, wide != 0)(&c, &line, u, v, &du, &dv);
                }
                EXPECT_EQ(out[1], out[0]) << "depth " << depth << " path " << path << " trial " << trial << " u "
                                          << u << " v " << v << " du " << step[0] << " dv " << step[1];
            }
    }
}

RK_SPAN_AVX2 void Lanes8(float& x, RKSpanBilinearDetail::FloatSteps& s, float* out)
{
    _mm256_store_ps(out, RKSpanBilinearDetail::Positions8(x, s));
}

// Eight positions at once are the eight serial adds, bit for bit: steps
// across binades, to and through zero, half way between two units of a
// binade, tiny and huge.
TEST(WideSpans, EightPositionsAtOnceAreTheSerialAdds)
{
    if (!RKSpanWideSteps())
        GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(82);
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    for (int trial = 0; trial < 20000; ++trial) {
        const int e = int(rng() % 40) - 20;
        float x = std::ldexp(float(rng() % 100000) / 100000.0f + 0.5f, e) * (rng() % 4 ? 1.0f : -1.0f);
        float du;
        switch (rng() % 5) {
        case 0: // half way between two units of x's binade
            du = std::ldexp(float(rng() % 64) + 0.5f, std::ilogb(x) - 23);
            break;
        case 1:
            du = std::ldexp(float(rng() % 1000) / 1000.0f, e - int(rng() % 6)) * (rng() % 2 ? 1.0f : -1.0f);
            break;
        case 2:
            du = -x / float(1 + rng() % 40); // down through zero
            break;
        case 3:
            du = std::ldexp(1.0f, e - int(rng() % 30)) * (1.0f + float(rng() % 7) / 8.0f);
            break;
        default: {
            // Down onto the binade's lower bound from above, the step 3/8 of
            // a unit past a whole number of units: the add there rounds on
            // the finer grid below.
            const int q = 1 + int(rng() % 1000);
            const float unit = std::ldexp(1.0f, e - 23);
            du = -(float(q) + 0.375f) * unit;
            x = std::ldexp(1.0f, e) + float(q * int(1 + rng() % 8)) * unit;
        }
        }
        RKSpanBilinearDetail::FloatSteps s{du};
        float serial = x, wide = x;
        for (int block = 0; block < 12; ++block) {
            alignas(32) float lanes[8];
            Lanes8(wide, s, lanes);
            for (int k = 0; k < 8; ++k, serial += du)
                ASSERT_EQ(bits(lanes[k]), bits(serial)) << "x " << x << " du " << du << " block " << block;
            ASSERT_EQ(bits(wide), bits(serial));
        }
    }
}

} // namespace
