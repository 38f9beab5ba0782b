// Alpha-plane edits beside pixman: add, replace and intersect of a 1024x768
// plane under 1, 10 and 100 stars against pixman ADD, SRC and IN through an
// a8 mask of the same coverage (one composite over each star's box). That
// peer is handed the coverage ready-made, so BM_AlphaPlaneRasterised also
// times pixman rasterising each star itself from the star's fan of
// triangles: pixman_composite_triangles for ADD, and for IN the triangles
// added into an a8 mask of the star's box, then IN through it; its third
// argument is the renderer's cache of renders met before, 1 on (an unchanged
// redraw), 0 off (every star swept, as pixman does).
// The alpha effect over the whole plane against pixman IN of two a8 images.
// Counter "ratio" is ours / theirs over the run, "goal" its bound.
#include <benchmark/benchmark.h>

#include "bench/RKBenchCompare.h"
#include "bench/RKBenchDrawLibraries.h"
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "draw/RKPolygonRenderer.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxBrushMapBase.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKVector/RKPolygon.h"

namespace {

constexpr int W = 1024, H = 768;

using RKBench::Compare;

RKInterfacePtr<RKDIBAlphaSurface> Plane(uint8_t value)
{
    RKBench::DrawLibraries();
    RKInterfacePtr<RKDIBAlphaSurface> plane;
    plane.Attach(new RKDIBAlphaSurface(nullptr, nullptr));
    plane->InitInMemory(RKRect(0, 0, W, H), value);
    return plane;
}

struct Star {
    RKInterfacePtr<IRKPolygon> polygon;
    RKRect box;
    // The star as triangles from its centre, for pixman's own rasteriser.
    std::vector<pixman_triangle_t> fan;
};

// Stars of 5 to 9 points from the project's generator (x 214013 + 2531011).
std::vector<Star> Stars(int n)
{
    uint32_t seed = 1;
    auto next = [&seed]() {
        seed = seed * 214013u + 2531011u;
        return float((seed >> 16) & 0x7FFF) / 32767.0f;
    };
    std::vector<Star> out;
    for (int i = 0; i < n; ++i) {
        int k = 5 + int(next() * 4);
        float cx = 60 + next() * (W - 120), cy = 60 + next() * (H - 120), r = 20 + next() * 40;
        Star star;
        star.polygon.Attach(new RKPolygon());
        RKInterfacePtr<IRKContour> c;
        star.polygon->AddNewContour(c, false);
        std::vector<pixman_point_fixed_t> rim;
        for (int j = 0; j < 2 * k; ++j) {
            float a = float(j) * float(M_PI) / float(k);
            float rr = j % 2 ? r * 0.45f : r;
            float px = cx + rr * std::cos(a), py = cy + rr * std::sin(a);
            c->AddPoint(px, py, j == 0 ? 16 : 20);
            rim.push_back({pixman_double_to_fixed(px), pixman_double_to_fixed(py)});
        }
        const pixman_point_fixed_t centre{pixman_double_to_fixed(cx), pixman_double_to_fixed(cy)};
        for (size_t j = 0; j < rim.size(); ++j)
            star.fan.push_back({centre, rim[j], rim[(j + 1) % rim.size()]});
        star.box = RKRect(int(cx - r) - 1, int(cy - r) - 1, int(cx + r) + 2, int(cy + r) + 2);
        out.push_back(star);
    }
    return out;
}

struct A8 {
    std::vector<uint32_t> words;
    pixman_image_t* image = nullptr;
    explicit A8(RKDIBAlphaSurface* from) : words(size_t(W * H / 4))
    {
        auto* bytes = reinterpret_cast<uint8_t*>(words.data());
        RKGfxPixelBuffer* b = from->LockBits(from->GetRect(), 0, 0);
        for (int y = 0; y < H; ++y)
            std::copy_n(b->GetPixelAddress(0, y), W, bytes + y * W);
        from->UnlockBits();
        image = pixman_image_create_bits(PIXMAN_a8, W, H, words.data(), W);
    }
    ~A8() { pixman_image_unref(image); }
};

void BM_AlphaPlane(benchmark::State& state)
{
    const int mode = int(state.range(0)); // 0 add, 1 replace, 2 intersect
    const int n = int(state.range(1));
    RKBench::DrawLibraries();
    auto stars = Stars(n);
    // The coverage of every star (added to an empty plane) as pixman's mask.
    RKInterfacePtr<RKGfxFillAlpha> fill;
    fill.Attach(new RKGfxFillAlpha());
    RKInterfacePtr<IRKGfxBrush> brush;
    fill->CreateBrush(brush);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, W, H)), 255);
    auto coverage = Plane(0);
    for (auto& s : stars)
        brush->FillTransformed(coverage.Get(), s.polygon.Get(), 1, nullptr, &request, nullptr, nullptr);
    A8 mask(coverage.Get());
    if (mode == 1) {
        // Mode 1 comes from a stored record.
        uint8_t record[26] = {1, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 1};
        RKByteCursor in(static_cast<const uint8_t*>(record), sizeof record);
        fill->Read(in);
    } else if (mode == 2) {
        int32_t zero = 0;
        fill->SetSubMode(zero);
    }
    fill->CreateBrush(brush);
    auto plane = Plane(90);
    auto theirPlane = Plane(90);
    A8 dest(theirPlane.Get());
    pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&white);
    const pixman_op_t ops[3] = {PIXMAN_OP_ADD, PIXMAN_OP_SRC, PIXMAN_OP_IN};
    Compare(
        state,
        [&] {
            for (auto& s : stars)
                brush->FillTransformed(plane.Get(), s.polygon.Get(), 1, nullptr, &request, nullptr, nullptr);
        },
        [&] {
            for (auto& s : stars)
                pixman_image_composite32(ops[mode], solid, mask.image, dest.image, 0, 0, s.box.left, s.box.top,
                                         s.box.left, s.box.top, s.box.Width(), s.box.Height());
        },
        1.0);
    pixman_image_unref(solid);
}
BENCHMARK(BM_AlphaPlane)
    ->ArgsProduct({{0, 1, 2}, {1, 10, 100}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The same edits, with pixman rasterising every star as it goes.
void BM_AlphaPlaneRasterised(benchmark::State& state)
{
    const int mode = int(state.range(0)); // 0 add, 2 intersect
    const int n = int(state.range(1));
    const bool cached = state.range(2) != 0;
    RKBench::DrawLibraries();
    auto stars = Stars(n);
    RKInterfacePtr<RKGfxFillAlpha> fill;
    fill.Attach(new RKGfxFillAlpha());
    if (mode == 2) {
        int32_t zero = 0;
        fill->SetSubMode(zero);
    }
    RKInterfacePtr<IRKGfxBrush> brush;
    fill->CreateBrush(brush);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, W, H)), 255);
    auto plane = Plane(90);
    auto theirPlane = Plane(90);
    A8 dest(theirPlane.Get());
    pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&white);
    const pixman_op_t op = mode == 0 ? PIXMAN_OP_ADD : PIXMAN_OP_IN;
    RKPolygonRenderer::SetRowCache(cached);
    Compare(
        state,
        [&] {
            for (auto& s : stars)
                brush->FillTransformed(plane.Get(), s.polygon.Get(), 1, nullptr, &request, nullptr, nullptr);
        },
        [&] {
            for (auto& s : stars) {
                if (op == PIXMAN_OP_ADD) {
                    pixman_composite_triangles(op, solid, dest.image, PIXMAN_a8, 0, 0, 0, 0, int(s.fan.size()),
                                               s.fan.data());
                    continue;
                }
                // IN is unbounded: pixman's own call would sweep the whole
                // plane, so the mask covers the star's box as in the first peer.
                pixman_image_t* box = pixman_image_create_bits(PIXMAN_a8, s.box.Width(), s.box.Height(), nullptr, 0);
                pixman_add_triangles(box, -s.box.left, -s.box.top, int(s.fan.size()), s.fan.data());
                pixman_image_composite32(op, solid, box, dest.image, 0, 0, 0, 0, s.box.left, s.box.top,
                                         s.box.Width(), s.box.Height());
                pixman_image_unref(box);
            }
        },
        1.0);
    RKPolygonRenderer::SetRowCache(true);
    state.SetLabel(cached ? "redraw" : "swept");
    pixman_image_unref(solid);
}
BENCHMARK(BM_AlphaPlaneRasterised)
    ->ArgsProduct({{0, 2}, {1, 10, 100}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_AlphaEffect(benchmark::State& state)
{
    RKBench::DrawLibraries();
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, nullptr));
    target->SetAlphaMode(1);
    target->CreateWithDepth(RKRect(0, 0, W, H), 32);
    RKInterfacePtr<RKDIBSurface> mask;
    mask.Attach(new RKDIBSurface(nullptr, nullptr));
    mask->CreateWithDepth(RKRect(0, 0, W, H), 8);
    RKGfxPixelBuffer* m = mask->LockDib(mask->GetRect(), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            *m->GetPixelAddress(x, y) = uint8_t(x ^ y);
    mask->UnlockDib();
    RKInterfacePtr<RKGfxFillAlphaEffect> fill;
    fill.Attach(new RKGfxFillAlphaEffect());
    RKInterfacePtr<IRKGfxSurface> texture(static_cast<IRKGfxSurface*>(mask.Get()));
    fill->SetTexture(texture);
    RKInterfacePtr<IRKGfxBrush> brush;
    fill->CreateBrush(brush);
    dynamic_cast<IRKGfxBrushMapBase*>(brush.Get())->SetSourceRect(RKRect(0, 0, W, H));
    RKInterfacePtr<RKPolygon> polygon;
    polygon.Attach(new RKPolygon());
    RKFloatRect r(0, 0, W, H);
    polygon->AddRectangle(&r, false);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, W, H)), 255);
    std::vector<uint32_t> a(size_t(W * H / 4), 0x80808080u), b(size_t(W * H / 4), 0x7F7F7F7Fu);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8, W, H, a.data(), W);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8, W, H, b.data(), W);
    Compare(
        state,
        [&] {
            brush->FillTransformed(target.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr);
        },
        [&] { pixman_image_composite32(PIXMAN_OP_IN, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H); }, 1.0);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    target->Close();
    mask->Close();
}
BENCHMARK(BM_AlphaEffect)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

