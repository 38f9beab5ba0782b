// Texture span routines over a 1024 x 768 destination beside pixman doing
// the same composite: scaled nearest-texel copies against NEAREST, one-to-one
// copies against SRC, translucent copies against OVER with a solid mask.
// Counter "ratio" is ours / pixman's over the run. The routines are called
// line by line with one full span, on this processor's path.
#include <benchmark/benchmark.h>

#include "bench/RKBenchCompare.h"
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"

namespace {

constexpr int W = 1024, H = 768, TW = 1024, TH = 768;

struct Format {
    int depth;
    pixman_format_code_t code;
    int bpp;
};
const Format kFormats[4] = {{15, PIXMAN_x1r5g5b5, 2}, {16, PIXMAN_r5g6b5, 2}, {24, PIXMAN_r8g8b8, 3},
                            {32, PIXMAN_x8r8g8b8, 4}};

struct Planes {
    std::vector<uint32_t> tex, dest;
    int texStride, destStride;
    explicit Planes(int bpp)
        : texStride(((TW * bpp) + 3) & ~3), destStride(((W * bpp) + 3) & ~3)
    {
        std::mt19937 rng(3);
        tex.resize(size_t(texStride) * TH / 4);
        dest.resize(size_t(destStride) * H / 4);
        for (auto& v : tex)
            v = rng();
    }
};

void Compare(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& theirs)
{
    RKBench::Compare(state, ours, theirs, 1.0);
    state.SetItemsProcessed(int64_t(state.iterations()) * W * H);
}

// Every destination line through the routine; texel = pixel * scale.
void DrawLines(RKGfxSpanRoutine r, Planes& p, int bpp, float scale, uint8_t transparency)
{
    RKGfxSpanContext ctx{};
    ctx.clamp = RKRect(0, 0, TW - 1, TH - 1);
    ctx.sourceOrigin = reinterpret_cast<uint8_t*>(p.tex.data());
    ctx.sourcePitch = p.texStride;
    ctx.transparency = transparency;
    RKGfxSpan span{0, W, 1};
    RKGfxSpanLine line{nullptr, 0, &span, 1, 0};
    float du = scale, dv = 0.0f;
    for (int y = 0; y < H; ++y) {
        ctx.destRow = reinterpret_cast<uint8_t*>(p.dest.data()) + size_t(y) * p.destStride;
        (void)bpp;
        r(&ctx, &line, 0.5f * scale, (float(y) + 0.5f) * scale, &du, &dv);
    }
}

void Pixman(Planes& p, const Format& f, pixman_op_t op, double scale, pixman_filter_t filter, bool mask)
{
    pixman_image_t* src = pixman_image_create_bits(f.code, TW, TH, p.tex.data(), p.texStride);
    pixman_image_t* dst = pixman_image_create_bits(f.code, W, H, p.dest.data(), p.destStride);
    if (scale != 1.0) { // an identity transform would keep pixman off its blit path
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
        pixman_image_set_transform(src, &t);
    }
    pixman_image_set_filter(src, filter, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_t* m = nullptr;
    if (mask) {
        pixman_color_t c{0, 0, 0, 0x8000};
        m = pixman_image_create_solid_fill(&c);
    }
    pixman_image_composite32(op, src, m, dst, 0, 0, 0, 0, 0, 0, W, H);
    if (m)
        pixman_image_unref(m);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

int Row() { return RKGfxSpanSelectors::TextureRow(false); }

void BM_NearestScaled(benchmark::State& state)
{
    const Format& f = kFormats[state.range(0)];
    Planes p(f.bpp);
    RKGfxSpanRoutine r = RKTextureSpans::Routine(Row(), RK_TEXTURE_NEAREST, 0, f.depth);
    Compare(
        state, [&] { DrawLines(r, p, f.bpp, 0.5f, 0); },
        [&] { Pixman(p, f, PIXMAN_OP_SRC, 0.5, PIXMAN_FILTER_NEAREST, false); });
}

void BM_OneToOne(benchmark::State& state)
{
    const Format& f = kFormats[state.range(0)];
    Planes p(f.bpp);
    RKGfxSpanRoutine r = RKTextureSpans::Routine(Row(), RK_TEXTURE_COPY, 0, f.depth);
    Compare(
        state, [&] { DrawLines(r, p, f.bpp, 1.0f, 0); },
        [&] { Pixman(p, f, PIXMAN_OP_SRC, 1.0, PIXMAN_FILTER_NEAREST, false); });
}

void BM_TranslucentNearest(benchmark::State& state)
{
    const Format& f = kFormats[state.range(0)];
    Planes p(f.bpp);
    RKGfxSpanRoutine r = RKTextureSpans::Routine(Row(), RK_TEXTURE_NEAREST_TRANSLUCENT, 0, f.depth);
    Compare(
        state, [&] { DrawLines(r, p, f.bpp, 0.5f, 128); },
        [&] { Pixman(p, f, PIXMAN_OP_OVER, 0.5, PIXMAN_FILTER_NEAREST, true); });
}

} // namespace

BENCHMARK(BM_NearestScaled)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneToOne)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslucentNearest)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
