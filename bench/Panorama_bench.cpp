// One view of a cylindrical panorama warped at 640 x 480 beside pixman's
// bilinear remap of the same size: the panorama's warp blended (at rest)
// and at the nearest texel (while moving), tilted and level, against SRC
// from an x8r8g8b8 picture of the panorama's size through a scaled and
// slightly rotated transform, BILINEAR and NEAREST. Counter "ratio" is
// ours / pixman's over the run, "goal" its bound (1.5).
#include <benchmark/benchmark.h>

#include "bench/RKBenchCompare.h"
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/RKSysPanoramaWarp.h"

namespace {

constexpr int32_t kW = 640, kH = 480, kPanoW = 2048, kPanoH = 512;

struct Scene {
    RKSysCylinder cylinder;
    std::vector<uint32_t> out = std::vector<uint32_t>(size_t(kW) * kH);
    Scene()
    {
        std::mt19937 rng(5);
        cylinder.width = kPanoW;
        cylinder.height = kPanoH;
        cylinder.pixels.resize(size_t(kPanoW) * kPanoH);
        for (uint32_t& p : cylinder.pixels)
            p = rng() & 0xFFFFFF;
        cylinder.minPan = 0;
        cylinder.maxPan = 2 * 3.14159265358979323846;
        cylinder.maxTilt = std::atan((kPanoH / 2.0) / cylinder.Radius());
        cylinder.minTilt = -cylinder.maxTilt;
    }
};

void Pixman(Scene& s, pixman_filter_t filter)
{
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kPanoW, kPanoH, s.cylinder.pixels.data(), kPanoW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, s.out.data(), kW * 4);
    pixman_transform_t t;
    pixman_transform_init_rotate(&t, pixman_double_to_fixed(std::cos(0.05)), pixman_double_to_fixed(std::sin(0.05)));
    pixman_transform_scale(&t, nullptr, pixman_double_to_fixed(0.7), pixman_double_to_fixed(0.7));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// Args: bilinear (1) or nearest (0); tilt in degrees.
void BM_Warp(benchmark::State& state)
{
    Scene s;
    const bool bilinear = state.range(0) != 0;
    RKSysPanoramaView v;
    v.pan = 1.0;
    v.tilt = state.range(1) * 3.14159265358979323846 / 180.0;
    v.fov = 50 * 3.14159265358979323846 / 180.0;
    v.width = kW;
    v.height = kH;
    RKBench::Compare(
        state, [&] { RKSysPanoramaWarp::Render(s.cylinder, v, bilinear, s.out.data(), kW); },
        [&] { Pixman(s, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST); }, 1.5);
    state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
}

} // namespace

BENCHMARK(BM_Warp)->Args({1, 0})->Args({1, 10})->Args({0, 0})->Args({0, 10})->UseManualTime()->Unit(
    benchmark::kMillisecond);
