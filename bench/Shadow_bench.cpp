// Shadow, glow and blur pixel work at 1024x768 beside pixman: the hard and
// soft destination-over kernels against OVER_REVERSE of a solid colour
// through an a8 mask onto a8r8g8b8 (both start from the same saved target
// every iteration, the copy timed on both sides); the softest blurred mask
// against pixman's 7x7 CONVOLUTION filter on a8; the box blur against
// pixman's separable convolution of the same window; the flare's growth
// against an 11x11 convolution. Counter "ratio" is
// ours / theirs over the run, "goal" its bound.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxObject/RKGfxBlur.h"
#include "rklib2/RKGfxObject/RKGfxFlare.h"
#include "rklib2/RKGfxObject/RKGfxGreyscaleTexture.h"
#include "rklib2/RKGfxObject/RKShadowComposite.h"

namespace {

constexpr int W = 1024, H = 768;

using RKBench::Compare;

// A silhouette of discs and bars with soft edges.
std::vector<uint8_t> Silhouette()
{
    std::vector<uint8_t> a(size_t(W) * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int cx = x % 128 - 64, cy = y % 96 - 48;
            const int d = cx * cx + cy * cy;
            a[size_t(y) * W + x] = d < 900 ? 255 : d < 1300 ? uint8_t((1300 - d) * 255 / 400) : 0;
        }
    return a;
}

RKGfxPixelFormat Format(int depth)
{
    RKGfxPixelFormat f;
    f.SetDepth(depth == 15 ? 16 : depth, depth == 16);
    return f;
}

int Bytes(int depth)
{
    return depth == 15 || depth == 16 ? 2 : depth / 8;
}

void BM_ShadowComposite(benchmark::State& state)
{
    const int depth = int(state.range(0));
    const bool soft = state.range(1) != 0;
    const std::vector<uint8_t> silhouette = Silhouette();
    std::vector<uint8_t> mask = silhouette;
    for (size_t i = 0; i < mask.size(); ++i)
        mask[(i + W * 3 + 5) % mask.size()] = silhouette[i];
    const int pitch = W * Bytes(depth);
    std::vector<uint8_t> savedPixels(size_t(pitch) * H, 0x80), pixels = savedPixels, alpha = silhouette;
    RKGfxPixelBuffer px(Format(depth), RKRect(0, 0, W, H), pitch, pixels.data());
    RKGfxPixelFormat f8;
    f8.SetDepth(8, false);
    RKGfxPixelBuffer al(f8, RKRect(0, 0, W, H), W, alpha.data()), mk(f8, RKRect(0, 0, W, H), W, mask.data());

    std::vector<uint32_t> savedTheirs(size_t(W) * H), theirs(size_t(W) * H);
    for (size_t i = 0; i < savedTheirs.size(); ++i)
        savedTheirs[i] = uint32_t(silhouette[i]) << 24 | uint32_t(silhouette[i] / 2) * 0x010101u;
    std::vector<uint8_t> theirMask = soft ? mask : silhouette;
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, theirs.data(), W * 4);
    pixman_image_t* m = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(theirMask.data()), W);
    pixman_color_t red = {0xFFFF, 0, 0, 0xFFFF};
    pixman_image_t* src = pixman_image_create_solid_fill(&red);
    Compare(
        state,
        [&] {
            std::memcpy(pixels.data(), savedPixels.data(), pixels.size());
            std::memcpy(alpha.data(), silhouette.data(), alpha.size());
            if (soft)
                RKShadowComposite::SoftOpaque(&mk, &px, &al, RKRect(0, 0, W, H), 0xFF, RKPoint(0, 0));
            else
                RKShadowComposite::HardOpaque(&px, &al, RKRect(0, 0, W, H), RKPoint(5, 3), 0xFF,
                                              RKRect(0, 0, W, H));
            benchmark::DoNotOptimize(pixels.data());
        },
        [&] {
            std::memcpy(theirs.data(), savedTheirs.data(), theirs.size() * 4);
            pixman_image_composite32(PIXMAN_OP_OVER_REVERSE, src, m, dst, 0, 0, 0, 0, 0, 0, W, H);
            benchmark::DoNotOptimize(theirs.data());
        },
        depth == 32 ? 1.0 : 1.5);
    pixman_image_unref(src);
    pixman_image_unref(m);
    pixman_image_unref(dst);
}
BENCHMARK(BM_ShadowComposite)->ArgsProduct({{32, 24, 16, 15}, {0, 1}})->UseManualTime();

void BM_BlurredMask(benchmark::State& state)
{
    const std::vector<uint8_t> silhouette = Silhouette();
    std::vector<uint8_t> out(silhouette.size()), theirs(silhouette.size());
    RKGfxPixelFormat f8;
    f8.SetDepth(8, false);
    RKGfxPixelBuffer s(f8, RKRect(0, 0, W, H), W, const_cast<uint8_t*>(silhouette.data())),
        d(f8, RKRect(0, 0, W, H), W, out.data());
    const RKShadowKernel& k = RKShadowKernelFor(5);
    std::vector<pixman_fixed_t> params = {pixman_int_to_fixed(7), pixman_int_to_fixed(7)};
    for (int i = 0; i < 49; ++i)
        params.push_back(pixman_double_to_fixed(double(k.weights[i]) / k.total));
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(silhouette.data())), W);
    pixman_image_set_filter(src, PIXMAN_FILTER_CONVOLUTION, params.data(), int(params.size()));
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(theirs.data()), W);
    Compare(
        state,
        [&] {
            RKShadowBlur(&s, &s, &d, RKRect(0, 0, W, H), RKRect(0, 0, W, H), k, RKPoint(5, 3));
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
            benchmark::DoNotOptimize(theirs.data());
        },
        1.0);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_BlurredMask)->UseManualTime();

// The flare's capsule growth of spread 5 (an 11 x 11 reach) beside pixman
// convolving the same plane with an 11 x 11 kernel; the grown plane starts
// clear every iteration, as the flare's own buffer does.
void BM_Flare(benchmark::State& state)
{
    const std::vector<uint8_t> silhouette = Silhouette();
    std::vector<uint8_t> out(silhouette.size()), theirs(silhouette.size());
    RKGfxPixelFormat f8;
    f8.SetDepth(8, false);
    RKGfxPixelBuffer s(f8, RKRect(0, 0, W, H), W, const_cast<uint8_t*>(silhouette.data())),
        d(f8, RKRect(0, 0, W, H), W, out.data());
    std::vector<pixman_fixed_t> params = {pixman_int_to_fixed(11), pixman_int_to_fixed(11)};
    for (int i = 0; i < 121; ++i)
        params.push_back(pixman_double_to_fixed(1.0 / 121));
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(silhouette.data())), W);
    pixman_image_set_filter(src, PIXMAN_FILTER_CONVOLUTION, params.data(), int(params.size()));
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(theirs.data()), W);
    Compare(
        state,
        [&] {
            std::memset(out.data(), 0, out.size());
            RKGfxFlare::Dilate(&s, &d, RKRect(0, 0, W, H), RKRect(0, 0, W, H), 5, 5, 255);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
            benchmark::DoNotOptimize(theirs.data());
        },
        1.0);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_Flare)->UseManualTime();

void BM_BoxBlur(benchmark::State& state)
{
    const int size = int(state.range(0)), passes = int(state.range(1));
    const int n = 2 * (size / 2) + 1;
    std::vector<uint8_t> pixels(size_t(W) * H * 4), alpha = Silhouette();
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    RKGfxPixelFormat f32, f8;
    f32.SetDepth(32, false);
    f8.SetDepth(8, false);
    RKGfxPixelBuffer px(f32, RKRect(0, 0, W, H), W * 4, pixels.data()), al(f8, RKRect(0, 0, W, H), W, alpha.data());
    std::vector<uint32_t> a(size_t(W) * H, 0x80402010u), b(a.size());
    std::vector<pixman_fixed_t> params = {pixman_int_to_fixed(n), pixman_int_to_fixed(1), pixman_int_to_fixed(1),
                                          pixman_int_to_fixed(n)};
    pixman_image_t* ia = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, a.data(), W * 4);
    pixman_image_t* ib = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, b.data(), W * 4);
    // Separable: a 1 x n pass and an n x 1 pass, each weight 1 / n.
    std::vector<pixman_fixed_t> across = {pixman_int_to_fixed(n), pixman_int_to_fixed(1)},
                                down = {pixman_int_to_fixed(1), pixman_int_to_fixed(n)};
    for (int i = 0; i < n; ++i) {
        across.push_back(pixman_double_to_fixed(1.0 / n));
        down.push_back(pixman_double_to_fixed(1.0 / n));
    }
    (void)params;
    Compare(
        state,
        [&] {
            RKGfxBlur::Filter(&px, &al, RKRect(0, 0, W, H), size, size, passes);
            benchmark::DoNotOptimize(pixels.data());
        },
        [&] {
            for (int p = 0; p < passes; ++p) {
                pixman_image_set_filter(ia, PIXMAN_FILTER_CONVOLUTION, across.data(), int(across.size()));
                pixman_image_composite32(PIXMAN_OP_SRC, ia, nullptr, ib, 0, 0, 0, 0, 0, 0, W, H);
                pixman_image_set_filter(ib, PIXMAN_FILTER_CONVOLUTION, down.data(), int(down.size()));
                pixman_image_composite32(PIXMAN_OP_SRC, ib, nullptr, ia, 0, 0, 0, 0, 0, 0, W, H);
            }
            benchmark::DoNotOptimize(a.data());
        },
        1.0);
    pixman_image_unref(ia);
    pixman_image_unref(ib);
}
BENCHMARK(BM_BoxBlur)->ArgsProduct({{3, 31, 254}, {1, 3}})->UseManualTime();

// A 200 x 150 grey picture onto an area of 1, 10 or 100 times 102 x 77 pixels.
void BM_GreyStretchAndTile(benchmark::State& state)
{
    const bool tile = state.range(0) != 0;
    const int factor = int(state.range(1));
    const int sw = 200, sh = 150;
    const int tw = factor == 1 ? 102 : factor == 10 ? 323 : 1024, th = factor == 1 ? 77 : factor == 10 ? 243 : 768;
    const int spitch = (sw + 3) & ~3, tpitch = (tw + 3) & ~3;
    std::vector<uint32_t> source(size_t(spitch * sh / 4)), ours(size_t(tpitch * th / 4)), theirs(ours.size());
    auto* sb = reinterpret_cast<uint8_t*>(source.data());
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            sb[y * spitch + x] = uint8_t(x * 3 + y * 5);
    RKGfxPixelFormat grey;
    grey.SetDepth(8, false);
    RKGfxPixelBuffer from(grey, RKRect(0, 0, sw, sh), spitch, sb);
    RKGfxPixelBuffer to(grey, RKRect(0, 0, tw, th), tpitch, ours.data());
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8, sw, sh, source.data(), spitch);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8, tw, th, theirs.data(), tpitch);
    if (tile) {
        pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
    } else {
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / tw), pixman_double_to_fixed(double(sh) / th));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    Compare(
        state,
        [&] {
            if (tile)
                RKGfxGreyscaleTextureResource::Tile(from, to);
            else
                RKGfxGreyscaleTextureResource::Stretch(from, to);
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, tw, th);
            benchmark::DoNotOptimize(theirs.data());
        },
        1.0);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_GreyStretchAndTile)->ArgsProduct({{0, 1}, {1, 10, 100}})->UseManualTime();

} // namespace

BENCHMARK_MAIN();
