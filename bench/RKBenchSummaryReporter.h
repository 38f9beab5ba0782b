#pragma once
// Keeps each benchmark's median time (or the time of a single run, when
// repetitions are turned off) by "function/args", so that a summary can set
// them side by side after the run.
#include <benchmark/benchmark.h>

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
    std::map<std::string, double> times;
};
