// An 800 x 600 24-bit picture stretched onto A4 at 300 dpi (the bitmap
// print's size: 2480 x 1860) in bands of one source row, beside pixman
// scaling it NEAREST onto the same rectangle. Goal: ratio at most 1.0.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "PLXCommon/Printing/PLXPrinter.h"
#include "bench/RKBenchCompare.h"
#include "platform/RKSysBitmap.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysGdiTypes.h"

namespace {

constexpr int32_t kSrcW = 800, kSrcH = 600, kPaperW = 2480, kPaperH = 3508;

void BM_StretchBands(benchmark::State& state)
{
    const RKRect place = PLXPrinter::BitmapPlace(kSrcW, kSrcH, 96, 96, 300, 300, kPaperW, kPaperH);
    // The picture as the printer holds it: bottom-up rows of blue, green, red.
    const size_t stride = (size_t(kSrcW) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> bits(stride * kSrcH);
    std::vector<uint32_t> xrgb(size_t(kSrcW) * kSrcH);
    for (int32_t y = 0; y < kSrcH; ++y)
        for (int32_t x = 0; x < kSrcW; ++x) {
            const uint32_t c = uint32_t(x * 7 + y * 3) * 0x010203u & 0xFFFFFFu;
            uint8_t* p = &bits[size_t(kSrcH - 1 - y) * stride + size_t(x) * 3];
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
            xrgb[size_t(y) * kSrcW + size_t(x)] = c;
        }
    RKSysBitmapInfo info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = kSrcW;
    info.bmiHeader.biHeight = kSrcH;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    RKSysBitmap* paper = RKSysBitmap::CreateDeviceBitmap(kPaperW, kPaperH, 32);
    RKSysGdiObject* previous = dc->SelectObject(paper);
    std::vector<uint32_t> target(size_t(kPaperW) * kPaperH);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kSrcW, kSrcH, xrgb.data(), kSrcW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kPaperW, kPaperH, target.data(), kPaperW * 4);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(kSrcW) / place.Width()),
                                pixman_double_to_fixed(double(kSrcH) / place.Height()));
    pixman_image_set_transform(src, &scale);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    auto ours = [&] {
        benchmark::DoNotOptimize(PLXPrinter::StretchBands(dc, bits.data(), &info, place.left, place.top, place.Width(),
                                                          place.Height(), RKSYS_SRCCOPY));
    };
    auto theirs = [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, place.left, place.top, place.Width(),
                                 place.Height());
        benchmark::DoNotOptimize(target.data());
    };
    RKBench::CompareAlternating(state, ours, theirs, 1.0);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    dc->SelectObject(previous);
    RKSysGdiObject::DeleteObject(paper);
    RKSysDC::DeleteDC(dc);
}
BENCHMARK(BM_StretchBands)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
