// The pixel routines beside pixman on 1024 x 768 buffers, one run: each
// benchmark times our routine (the reported time) and pixman's (or memcpy's)
// same operation and format, and prints their ratio as a counter.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "rklib2/RKGfxLib2/RKGfxAlphaComposite.h"
#include "rklib2/RKGfxLib2/RKGfxArgb.h"
#include "rklib2/RKGfxLib2/RKGfxBlitParams.h"
#include "rklib2/RKGfxLib2/RKGfxBlitTable.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

constexpr int W = 1024, H = 768;

struct Image {
    Image(int bpp, pixman_format_code_t code) : bpp(bpp), stride(W * bpp / 8), data(size_t(stride) * H / 4 + 16)
    {
        pix = pixman_image_create_bits(code, W, H, data.data(), stride);
        RKGfxPixelFormat f;
        f.SetDepth(bpp, code == PIXMAN_r5g6b5);
        buffer = RKGfxPixelBuffer(f, RKRect(0, 0, W, H), stride, data.data());
    }
    ~Image() { pixman_image_unref(pix); }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(data.data()); }
    size_t Size() const { return size_t(stride) * H; }
    int bpp, stride;
    std::vector<uint32_t> data;
    pixman_image_t* pix;
    RKGfxPixelBuffer buffer;
};

enum Pattern { kRandomAlpha, kSpriteAlpha };

// Random alpha everywhere, or a sprite: opaque discs on a transparent field
// with soft edges.
uint8_t AlphaAt(Pattern p, int x, int y, std::mt19937& rng)
{
    if (p == kRandomAlpha)
        return uint8_t(rng());
    int cx = (x % 128) - 64, cy = (y % 128) - 64;
    int d = cx * cx + cy * cy;
    if (d < 40 * 40)
        return 255;
    if (d > 48 * 48)
        return 0;
    return uint8_t(255 - (d - 1600) * 255 / (2304 - 1600));
}

void FillRandom(Image& img, std::mt19937& rng)
{
    for (auto& v : img.data)
        v = uint32_t(rng());
}

// Our routines are timed against the peer by default within 1.5 times,
// and count every pixel of the buffer as an item.
void Compare(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& theirs,
             double goal = 1.5)
{
    RKBench::Compare(state, ours, theirs, goal);
    state.SetItemsProcessed(int64_t(state.iterations()) * W * H);
}

void BM_SolidFill8(benchmark::State& state)
{
    Image plane(8, PIXMAN_a8);
    Compare(
        state, [&] { RKGfxAlphaFillRect(&plane.buffer, RKRect(0, 0, W, H), 0x5A); },
        [&] { pixman_fill(plane.data.data(), plane.stride / 4, 8, 0, 0, W, H, 0x5A); });
}

void BM_Copy32VsMemcpy(benchmark::State& state)
{
    Image src(32, PIXMAN_x8r8g8b8), dst(32, PIXMAN_x8r8g8b8);
    std::mt19937 rng(1);
    FillRandom(src, rng);
    Compare(
        state, [&] { src.buffer.CopyRectTo(dst.buffer, RKRect(0, 0, W, H), RKRect(0, 0, W, H)); },
        [&] { std::memcpy(dst.Bytes(), src.Bytes(), src.Size()); }, 1.2);
}

void BM_Copy32VsPixman(benchmark::State& state)
{
    Image src(32, PIXMAN_x8r8g8b8), dst(32, PIXMAN_x8r8g8b8);
    std::mt19937 rng(1);
    FillRandom(src, rng);
    Compare(
        state, [&] { src.buffer.CopyRectTo(dst.buffer, RKRect(0, 0, W, H), RKRect(0, 0, W, H)); },
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, src.pix, nullptr, dst.pix, 0, 0, 0, 0, 0, 0, W, H); });
}

// A 32-bit source carrying its alpha over a 32-bit or 5-6-5 target.
void BM_ArgbOver(benchmark::State& state, int depth, Pattern pattern)
{
    Image src(32, PIXMAN_a8r8g8b8), premul(32, PIXMAN_a8r8g8b8);
    Image dst(depth, depth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5), dst2(depth, depth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5);
    std::mt19937 rng(2);
    FillRandom(src, rng);
    FillRandom(dst, rng);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* s = src.Bytes() + y * src.stride + 4 * x;
            s[3] = AlphaAt(pattern, x, y, rng);
            uint8_t* q = premul.Bytes() + y * premul.stride + 4 * x;
            for (int k = 0; k < 3; ++k)
                q[k] = uint8_t(s[k] * s[3] / 255);
            q[3] = s[3];
        }
    std::memcpy(dst2.Bytes(), dst.Bytes(), dst.Size());
    Compare(
        state, [&] { CompositeArgbOver(&src.buffer, &dst.buffer, RKRect(0, 0, W, H), RKRect(0, 0, W, H)); },
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, premul.pix, nullptr, dst2.pix, 0, 0, 0, 0, 0, 0, W, H); });
}

// The blit table's alpha-plane blend (the routine the feature word selects)
// against pixman's over with an a8 mask.
void BM_AlphaPlane(benchmark::State& state, int depth, Pattern pattern)
{
    pixman_format_code_t code = depth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5;
    Image src(depth, code), dst(depth, code), dst2(depth, code), alpha(8, PIXMAN_a8);
    std::mt19937 rng(3);
    FillRandom(src, rng);
    FillRandom(dst, rng);
    std::memcpy(dst2.Bytes(), dst.Bytes(), dst.Size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            alpha.Bytes()[y * alpha.stride + x] = AlphaAt(pattern, x, y, rng);
    RKGfxBlitParams p;
    p.source = &src.buffer;
    p.destination = &dst.buffer;
    p.sourceAlpha = &alpha.buffer;
    p.sourceRect = p.placeRect = p.clipRect = RKRect(0, 0, W, H);
    RKGfxBlitRoutine routine = RKGfxBlitTable::SelectBlitRoutine(depth, true, false, 255, false);
    Compare(
        state, [&] { routine(&p); },
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, src.pix, alpha.pix, dst2.pix, 0, 0, 0, 0, 0, 0, W, H); });
}

// Constant opacity 160 against pixman's over with a solid mask.
void BM_Fade(benchmark::State& state, int depth)
{
    pixman_format_code_t code = depth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5;
    Image src(depth, code), dst(depth, code), dst2(depth, code);
    std::mt19937 rng(4);
    FillRandom(src, rng);
    FillRandom(dst, rng);
    std::memcpy(dst2.Bytes(), dst.Bytes(), dst.Size());
    pixman_color_t c{0, 0, 0, uint16_t(160 * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&c);
    RKGfxBlitParams p;
    p.source = &src.buffer;
    p.destination = &dst.buffer;
    p.sourceRect = p.placeRect = p.clipRect = RKRect(0, 0, W, H);
    p.transparency = 255 - 160;
    RKGfxBlitRoutine routine = RKGfxBlitTable::SelectBlitRoutine(depth, false, false, 160, false);
    Compare(
        state, [&] { routine(&p); },
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, src.pix, mask, dst2.pix, 0, 0, 0, 0, 0, 0, W, H); });
    pixman_image_unref(mask);
}

} // namespace

BENCHMARK(BM_SolidFill8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy32VsMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy32VsPixman)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArgbOver, over32_random, 32, kRandomAlpha)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArgbOver, over32_sprite, 32, kSpriteAlpha)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArgbOver, over565_random, 16, kRandomAlpha)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArgbOver, over565_sprite, 16, kSpriteAlpha)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AlphaPlane, plane32_random, 32, kRandomAlpha)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AlphaPlane, plane32_sprite, 32, kSpriteAlpha)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AlphaPlane, plane565_random, 16, kRandomAlpha)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AlphaPlane, plane565_sprite, 16, kSpriteAlpha)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fade, fade32, 32)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fade, fade565, 16)->UseManualTime()->Unit(benchmark::kMillisecond);
