// The length table of an animation path beside cairo flattening the same
// outline (cairo_copy_path_flat) with its piece lengths summed, for lines
// and curves of 100, 1000 and 10000 segments; the position at a distance
// over tables of those sizes (a binary search: logarithmic in the table).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "PLXCommon/Objects/PLXPathTable.h"
#include "bench/RKBenchCompare.h"

namespace RKPathTableBench {

struct Outline {
    std::vector<float> x, y;
    std::vector<uint8_t> t;
};

// n segments: straight pieces, or cubic segments (two control points and an end each).
Outline Make(int32_t n, bool curves)
{
    std::mt19937 rng(60);
    std::uniform_real_distribution<float> d(-500.0f, 500.0f);
    Outline o;
    auto add = [&](uint8_t type) {
        o.x.push_back(d(rng));
        o.y.push_back(d(rng));
        o.t.push_back(type);
    };
    add(17);
    for (int32_t i = 0; i < n; ++i) {
        if (curves) {
            add(24);
            add(24);
        }
        add(20);
    }
    return o;
}

double CairoLength(cairo_t* cr, const Outline& o)
{
    cairo_new_path(cr);
    cairo_move_to(cr, o.x[0], o.y[0]);
    for (size_t i = 1; i < o.x.size(); ++i) {
        if (o.t[i] == 24) {
            cairo_curve_to(cr, o.x[i], o.y[i], o.x[i + 1], o.y[i + 1], o.x[i + 2], o.y[i + 2]);
            i += 2;
        } else {
            cairo_line_to(cr, o.x[i], o.y[i]);
        }
    }
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    double total = 0, cx = 0, cy = 0;
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t* p = &flat->data[i];
        if (p->header.type == CAIRO_PATH_MOVE_TO) {
            cx = p[1].point.x, cy = p[1].point.y;
        } else if (p->header.type == CAIRO_PATH_LINE_TO) {
            total += std::hypot(p[1].point.x - cx, p[1].point.y - cy);
            cx = p[1].point.x, cy = p[1].point.y;
        }
    }
    cairo_path_destroy(flat);
    return total;
}

void BM_LengthTable(benchmark::State& state)
{
    const bool curves = state.range(1) != 0;
    const Outline o = Make(int32_t(state.range(0)), curves);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PLXPathTable table;
    double sink = 0;
    RKBench::Compare(
        state,
        [&] {
            table.Clear();
            table.AddContour(o.x.data(), o.y.data(), o.t.data(), int32_t(o.x.size()), RKFloatPoint(), nullptr);
            sink += table.GetTotal();
        },
        [&] { sink += CairoLength(cr, o); }, 1.0);
    benchmark::DoNotOptimize(sink);
    state.counters["entries"] = double(table.GetCount());
    state.SetComplexityN(state.range(0));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_LengthTable)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_PositionAtLength(benchmark::State& state)
{
    const Outline o = Make(int32_t(state.range(0)), false);
    PLXPathTable table;
    table.AddContour(o.x.data(), o.y.data(), o.t.data(), int32_t(o.x.size()), RKFloatPoint(), nullptr);
    const float total = table.GetTotal();
    float d = 0;
    for (auto _ : state) {
        RKFloatPoint p;
        benchmark::DoNotOptimize(table.GetPositionAtLength(d, true, p));
        benchmark::DoNotOptimize(p);
        d += total / 997.0f;
        if (d > total)
            d -= total;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PositionAtLength)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oLogN);

} // namespace RKPathTableBench

BENCHMARK_MAIN();
