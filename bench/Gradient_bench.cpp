// Graduated fills beside pixman's gradient sources: 1024x768 (and a tenth
// and a hundredth of it) at x1r5g5b5, r5g6b5, r8g8b8 and x8r8g8b8. Linear
// against pixman's linear, circular against radial, the angular sweep
// against conical, the wave shapes 4-8 against radial; opaque against SRC,
// translucent against OVER with a solid mask. Counter "ratio" is ours /
// theirs over the run, "goal" its bound.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>

#include "bench/RKBenchCompare.h"
#include "bench/RKBenchDrawLibraries.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace {

struct GradientWorld {
    RKTestApp app;
    GradientWorld()
    {
        RKBench::RegisterLibraries(app, {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint(),
                                         RKGetVectorLibraryEntryPoint()});
    }
};

pixman_format_code_t PixmanFormat(int depth)
{
    switch (depth) {
    case 15:
        return PIXMAN_x1r5g5b5;
    case 16:
        return PIXMAN_r5g6b5;
    case 24:
        return PIXMAN_r8g8b8;
    default:
        return PIXMAN_x8r8g8b8;
    }
}

void BM_Gradient(benchmark::State& state)
{
    static GradientWorld world;
    const int shape = int(state.range(0)), depth = int(state.range(1)), translucent = int(state.range(2));
    const int scale = int(state.range(3)); // 1, 10 or 100 hundredths of the area
    const double side = std::sqrt(scale / 100.0);
    const int w = int(1024 * side), h = int(768 * side);

    RKInterfacePtr<RKGfxFillGraduated> fill;
    fill.Attach(new RKGfxFillGraduated());
    const uint32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    const int32_t positions[3] = {0, 128, 255};
    fill->SetColours(colours, 3);
    fill->SetPositions(positions);
    fill->SetShape(shape);
    fill->SetAngle(shape == 0 ? 30 : 0);
    fill->SetFrequency(0.6);
    fill->SetArms(3);
    fill->SetPhase(10);
    fill->SetOpacity(translucent ? 160 : 255);
    fill->Prepare(RKRect(0, 0, w, h));
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, nullptr));
    target->CreateWithDepth(RKRect(0, 0, w, h), depth);
    RKInterfacePtr<IRKGfxBrush> brush;
    fill->CreateBrush(brush);
    RKInterfacePtr<IRKPolygon> polygon;
    polygon.Attach(new RKPolygon());
    RKRect r(0, 0, w, h);
    RKFloatRect fr(0, 0, float(w), float(h));
    polygon->AddRectangle(&fr, false);
    RKGfxDrawRequest request{RKGfxRegion(r), 255};

    pixman_gradient_stop_t stops[3] = {{pixman_int_to_fixed(0), {0xFFFF, 0, 0, 0xFFFF}},
                                       {pixman_double_to_fixed(0.5), {0, 0xFFFF, 0, 0xFFFF}},
                                       {pixman_int_to_fixed(1), {0, 0, 0xFFFF, 0xFFFF}}};
    pixman_point_fixed_t centre = {pixman_int_to_fixed(w / 2), pixman_int_to_fixed(h / 2)};
    pixman_image_t* src;
    if (shape == 0) {
        pixman_point_fixed_t p1 = {0, 0}, p2 = {pixman_int_to_fixed(w), pixman_int_to_fixed(h / 2)};
        src = pixman_image_create_linear_gradient(&p1, &p2, stops, 3);
    } else if (shape == 3) {
        src = pixman_image_create_conical_gradient(&centre, pixman_int_to_fixed(90), stops, 3);
    } else {
        const double radius = std::sqrt(double(w) * w + double(h) * h) / 2;
        src = pixman_image_create_radial_gradient(&centre, &centre, 0, pixman_double_to_fixed(radius), stops, 3);
    }
    pixman_color_t half = {0, 0, 0, 0xA0A0};
    pixman_image_t* mask = translucent ? pixman_image_create_solid_fill(&half) : nullptr;
    const int bpp = depth <= 16 ? 2 : depth / 8;
    const int stride = (w * bpp + 3) & ~3;
    std::vector<uint32_t> bits(size_t(stride / 4) * h);
    pixman_image_t* dst = pixman_image_create_bits(PixmanFormat(depth), w, h, bits.data(), stride);

    RKBench::Compare(
        state, [&] { brush->FillTransformed(target.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr); },
        [&] {
            pixman_image_composite32(translucent ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, src, mask, dst, 0, 0, 0, 0, 0, 0,
                                     w, h);
        },
        shape == 0 || shape == 2 || shape == 3 ? 1.0 : 8.0);
    state.counters["pixels"] = benchmark::Counter(double(w) * h);
    pixman_image_unref(dst);
    if (mask)
        pixman_image_unref(mask);
    pixman_image_unref(src);
    target->Close();
}

} // namespace

BENCHMARK(BM_Gradient)
    ->ArgNames({"shape", "depth", "translucent", "area"})
    ->ArgsProduct({{0, 2, 3, 4, 5, 6, 7, 8}, {15, 16, 24, 32}, {0, 1}, {1, 10, 100}})
    ->UseManualTime()
    ->MinTime(0.05)
    ->Unit(benchmark::kMillisecond);
