// Firing a key probe into event lists of 1, 10 and 100 events (each with a
// key trigger and an action list; every tenth matches the probe): the walk
// must grow linearly with the events. Prints the per-event time at each
// size and its ratio to the one-event list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXEventList.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXTriggerList.h"

namespace {

std::map<int64_t, double>& PerEventNs()
{
    static std::map<int64_t, double> times;
    return times;
}

void FillList(PLXEventList& list, int32_t events)
{
    for (int32_t i = 0; i < events; ++i) {
        auto* event = new PLXEvent;
        event->CreateActionList();
        auto* trigger = new PLXKeyboardTrigger(PLXKeyboardTrigger::kKeyDown, uint16_t(i % 10 == 0 ? 0x41 : 0x42 + i % 7),
                                               PLXKeyboardTrigger::kAnyModifiers);
        event->CreateTriggerList()->AddTrigger(trigger);
        trigger->Release();
        list.AddEvent(event);
    }
}

void BM_FireKeyProbe(benchmark::State& state)
{
    const int32_t events = int32_t(state.range(0));
    PLXEventList list;
    FillList(list, events);
    PLXKeyboardTrigger probe(PLXKeyboardTrigger::kKeyDown, 0x41, 0);
    int64_t matched = 0;
    for (auto _ : state) {
        PLXEventList::SearchPosition position;
        for (PLXActionList* actions = list.FindFirstActions(&probe, position); actions;
             actions = list.FindNextActions(&probe, position))
            ++matched;
        benchmark::DoNotOptimize(matched);
    }
    state.SetComplexityN(events);
    state.counters["matched_per_firing"] = double(matched) / double(state.iterations());
}
BENCHMARK(BM_FireKeyProbe)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

// Keeps the per-event times for the closing summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.complexity_n > 0)
                PerEventNs()[r.complexity_n] = r.GetAdjustedRealTime() / double(r.complexity_n);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = PerEventNs();
    if (t.count(1)) {
        for (auto [n, ns] : t)
            std::printf("events %4lld: %.2f ns per event, ratio to 1 event %.2f (linear or better: <= 1)\n",
                        static_cast<long long>(n), ns, ns / t[1]);
    }
    benchmark::Shutdown();
    return 0;
}
