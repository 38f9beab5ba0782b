#pragma once
// Keeps each benchmark's median time (or the time of a single run, when
// repetitions are turned off) by "function/args", so that a summary can set
// them side by side after the run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class RKBenchSummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && !times.count(name))
                times[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The time kept for "function/args"; NaN when it did not run.
    double Time(const std::string& name) const
    {
        auto it = times.find(name);
        return it == times.end() ? NAN : it->second;
    }
    std::map<std::string, double> times;
};

// Registers the benchmark once for each argument of sizes (with none, once
// without one): five repetitions, reported as their aggregates.
inline void RKBenchRegisterRepeated(const char* name, void (*function)(benchmark::State&),
                                    std::initializer_list<int64_t> sizes, bool manualTime,
                                    benchmark::TimeUnit unit = benchmark::kMicrosecond)
{
    auto repeated = [&](benchmark::internal::Benchmark* b) {
        if (manualTime)
            b->UseManualTime();
        b->Unit(unit)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    if (sizes.size() == 0)
        repeated(benchmark::RegisterBenchmark(name, function));
    for (int64_t n : sizes)
        repeated(benchmark::RegisterBenchmark(name, function)->Arg(n));
}
