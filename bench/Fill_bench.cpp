// Solid fills beside their peers: a 1024x768 polygon at 15, 16, 24 and 32
// bits against pixman filling the rectangle; anti-aliased random stars (1,
// 10 and 100) against cairo filling the same paths on an image surface; a
// translucent star fill against pixman OVER through an a8 mask of the star.
// The last argument of the stars: 1 the renderer's cache of renders met
// before on (an unchanged redraw), 0 off (every render swept, as the peer).
// Counter "ratio" is ours / theirs over the run, "goal" its bound.
#include <benchmark/benchmark.h>

#include "bench/RKBenchCompare.h"
#include "bench/RKBenchDrawLibraries.h"
#include <cairo.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "draw/RKPolygonRenderer.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxBrushColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKVector/RKPolygon.h"

namespace {

constexpr int W = 1024, H = 768;

using RKBench::Compare;

RKInterfacePtr<RKDIBSurface> Surface(int depth)
{
    RKBench::DrawLibraries();
    RKInterfacePtr<RKDIBSurface> s;
    s.Attach(new RKDIBSurface(nullptr, nullptr));
    RKGfxPixelFormat f;
    f.SetDepth(depth == 15 ? 16 : depth, depth == 16);
    s->CreateWithPixelFormat(RKRect(0, 0, W, H), f);
    return s;
}

// Stars of 5 to 9 points from the project's generator (x 214013 + 2531011).
std::vector<std::vector<std::pair<float, float>>> Stars(int n)
{
    uint32_t seed = 1;
    auto next = [&seed]() {
        seed = seed * 214013u + 2531011u;
        return float((seed >> 16) & 0x7FFF) / 32767.0f;
    };
    std::vector<std::vector<std::pair<float, float>>> out;
    for (int i = 0; i < n; ++i) {
        int k = 5 + int(next() * 4);
        float cx = 60 + next() * (W - 120), cy = 60 + next() * (H - 120), r = 20 + next() * 40;
        std::vector<std::pair<float, float>> pts;
        for (int j = 0; j < 2 * k; ++j) {
            float a = float(j) * float(M_PI) / float(k);
            float rr = j % 2 ? r * 0.45f : r;
            pts.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        out.push_back(pts);
    }
    return out;
}

RKInterfacePtr<IRKPolygon> PolygonOf(const std::vector<std::vector<std::pair<float, float>>>& contours)
{
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(new RKPolygon());
    for (const auto& pts : contours) {
        RKInterfacePtr<IRKContour> c;
        p->AddNewContour(c, false);
        for (size_t i = 0; i < pts.size(); ++i)
            c->AddPoint(pts[i].first, pts[i].second, i == 0 ? 16 : 20);
    }
    return p;
}

struct Painter {
    RKInterfacePtr<IRKGfxFill> fill;
    RKInterfacePtr<IRKGfxBrush> brush;
    explicit Painter(uint8_t opacity)
    {
        fill.Attach(new RKGfxFillColour());
        dynamic_cast<RKGfxFillColour*>(fill.Get())->SetColour(0x3399CC);
        fill->SetOpacity(opacity);
        fill->CreateBrush(brush);
    }
};

void SolidRectangle(benchmark::State& state, int depth, pixman_format_code_t code)
{
    auto s = Surface(depth);
    Painter paint(255);
    RKInterfacePtr<IRKPolygon> rect;
    rect.Attach(new RKPolygon());
    RKFloatRect r(0, 0, W, H);
    rect->AddRectangle(&r, false);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, W, H)), 255);
    int bpp = depth == 15 ? 16 : depth;
    int stride = (W * bpp / 8 + 3) & ~3;
    std::vector<uint32_t> bits(size_t(stride / 4) * H);
    pixman_image_t* img = pixman_image_create_bits(code, W, H, bits.data(), stride);
    pixman_color_t colour{0xCCCC, 0x9999, 0x3333, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    Compare(
        state, [&] { paint.brush->FillTransformed(s.Get(), rect.Get(), 1, nullptr, &request, nullptr, nullptr); },
        [&] {
            if (bpp == 24)
                pixman_image_composite32(PIXMAN_OP_SRC, solid, nullptr, img, 0, 0, 0, 0, 0, 0, W, H);
            else
                pixman_fill(bits.data(), stride / 4, bpp, 0, 0, W, H, bpp == 32 ? 0x3399CC : 0x34D9);
        },
        1.0);
    pixman_image_unref(solid);
    pixman_image_unref(img);
    s->Close();
}

void BM_SolidFill(benchmark::State& state)
{
    static const struct {
        int depth;
        pixman_format_code_t code;
    } kinds[] = {{15, PIXMAN_x1r5g5b5}, {16, PIXMAN_r5g6b5}, {24, PIXMAN_r8g8b8}, {32, PIXMAN_x8r8g8b8}};
    auto& k = kinds[state.range(0)];
    SolidRectangle(state, k.depth, k.code);
}
BENCHMARK(BM_SolidFill)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Stars(benchmark::State& state)
{
    int n = int(state.range(0));
    auto s = Surface(32);
    Painter paint(255);
    auto stars = Stars(n);
    std::vector<RKInterfacePtr<IRKPolygon>> polygons;
    for (auto& st : stars)
        polygons.push_back(PolygonOf({st}));
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, W, H)), 255);
    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(cs);
    cairo_set_source_rgb(cr, 0.8, 0.6, 0.2);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const bool cached = state.range(1) != 0;
    RKPolygonRenderer::SetRowCache(cached);
    Compare(
        state,
        [&] {
            for (auto& p : polygons)
                paint.brush->FillTransformed(s.Get(), p.Get(), 1, nullptr, &request, nullptr, nullptr);
        },
        [&] {
            for (auto& st : stars) {
                cairo_move_to(cr, st[0].first, st[0].second);
                for (size_t i = 1; i < st.size(); ++i)
                    cairo_line_to(cr, st[i].first, st[i].second);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
            cairo_surface_flush(cs);
        },
        1.0);
    RKPolygonRenderer::SetRowCache(true);
    state.SetLabel(cached ? "redraw" : "swept");
    cairo_destroy(cr);
    cairo_surface_destroy(cs);
    s->Close();
}
BENCHMARK(BM_Stars)->ArgsProduct({{1, 10, 100}, {1, 0}})->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TranslucentStar(benchmark::State& state)
{
    auto s = Surface(32);
    Painter paint(128);
    std::vector<std::vector<std::pair<float, float>>> big;
    {
        std::vector<std::pair<float, float>> pts;
        for (int j = 0; j < 14; ++j) {
            float a = float(j) * float(M_PI) / 7.0f;
            float rr = j % 2 ? 150.0f : 360.0f;
            pts.emplace_back(512 + rr * std::cos(a), 384 + rr * std::sin(a));
        }
        big.push_back(pts);
    }
    auto polygon = PolygonOf(big);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, W, H)), 255);
    // The peer's a8 mask of the same star, drawn once by cairo.
    cairo_surface_t* ms = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
    cairo_t* mc = cairo_create(ms);
    cairo_move_to(mc, big[0][0].first, big[0][0].second);
    for (size_t i = 1; i < big[0].size(); ++i)
        cairo_line_to(mc, big[0][i].first, big[0][i].second);
    cairo_close_path(mc);
    cairo_fill(mc);
    cairo_surface_flush(ms);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, W, H,
                                                    reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(ms)),
                                                    cairo_image_surface_get_stride(ms));
    std::vector<uint32_t> bits(size_t(W) * H);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, bits.data(), W * 4);
    pixman_color_t colour{0x6666, 0x4C4C, 0x1A1A, 0x8080};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    const bool cached = state.range(0) != 0;
    RKPolygonRenderer::SetRowCache(cached);
    Compare(
        state, [&] { paint.brush->FillTransformed(s.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr); },
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, dst, 0, 0, 0, 0, 0, 0, W, H); }, 1.0);
    RKPolygonRenderer::SetRowCache(true);
    state.SetLabel(cached ? "redraw" : "swept");
    pixman_image_unref(solid);
    pixman_image_unref(dst);
    pixman_image_unref(mask);
    cairo_destroy(mc);
    cairo_surface_destroy(ms);
    s->Close();
}
BENCHMARK(BM_TranslucentStar)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
