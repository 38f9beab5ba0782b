// Vector-animation movies: Compile of 10, 100 and 1000 letter entries over
// 1 s and 10 s (counter ns_per_show: time per show command made, which stays
// flat when compiling is linear in entries x frames); a frame of 10, 100 and
// 1000 animated letters at 1024x768x32 (the player's update, draw list,
// changed region and draw) beside cairo filling the same outlines at the
// same transforms; and the changed region of two frames beside
// pixman_region32_union of the same rectangles. Counter "ratio" is ours /
// theirs over the run, "goal" its bound.
#include <benchmark/benchmark.h>

#include "bench/RKBenchCompare.h"
#include "bench/RKBenchDrawLibraries.h"
#include <cairo.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxDisplayData.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "vanim/RKGfxPolygonDrawData.h"
#include "vanim/RKVADrawList.h"
#include "vanim/RKVAMoviePlayer.h"
#include "vanim/RKVATimeMovie.h"
#include "vanim/tests/VATestObjects.h"

namespace VAnimBench {

constexpr int W = 1024, H = 768;

using RKBench::Compare;

// A letter-like outline: an outer ring of 12 points and a counter of 6, 12 x 16.
std::vector<std::vector<std::pair<float, float>>> Outline()
{
    std::vector<std::vector<std::pair<float, float>>> c(2);
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) * float(M_PI) / 6.0f;
        c[0].emplace_back(6.0f + 6.0f * std::cos(a), 8.0f + 8.0f * std::sin(a));
    }
    for (int i = 6; i-- > 0;) {
        const float a = float(i) * float(M_PI) / 3.0f;
        c[1].emplace_back(6.0f + 3.0f * std::cos(a), 8.0f + 4.0f * std::sin(a));
    }
    return c;
}

struct Fill {
    RKInterfacePtr<IRKGfxFill> fill;
    RKInterfacePtr<IRKGfxBrush> brush;
    Fill()
    {
        fill.Attach(new RKGfxFillColour());
        dynamic_cast<RKGfxFillColour*>(fill.Get())->SetColour(0x3399CC);
        fill->CreateBrush(brush);
    }
};

RKInterfacePtr<IRKGfxDisplayData> Moved(float x, float y)
{
    RKInterfacePtr<RKGfxDisplayData> d;
    d.Attach(new RKGfxDisplayData);
    d->AppendProperty(8, 0, x);
    d->AppendProperty(9, 0, y);
    return RKInterfacePtr<IRKGfxDisplayData>(static_cast<IRKGfxDisplayData*>(d.Get()));
}

// n letters in rows, each sliding 40 px right over its own share of the
// time, held at its end; `seconds` long at 25 frames a second.
RKInterfacePtr<RKVATimeMovie> Movie(int n, float seconds, IRKPolygon* outline, IRKGfxBrush* brush)
{
    RKInterfacePtr<RKVATimeMovie> m;
    m.Attach(new RKVATimeMovie);
    const int perRow = 64;
    for (int i = 0; i < n; ++i) {
        RKInterfacePtr<VATestFilledLetter> l;
        l.Attach(new VATestFilledLetter(outline, brush));
        l->SetPosition(RKFloatPoint(float(i % perRow) * 15.0f, float(i / perRow % 40) * 18.0f));
        RKVAEntryInfo e;
        e.flags = 0x0800 | 0x0020;
        e.duration = seconds * float(1 + i % 4) / 4.0f;
        e.startData = Moved(0, 0);
        e.endData = Moved(40, 0);
        m->AddTimedObject(static_cast<IRKVAObject*>(l.Get()), e);
    }
    return m;
}

void BM_Compile(benchmark::State& state)
{
    RKBench::DrawLibraries();
    const int n = int(state.range(0));
    const float seconds = float(state.range(1));
    Fill paint;
    RKInterfacePtr<IRKPolygon> outline;
    outline.Attach(new RKPolygon());
    double shows = 0, total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = Movie(n, seconds, outline.Get(), paint.brush.Get());
        m->ComputeTimes();
        const float scale = 1.0f;
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        m->Compile(&scale);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        shows += m->GetCommandCount();
        m->Dispose();
        state.ResumeTiming();
    }
    state.counters["ns_per_show"] = benchmark::Counter(total * 1e9 / shows);
    state.counters["frames"] = benchmark::Counter(double(int(seconds * 25) + 1));
}
BENCHMARK(BM_Compile)->ArgsProduct({{10, 100, 1000}, {1, 10}})->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State& state)
{
    RKBench::DrawLibraries();
    const int n = int(state.range(0));
    Fill paint;
    const auto contours = Outline();
    RKInterfacePtr<IRKPolygon> outline;
    outline.Attach(new RKPolygon());
    for (const auto& pts : contours) {
        RKInterfacePtr<IRKContour> c;
        outline->AddNewContour(c, false);
        for (size_t i = 0; i < pts.size(); ++i)
            c->AddPoint(pts[i].first, pts[i].second, i == 0 ? 16 : 20);
    }
    auto movie = Movie(n, 4.0f, outline.Get(), paint.brush.Get());
    movie->ComputeTimes();
    const float scale = 1.0f;
    movie->Compile(&scale);
    movie->SetLoop(true);
    RKInterfacePtr<RKVAMoviePlayer> player;
    player.Attach(new RKVAMoviePlayer);
    player->SetMovie(RKInterfacePtr<IRKVAMovie>(static_cast<IRKVAMovie*>(movie.Get())));
    player->Play();
    RKInterfacePtr<RKDIBSurface> s;
    s.Attach(new RKDIBSurface(nullptr, nullptr));
    RKGfxPixelFormat f;
    f.SetDepth(32, false);
    s->CreateWithPixelFormat(RKRect(0, 0, W, H), f);
    const RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, W, H)), 255);
    const RKGfxTransformChain view;
    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(cs);
    cairo_set_source_rgb(cr, 0.8, 0.6, 0.2);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    uint32_t now = 1000, due = 0;
    player->Update(now, &due);
    Compare(
        state,
        [&] {
            now += 40;
            player->Update(now, &due);
            player->DrawTo(s.Get(), &view, request);
        },
        [&] {
            // The same outlines at the same transforms: the current frame's
            // places, taken from its draw list before the timing.
            for (const auto& c : player->GetCurrentList()->GetCommands()) {
                RKMatrix4x4 m;
                c->GetTransform()->GetCombinedMatrix(m);
                cairo_matrix_t cm;
                cairo_matrix_init(&cm, m[0], m[4], m[1], m[5], m[3], m[7]);
                cairo_set_matrix(cr, &cm);
                for (const auto& pts : contours) {
                    cairo_move_to(cr, pts[0].first, pts[0].second);
                    for (size_t i = 1; i < pts.size(); ++i)
                        cairo_line_to(cr, pts[i].first, pts[i].second);
                    cairo_close_path(cr);
                }
                cairo_fill(cr);
            }
            cairo_surface_flush(cs);
        },
        1.2);
    cairo_destroy(cr);
    cairo_surface_destroy(cs);
    player->Close();
    movie->Dispose();
    s->Close();
}
BENCHMARK(BM_Frame)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ChangedRegion(benchmark::State& state)
{
    RKBench::DrawLibraries();
    const int n = int(state.range(0));
    Fill paint;
    RKInterfacePtr<IRKPolygon> outline;
    outline.Attach(new RKPolygon());
    auto movie = Movie(n, 1.0f, outline.Get(), paint.brush.Get());
    movie->ComputeTimes();
    const float scale = 1.0f;
    movie->Compile(&scale);
    // Frames 3 and 4: every letter moved, so every rectangle counts.
    auto list = [&](int frame) {
        RKInterfacePtr<RKVADrawList> l;
        l.Attach(new RKVADrawList);
        IRKVACell* cell = movie->GetCellAt(frame);
        for (int32_t p = cell->GetFirstPosition(); p;)
            if (auto* c = dynamic_cast<RKVAShowCommand*>(cell->GetNext(p)))
                l->Add(RKInterfacePtr<RKVAShowCommand>(c));
        return l;
    };
    auto a = list(4), b = list(3);
    std::vector<RKRect> rects;
    for (const auto& c : b->GetCommands())
        rects.push_back(c->GetRect()->GetOuterRect());
    for (const auto& c : a->GetCommands())
        rects.push_back(c->GetRect()->GetOuterRect());
    Compare(
        state,
        [&] {
            RKGfxRegion r;
            a->AddChangedArea(r, b.Get());
            benchmark::DoNotOptimize(r.GetBounds());
        },
        [&] {
            pixman_region32_t r, one;
            pixman_region32_init(&r);
            for (const RKRect& x : rects) {
                pixman_region32_init_rect(&one, x.left, x.top, unsigned(x.right - x.left), unsigned(x.bottom - x.top));
                pixman_region32_union(&r, &r, &one);
                pixman_region32_fini(&one);
            }
            benchmark::DoNotOptimize(pixman_region32_extents(&r));
            pixman_region32_fini(&r);
        },
        1.0);
    movie->Dispose();
}
BENCHMARK(BM_ChangedRegion)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace VAnimBench
