// Texture span routines over a 1024 x 768 destination beside pixman doing
// the same composite: scaled and rotated nearest-texel copies against
// NEAREST, one-to-one copies against SRC, translucent copies against OVER
// with a solid mask, and copies through the alpha planes (texture's,
// destination's, both) against OVER on a8r8g8b8; bilinear copies, scaled
// and rotated, against BILINEAR, and over areas of 1, 10 and 100 units.
// Counter "ratio" is ours / pixman's over the run. The routines are called
// line by line with one full span, on this processor's path.
#include <benchmark/benchmark.h>

#include "bench/RKBenchCompare.h"
#include <pixman.h>

#include <chrono>
#include <cmath>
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

// Rotated by kAngle and scaled by kScale about the origin, moved by kShift:
// texel = rotation x pixel x scale + shift.
constexpr double kAngle = 0.3, kScale = 0.7, kShift = 200;

void DrawRotated(RKGfxSpanRoutine r, Planes& p)
{
    RKGfxSpanContext ctx{};
    ctx.clamp = RKRect(0, 0, TW - 1, TH - 1);
    ctx.sourceOrigin = reinterpret_cast<uint8_t*>(p.tex.data());
    ctx.sourcePitch = p.texStride;
    RKGfxSpan span{0, W, 1};
    RKGfxSpanLine line{nullptr, 0, &span, 1, 0};
    const float c = float(std::cos(kAngle) * kScale), s = float(std::sin(kAngle) * kScale);
    for (int y = 0; y < H; ++y) {
        ctx.destRow = reinterpret_cast<uint8_t*>(p.dest.data()) + size_t(y) * p.destStride;
        const float py = float(y) + 0.5f;
        r(&ctx, &line, 0.5f * c - py * s + float(kShift), 0.5f * s + py * c + float(kShift), &c, &s);
    }
}

void PixmanRotated(Planes& p, const Format& f, pixman_filter_t filter = PIXMAN_FILTER_NEAREST)
{
    pixman_image_t* src = pixman_image_create_bits(f.code, TW, TH, p.tex.data(), p.texStride);
    pixman_image_t* dst = pixman_image_create_bits(f.code, W, H, p.dest.data(), p.destStride);
    const double c = std::cos(kAngle) * kScale, s = std::sin(kAngle) * kScale;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(c);
    t.matrix[0][1] = pixman_double_to_fixed(-s);
    t.matrix[0][2] = pixman_double_to_fixed(kShift);
    t.matrix[1][0] = pixman_double_to_fixed(s);
    t.matrix[1][1] = pixman_double_to_fixed(c);
    t.matrix[1][2] = pixman_double_to_fixed(kShift);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
    pixman_image_unref(src);
    pixman_image_unref(dst);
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

// Scaled copies of the texture kind in the format of the state's argument
// against pixman's composite of the same scale, filter and (with a
// transparency) solid mask.
void Scaled(benchmark::State& state, int32_t kind, double scale, uint8_t transparency, pixman_op_t op,
            pixman_filter_t filter)
{
    const Format& f = kFormats[state.range(0)];
    Planes p(f.bpp);
    RKGfxSpanRoutine r = RKTextureSpans::Routine(Row(), kind, 0, f.depth);
    Compare(
        state, [&] { DrawLines(r, p, f.bpp, float(scale), transparency); },
        [&] { Pixman(p, f, op, scale, filter, transparency != 0); });
}

// Rotated copies of the texture kind against pixman's of the filter.
void Rotated(benchmark::State& state, int32_t kind, pixman_filter_t filter)
{
    const Format& f = kFormats[state.range(0)];
    Planes p(f.bpp);
    RKGfxSpanRoutine r = RKTextureSpans::Routine(Row(), kind, 0, f.depth);
    Compare(state, [&] { DrawRotated(r, p); }, [&] { PixmanRotated(p, f, filter); });
}

void BM_NearestScaled(benchmark::State& state)
{
    Scaled(state, RK_TEXTURE_NEAREST, 0.5, 0, PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST);
}

void BM_OneToOne(benchmark::State& state)
{
    Scaled(state, RK_TEXTURE_COPY, 1.0, 0, PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST);
}

void BM_TranslucentNearest(benchmark::State& state)
{
    Scaled(state, RK_TEXTURE_NEAREST_TRANSLUCENT, 0.5, 128, PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST);
}

void BM_NearestRotated(benchmark::State& state)
{
    Rotated(state, RK_TEXTURE_NEAREST, PIXMAN_FILTER_NEAREST);
}

// One-to-one copies at 32 bits through alpha kind 1 (texture's plane), 2
// (destination's) or 3 (both); pixman composites a8r8g8b8 OVER a8r8g8b8.
void BM_AlphaPlanes(benchmark::State& state)
{
    const int kind = int(state.range(0));
    Planes p(4);
    std::vector<uint8_t> texAlpha(size_t(TW) * TH), destAlpha(size_t(W) * H);
    std::mt19937 rng(5);
    for (auto& a : texAlpha)
        a = uint8_t(rng());
    RKGfxSpanRoutine r = RKTextureSpans::Routine(Row(), RK_TEXTURE_COPY, kind, 32);
    auto ours = [&] {
        RKGfxSpanContext ctx{};
        ctx.clamp = RKRect(0, 0, TW - 1, TH - 1);
        ctx.sourceOrigin = reinterpret_cast<uint8_t*>(p.tex.data());
        ctx.sourcePitch = p.texStride;
        ctx.sourceAlphaOrigin = texAlpha.data();
        ctx.sourceAlphaPitch = TW;
        RKGfxSpan span{0, W, 1};
        RKGfxSpanLine line{nullptr, 0, &span, 1, 0};
        const float du = 1, dv = 0;
        for (int y = 0; y < H; ++y) {
            ctx.destRow = reinterpret_cast<uint8_t*>(p.dest.data()) + size_t(y) * p.destStride;
            ctx.destAlphaRow = destAlpha.data() + size_t(y) * W;
            r(&ctx, &line, 0.5f, float(y) + 0.5f, &du, &dv);
        }
    };
    auto theirs = [&] {
        pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, TW, TH, p.tex.data(), p.texStride);
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, p.dest.data(), p.destStride);
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
        pixman_image_unref(src);
        pixman_image_unref(dst);
    };
    RKBench::Compare(state, ours, theirs, 2.0);
    state.SetItemsProcessed(int64_t(state.iterations()) * W * H);
}

// Bilinear: the one sub-table of every processor row.
void BM_BilinearScaled(benchmark::State& state)
{
    Scaled(state, RK_TEXTURE_BILINEAR, 0.7, 0, PIXMAN_OP_SRC, PIXMAN_FILTER_BILINEAR);
}

void BM_BilinearRotated(benchmark::State& state)
{
    Rotated(state, RK_TEXTURE_BILINEAR, PIXMAN_FILTER_BILINEAR);
}

// Rotated bilinear copies at 32 bits over 1, 10 and 100 hundredths of the
// destination (7, 76 and 768 lines): the time per pixel should not grow
// with the area.
void BM_BilinearArea(benchmark::State& state)
{
    const int lines = int(state.range(0)) * H / 100;
    const Format& f = kFormats[3];
    Planes p(f.bpp);
    RKGfxSpanRoutine r = RKTextureSpans::Routine(Row(), RK_TEXTURE_BILINEAR, 0, 32);
    const float c = float(std::cos(kAngle) * kScale), s = float(std::sin(kAngle) * kScale);
    auto ours = [&] {
        RKGfxSpanContext ctx{};
        ctx.clamp = RKRect(0, 0, TW - 1, TH - 1);
        ctx.sourceOrigin = reinterpret_cast<uint8_t*>(p.tex.data());
        ctx.sourcePitch = p.texStride;
        RKGfxSpan span{0, W, 1};
        RKGfxSpanLine line{nullptr, 0, &span, 1, 0};
        for (int y = 0; y < lines; ++y) {
            ctx.destRow = reinterpret_cast<uint8_t*>(p.dest.data()) + size_t(y) * p.destStride;
            const float py = float(y) + 0.5f;
            r(&ctx, &line, 0.5f * c - py * s + float(kShift), 0.5f * s + py * c + float(kShift), &c, &s);
        }
    };
    auto theirs = [&] {
        pixman_image_t* src = pixman_image_create_bits(f.code, TW, TH, p.tex.data(), p.texStride);
        pixman_image_t* dst = pixman_image_create_bits(f.code, W, lines, p.dest.data(), p.destStride);
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(std::cos(kAngle) * kScale);
        t.matrix[0][1] = pixman_double_to_fixed(-std::sin(kAngle) * kScale);
        t.matrix[0][2] = pixman_double_to_fixed(kShift);
        t.matrix[1][0] = pixman_double_to_fixed(std::sin(kAngle) * kScale);
        t.matrix[1][1] = pixman_double_to_fixed(std::cos(kAngle) * kScale);
        t.matrix[1][2] = pixman_double_to_fixed(kShift);
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, lines);
        pixman_image_unref(src);
        pixman_image_unref(dst);
    };
    RKBench::Compare(state, ours, theirs, 1.0);
    state.SetItemsProcessed(int64_t(state.iterations()) * W * lines);
}

} // namespace

BENCHMARK(BM_BilinearScaled)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearRotated)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearArea)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestRotated)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaPlanes)->DenseRange(1, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestScaled)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneToOne)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslucentNearest)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
