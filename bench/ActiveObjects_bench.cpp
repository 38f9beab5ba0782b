// Active objects' geometry and input beside plain peers:
//  - page conversions of 1,000 points through three nested objects with
//    rotation, scale and skew, against cairo_matrix_transform_point through
//    the same three matrices (goal: at most 1.5 times cairo);
//  - one mouse move over a page of 10, 100 and 1,000 objects: the offer to
//    every active object and the second pass to every one (goal: linear,
//    1x to 100x).
// Prints the usual table, then the ratios (medians of the repetitions).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/RKBenchActiveScene.h"
#include "bench/RKBenchCompare.h"
#include "bench/RKBenchSummaryReporter.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"

namespace ActiveObjectsBench {

constexpr int kPoints = 1000;

using Scene = RKBench::ActiveScene;

struct Level {
    float angle, scaleX, scaleY;
    int32_t skewX, skewY;
    RKRect design;
};
const Level kLevels[3] = {{0.3f, 1.5f, 0.8f, 150, 0, RKRect(0, 0, 800, 600)},
                          {-0.5f, 0.9f, 1.2f, 0, -80, RKRect(100, 80, 500, 400)},
                          {1.1f, 1.1f, 1.1f, 60, 40, RKRect(50, 60, 250, 200)}};

// The cairo matrix of one level as its display data builds it: the offset
// after scale, shear and rotation.
cairo_matrix_t CairoLevel(PLXActiveGraphicalObject* o, const PLXDisplayData& d, RKFloatPoint offset)
{
    RKGfxTransform t;
    d.ApplyToTransform(t, offset.x, offset.y);
    const RKMatrix4x4& m = t.GetMatrix();
    RKFloatPoint o2;
    t.GetOffset(o2);
    (void)o;
    cairo_matrix_t c;
    cairo_matrix_init(&c, m[0], m[4], m[1], m[5], m[3] + o2.x, m[7] + o2.y);
    return c;
}

void BM_PointsToPage(benchmark::State& state)
{
    Scene s;
    PLXTestActive* parent = nullptr;
    PLXTestActive* objects[3];
    for (int i = 0; i < 3; ++i) {
        auto* o = new PLXTestActive(uint32_t(i + 1));
        o->DesignRect() = kLevels[i].design;
        (parent ? static_cast<PLXRecursiveObjectContainer*>(parent) : s.instance)->AddChild(o, nullptr);
        objects[i] = parent = o;
    }
    s.Show();
    cairo_matrix_t chain[3];
    for (int i = 0; i < 3; ++i) {
        PLXDisplayData d;
        d.SetAngle(kLevels[i].angle);
        d.SetScaleX(kLevels[i].scaleX);
        d.SetScaleY(kLevels[i].scaleY);
        d.SetSkewX(kLevels[i].skewX);
        d.SetSkewY(kLevels[i].skewY);
        objects[i]->SetDisplayData(d);
    }
    for (int i = 0; i < 3; ++i) {
        const RKFloatPoint c = objects[i]->GetCentre();
        const RKFloatPoint r = i ? objects[i - 1]->GetCentre() : RKFloatPoint();
        chain[i] = CairoLevel(objects[i], *objects[i]->GetDisplayData(), RKFloatPoint(c.x - r.x, c.y - r.y));
    }
    std::vector<float> xs(kPoints), ys(kPoints);
    std::vector<double> cx(kPoints), cy(kPoints);
    auto fill = [&] {
        for (int i = 0; i < kPoints; ++i) {
            xs[i] = float(i % 100) - 50.0f, ys[i] = float(i / 10) - 50.0f;
            cx[i] = xs[i], cy[i] = ys[i];
        }
    };
    PLXTestActive* inner = objects[2];
    RKBench::Compare(
        state,
        [&] {
            fill();
            inner->ToPage(xs.data(), ys.data(), kPoints, false);
            benchmark::DoNotOptimize(xs.data());
        },
        [&] {
            fill();
            for (int i = 0; i < kPoints; ++i)
                for (int k = 2; k >= 0; --k)
                    cairo_matrix_transform_point(&chain[k], &cx[i], &cy[i]);
            benchmark::DoNotOptimize(cx.data());
        },
        1.5);
    // Both must land on the same points.
    fill();
    inner->ToPage(xs.data(), ys.data(), kPoints, false);
    for (int i = 0; i < kPoints; ++i)
        for (int k = 2; k >= 0; --k)
            cairo_matrix_transform_point(&chain[k], &cx[i], &cy[i]);
    double worst = 0;
    for (int i = 0; i < kPoints; ++i)
        worst = std::fmax(worst, std::fabs(xs[i] - cx[i]) + std::fabs(ys[i] - cy[i]));
    state.counters["max_diff"] = benchmark::Counter(worst);
}

void BM_MouseMove(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s;
    std::vector<PLXTestActive*> objects;
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        auto* o = new PLXTestActive(uint32_t(i + 1));
        const int x = (i % side) * 20, y = (i / side) * 20;
        o->DesignRect() = RKRect(x, y, x + 30, y + 30); // neighbours overlap
        s.instance->AddChild(o, nullptr);
        objects.push_back(o);
    }
    s.Show();
    int step = 0;
    for (auto _ : state) {
        const RKPoint p((step * 7) % (side * 20), (step * 13) % (side * 20));
        ++step;
        // Topmost first, until one takes it (none does: every one passes through).
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if ((*it)->OfferMouseInput(8, p, nullptr))
                break;
        PLXGraphicalObjectAction second;
        second.SetActionCode(22);
        second.SetPoint(p);
        for (PLXTestActive* o : objects)
            o->ReceiveAction(&second, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace ActiveObjectsBench

int main(int argc, char** argv)
{
    using namespace ActiveObjectsBench;
    benchmark::Initialize(&argc, argv);
    RKBenchRegisterRepeated("BM_PointsToPage", BM_PointsToPage, {}, true);
    RKBenchRegisterRepeated("BM_MouseMove", BM_MouseMove, {10, 100, 1000}, false);
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const std::string& name) { return reporter.Time(name); };
    std::printf("\nmouse move over 10 / 100 / 1000 objects: 1.00x / %.2fx / %.2fx (linear would be 1x / 10x / 100x)\n",
                t("BM_MouseMove/100") / t("BM_MouseMove/10"), t("BM_MouseMove/1000") / t("BM_MouseMove/10"));
    std::printf("(the points-to-page ratio to cairo is the \"ratio\" counter above; goal at most 1.5)\n");
    benchmark::Shutdown();
    return 0;
}
