// The moving animation kinds and the timeline and track lookups:
//  - one controller tick of 10, 100 and 1,000 objects, each running a
//    bounce, a turtle or a perspective animation, beside the same number of
//    SetDisplayData calls with values computed beforehand (goal: at most
//    1.5 times, and linear in the objects);
//  - FindPlacementIndex of a frame past the last over 10, 100 and 1,000
//    placements (a scan from the first: linear);
//  - a track's GetDuration over 100, 1,000 and 10,000 entries (linear).
// Prints the usual table, then the ratios (medians of the repetitions).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/RKBenchActiveScene.h"
#include "bench/RKBenchCompare.h"
#include "bench/RKBenchSummaryReporter.h"
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Animation/PLXAnimationBounceStruct.h"
#include "PLXCommon/Animation/PLXAnimationController.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveStruct.h"
#include "PLXCommon/Animation/PLXAnimationTurtleStruct.h"
#include "PLXCommon/Animation/PLXSequenceTrack.h"
#include "PLXCommon/Animation/PLXTimelineObjectInstance.h"
#include "PLXCommon/tests/PLXTestObjects.h"

namespace AnimationKindsBench {

enum Kind { kBounce, kTurtle, kPerspective };
const char* const kKindNames[] = {"bounce", "turtle", "perspective"};

PLXAnimationBase* Make(Kind kind, PLXActiveGraphicalObject* o, int i)
{
    PLXAnimationTiming t;
    t.duration = 1000;
    t.passCount = -1;
    t.endMode = 1;
    switch (kind) {
    case kBounce:
        return new PLXAnimationBounceStruct(o, 3 + i % 7, 17 + 31 * i % 360, t);
    case kTurtle: {
        using C = PLXAnimationTurtleStruct::Command;
        auto cmd = [](int32_t code, int32_t angle, int32_t first, int32_t second, int32_t ms) {
            C c;
            c.code = code, c.angle = angle, c.first = first, c.second = second, c.duration = ms;
            return c;
        };
        return new PLXAnimationTurtleStruct(
            o, {cmd(26, 0, 1, 0, 0), cmd(3, 0, 40, 0, 400), cmd(7, 90, 0, 0, 300), cmd(28, 0, 1, 0, 0)}, nullptr);
    }
    default:
        return new PLXAnimationPerspectiveStruct(o, RKPoint(400, -300), t);
    }
}

void BM_Tick(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    const int n = int(state.range(1));
    RKBench::ActiveScene s;
    PLXTestActive* parent = s.Add(1, RKRect(0, 0, 4000, 4000));
    std::vector<PLXTestActive*> objects;
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        auto* o = new PLXTestActive(uint32_t(i + 2));
        const int x = 100 + (i % side) * 100, y = 100 + (i / side) * 100;
        o->DesignRect() = RKRect(x, y, x + 40, y + 40);
        parent->AddChild(o, nullptr);
        objects.push_back(o);
    }
    s.Show();
    std::vector<std::unique_ptr<PLXAnimationController>> controllers;
    s.app.SetCurrentTime(1000);
    for (int i = 0; i < n; ++i) {
        controllers.push_back(std::make_unique<PLXAnimationController>(objects[size_t(i)]));
        PLXAnimationBase* a = Make(kind, objects[size_t(i)], i);
        controllers.back()->AddAnimation(a);
        controllers.back()->StartAnimations(a->GetKindBits());
    }
    // The peer: what a tick writes, computed beforehand.
    std::vector<PLXDisplayData> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        values[size_t(i)].SetX(float(i % 50));
        values[size_t(i)].SetY(float(i % 30));
        if (kind == kTurtle)
            values[size_t(i)].SetAngle(0.5f);
    }
    uint32_t now = 1000;
    RKBench::Compare(
        state,
        [&] {
            now += 16;
            s.app.SetCurrentTime(now);
            for (auto& c : controllers) {
                uint32_t next = 0;
                c->UpdateScheduled(now, next);
            }
        },
        [&] {
            for (int i = 0; i < n; ++i)
                objects[size_t(i)]->SetDisplayData(values[size_t(i)]);
        },
        1.5);
    controllers.clear();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FindPlacementIndex(benchmark::State& state)
{
    const int n = int(state.range(0));
    RKInterfacePtr<PLXTimelineObjectInstance> instance;
    instance.Attach(new PLXTimelineObjectInstance);
    for (int i = 0; i < n; ++i) {
        RKInterfacePtr<PLXTimelinePlacement> p;
        p.Attach(new PLXTimelinePlacement);
        p->SetFrame(i * 3);
        instance->InsertPlacement(p.Get(), -1);
    }
    int32_t frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(instance->FindPlacementIndex(n * 3 + (frame++ & 7)));
    }
    instance->ClearPlacements();
}

class TimedEntry : public PLXActionListEntry {
public:
    explicit TimedEntry(int32_t ms) : PLXActionListEntry(PLXObjectCode(3, 231, 0)), m_ms(ms) {}
    bool Equals(PLXActionListEntry* other) override { return other == this; }
    PLXActionListEntry* Clone() override { return new TimedEntry(m_ms); }
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    int32_t GetDuration(PLXRecursiveObjectContainer*, int32_t&) override { return m_ms; }
    int32_t Execute(PLXActionNotifyCallback*, int32_t) override { return 1; }

private:
    int32_t m_ms;
};

void BM_TrackDuration(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto* track = new PLXSequenceTrack;
    for (int i = 0; i < n; ++i) {
        auto* e = new TimedEntry(i % 100);
        track->AddAction(e, i * 10, nullptr, true, false);
        e->Release();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(track->GetDuration());
    track->Release();
}

} // namespace AnimationKindsBench

int main(int argc, char** argv)
{
    using namespace AnimationKindsBench;
    benchmark::Initialize(&argc, argv);
    for (int64_t kind : {kBounce, kTurtle, kPerspective})
        for (int64_t n : {10, 100, 1000})
            benchmark::RegisterBenchmark("BM_Tick", BM_Tick)
                ->Args({kind, n})
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    RKBenchRegisterRepeated("BM_FindPlacementIndex", BM_FindPlacementIndex, {10, 100, 1000}, false,
                            benchmark::kNanosecond);
    RKBenchRegisterRepeated("BM_TrackDuration", BM_TrackDuration, {100, 1000, 10000}, false);
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const std::string& name) { return reporter.Time(name); };
    std::printf("\n");
    for (int kind : {kBounce, kTurtle, kPerspective}) {
        const std::string base = "BM_Tick/" + std::to_string(kind) + "/";
        std::printf("%s tick over 10 / 100 / 1000 objects: 1.00x / %.2fx / %.2fx (linear: 1x / 10x / 100x)\n",
                    kKindNames[kind], t(base + "100") / t(base + "10"), t(base + "1000") / t(base + "10"));
    }
    std::printf("(each tick's ratio to the precomputed SetDisplayData calls is the \"ratio\" counter; goal at most 1.5)\n");
    std::printf("FindPlacementIndex over 10 / 100 / 1000 placements: 1.00x / %.2fx / %.2fx (linear: 1x / 10x / 100x)\n",
                t("BM_FindPlacementIndex/100") / t("BM_FindPlacementIndex/10"),
                t("BM_FindPlacementIndex/1000") / t("BM_FindPlacementIndex/10"));
    std::printf("track GetDuration over 100 / 1000 / 10000 entries: 1.00x / %.2fx / %.2fx (linear: 1x / 10x / 100x)\n",
                t("BM_TrackDuration/1000") / t("BM_TrackDuration/100"),
                t("BM_TrackDuration/10000") / t("BM_TrackDuration/100"));
    benchmark::Shutdown();
    return 0;
}
