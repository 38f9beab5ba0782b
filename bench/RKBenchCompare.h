#pragma once
// Times ours (the reported time) and theirs in every iteration of one run;
// counter "ratio" is ours / theirs over the whole run, "goal" the ratio it
// must stay within, "theirs_ms" the peer's mean time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace RKBench {

inline void Report(benchmark::State& state, double oursTotal, double theirsTotal, double goal)
{
    state.counters["theirs_ms"] = benchmark::Counter(theirsTotal * 1000 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(oursTotal / theirsTotal);
    state.counters["goal"] = benchmark::Counter(goal);
}

inline void Compare(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& theirs,
                    double goal)
{
    using clock = std::chrono::steady_clock;
    double oursTotal = 0, theirsTotal = 0;
    ours();
    theirs();
    for (auto _ : state) {
        auto t0 = clock::now();
        ours();
        auto t1 = clock::now();
        theirs();
        auto t2 = clock::now();
        double a = std::chrono::duration<double>(t1 - t0).count(), b = std::chrono::duration<double>(t2 - t1).count();
        oursTotal += a;
        theirsTotal += b;
        state.SetIterationTime(a);
    }
    Report(state, oursTotal, theirsTotal, goal);
}

// As Compare, with the order of the two sides swapped every iteration: where
// the side that runs second pays for what the first left behind (page faults
// of freed pictures, caches), each side pays it half the time.
inline void CompareAlternating(benchmark::State& state, const std::function<void()>& ours,
                               const std::function<void()>& theirs, double goal)
{
    using clock = std::chrono::steady_clock;
    double oursTotal = 0, theirsTotal = 0;
    bool oursFirst = true;
    for (int i = 0; i < 2; ++i) {
        ours();
        theirs();
    }
    for (auto _ : state) {
        double a = 0, b = 0;
        for (int side = 0; side < 2; ++side) {
            bool runOurs = (side == 0) == oursFirst;
            auto t0 = clock::now();
            (runOurs ? ours : theirs)();
            double took = std::chrono::duration<double>(clock::now() - t0).count();
            (runOurs ? a : b) = took;
        }
        oursFirst = !oursFirst;
        oursTotal += a;
        theirsTotal += b;
        state.SetIterationTime(a);
    }
    Report(state, oursTotal, theirsTotal, goal);
}

} // namespace RKBench
