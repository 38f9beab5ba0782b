// Collisions of active objects beside GEOS:
//  - CollidesWith on 64 pairs of rotated, scaled and skewed rectangles
//    (corners transformed on every call) against GEOSIntersects_r on the
//    prebuilt quadrilaterals of the same corners (goal: at most 1.0);
//  - one collision pass of an object with 10, 100 and 1,000 partners (goal:
//    linear, 1x to 100x);
//  - one drag move over a page of 10, 100 and 1,000 objects, each asked
//    whether it takes the dragged object, and the grid of a target holding
//    10, 100 and 1,000 items (goals: linear).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/RKBenchActiveScene.h"
#include "bench/RKBenchCompare.h"
#include "bench/RKBenchSummaryReporter.h"
#include "PLXCommon/Objects/PLXDragDropController.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestShapes.h"

namespace CollisionsBench {

using Scene = RKBench::ActiveScene;

void Turn(PLXActiveGraphicalObject* o, std::mt19937& rng)
{
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), scale(0.5f, 2.0f);
    std::uniform_int_distribution<int32_t> skew(-400, 400);
    PLXDisplayData d;
    d.SetAngle(angle(rng));
    d.SetScaleX(scale(rng));
    d.SetScaleY(scale(rng));
    d.SetSkewX(skew(rng));
    d.SetSkewY(skew(rng));
    o->SetDisplayData(d);
}


void BM_CollidesWith(benchmark::State& state)
{
    constexpr int kPairs = 64;
    Scene s;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> pos(0, 400), size(20, 300);
    std::vector<PLXTestActive*> objects;
    for (int i = 0; i < 2 * kPairs; ++i) {
        const int32_t l = pos(rng), t = pos(rng);
        objects.push_back(s.Add(uint32_t(i + 1), RKRect(l, t, l + size(rng), t + size(rng))));
    }
    s.Show();
    for (PLXTestActive* o : objects)
        Turn(o, rng);
    GEOSContextHandle_t h = GEOS_init_r();
    std::vector<GEOSGeometry*> quads;
    for (PLXTestActive* o : objects)
        quads.push_back(PLXTestQuad(h, o));
    int hits = 0, agree = 0;
    for (int i = 0; i < kPairs; ++i) {
        const bool ours = objects[2 * i]->CollidesWith(objects[2 * i + 1]);
        hits += ours;
        agree += ours == (GEOSIntersects_r(h, quads[2 * i], quads[2 * i + 1]) == 1);
    }
    RKBench::Compare(
        state,
        [&] {
            int n = 0;
            for (int i = 0; i < kPairs; ++i)
                n += objects[2 * i]->CollidesWith(objects[2 * i + 1]);
            benchmark::DoNotOptimize(n);
        },
        [&] {
            int n = 0;
            for (int i = 0; i < kPairs; ++i)
                n += GEOSIntersects_r(h, quads[2 * i], quads[2 * i + 1]);
            benchmark::DoNotOptimize(n);
        },
        1.0);
    state.counters["hits"] = benchmark::Counter(hits);
    state.counters["agree"] = benchmark::Counter(agree);
    for (GEOSGeometry* g : quads)
        GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
}

void BM_CollisionPass(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s;
    std::mt19937 rng(11);
    auto* mover = s.Add(1, RKRect(0, 0, 60, 60));
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        const int32_t x = (i % side) * 40, y = (i / side) * 40;
        s.Add(uint32_t(i + 2), RKRect(x, y, x + 30, y + 30));
    }
    s.Show();
    for (int i = 0; i < n; ++i)
        mover->AddCollisionPartner(PLXObjectCode(1, PLXTestActive::kClassId, uint32_t(i + 2)));
    Turn(mover, rng);
    int step = 0;
    for (auto _ : state) {
        mover->SetDisplayOffset(float((step * 7) % (side * 40)), float((step * 13) % (side * 40)));
        ++step;
        mover->CheckCollisions();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DragMove(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s;
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        const int32_t x = (i % side) * 40, y = (i / side) * 40;
        PLXTestActive* t = s.Add(uint32_t(i + 2), RKRect(x, y, x + 30, y + 30));
        t->GetActiveProperties()->dropTarget = 1;
        t->GetActiveProperties()->dropOptions = 0;
    }
    PLXTestActive* dragged = s.Add(1, RKRect(0, 0, 20, 20));
    dragged->GetActiveProperties()->keepInsideParent = 0;
    s.Show();
    PLXDragDropController* c = dragged->GetDragController();
    c->BeginDrag(RKPoint(5, 5));
    int step = 0;
    for (auto _ : state) {
        // Between the targets, so that every one of them is asked.
        const int32_t x = 35 + 40 * ((step * 7) % side), y = 35 + 40 * ((step * 3) % side);
        ++step;
        benchmark::DoNotOptimize(c->Drag(RKPoint(x, y), true));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ArrangeItems(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s;
    PLXTestActive* target = s.Add(1, RKRect(0, 0, 800, 600));
    target->GetActiveProperties()->dropTarget = 1;
    target->GetActiveProperties()->dropArrangement = 0;
    std::vector<PLXTestActive*> items;
    for (int i = 0; i < n; ++i)
        items.push_back(s.Add(uint32_t(i + 2), RKRect(900 + i % 7, 0, 930 + i % 7, 20 + i % 5)));
    s.Show();
    for (PLXTestActive* item : items)
        item->GetDragController()->DropOnto(RKFloatPoint(0, 0), target);
    target->GetActiveProperties()->dropArrangement = 2;
    for (auto _ : state)
        target->ArrangeDroppedItems();
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace CollisionsBench

int main(int argc, char** argv)
{
    using namespace CollisionsBench;
    benchmark::Initialize(&argc, argv);
    RKBenchRegisterRepeated("BM_CollidesWith", BM_CollidesWith, {}, true);
    RKBenchRegisterRepeated("BM_CollisionPass", BM_CollisionPass, {10, 100, 1000}, false);
    RKBenchRegisterRepeated("BM_DragMove", BM_DragMove, {10, 100, 1000}, false);
    RKBenchRegisterRepeated("BM_ArrangeItems", BM_ArrangeItems, {10, 100, 1000}, false);
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const std::string& name) { return reporter.Time(name); };
    std::printf("\ncollision pass over 10 / 100 / 1000 partners: 1.00x / %.2fx / %.2fx (linear would be 1x / 10x / 100x)\n",
                t("BM_CollisionPass/100") / t("BM_CollisionPass/10"),
                t("BM_CollisionPass/1000") / t("BM_CollisionPass/10"));
    std::printf("drag move over 10 / 100 / 1000 objects: 1.00x / %.2fx / %.2fx (linear would be 1x / 10x / 100x)\n",
                t("BM_DragMove/100") / t("BM_DragMove/10"), t("BM_DragMove/1000") / t("BM_DragMove/10"));
    std::printf("grid of 10 / 100 / 1000 items: 1.00x / %.2fx / %.2fx (linear would be 1x / 10x / 100x)\n",
                t("BM_ArrangeItems/100") / t("BM_ArrangeItems/10"), t("BM_ArrangeItems/1000") / t("BM_ArrangeItems/10"));
    std::printf("(CollidesWith against GEOSIntersects_r is the \"ratio\" counter above; goal at most 1.0)\n");
    benchmark::Shutdown();
    return 0;
}
