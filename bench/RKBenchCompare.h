#pragma once
// Times ours (the reported time) and theirs in every iteration of one run;
// counter "ratio" is ours / theirs over the whole run, "goal" the ratio it
// must stay within, "theirs_ms" the peer's mean time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace RKBench {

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
    state.counters["theirs_ms"] = benchmark::Counter(theirsTotal * 1000 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(oursTotal / theirsTotal);
    state.counters["goal"] = benchmark::Counter(goal);
}

} // namespace RKBench
