#pragma once
// What the script benchmarks share: a script text with the global it leaves
// and the expected text of that global, our engine (parse, compile and run
// in an instruction session over a fresh global object) and Duktape on the
// same text, and a reporter that keeps the times for the ratios.
#include <benchmark/benchmark.h>
#include <duktape.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptJITCode.h"
#include "script/RKScriptJITCompiler.h"
#include "script/RKScriptJITSession.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptStandardObjects.h"

struct ScriptBenchCase {
    const char* name;
    const char* text;
    // A global variable the script leaves, and its expected text (or, with
    // a length of 0 or more, the expected length of its text of x's).
    const char* resultName;
    const char* expected;
    int32_t expectedLength = -1;
};

// Our engine: a test application with the standard objects, and per run a
// parse, a compile and a session over a fresh global object.
class ScriptBenchEngine {
public:
    ScriptBenchEngine()
    {
        m_app.SetStandardObjectSet(&m_objects);
        m_objects.CreateObjects();
        m_objects.InitialiseAll();
    }
    ~ScriptBenchEngine()
    {
        m_objects.Release();
        m_app.SetStandardObjectSet(nullptr);
    }

    // Runs the text; answers the named global's text ("" when the run failed).
    // afterRun, when given, is called once the script has run, while its
    // global object still holds what the script made.
    std::string Run(const ScriptBenchCase& c, const std::function<void()>& afterRun = {})
    {
        RKScriptParser parser("bench");
        RKString report;
        if (!parser.Parse(c.text, report, -1))
            return "";
        RKScriptGlobalObject global;
        global.Initialise();
        for (auto position = parser.GetFunctionDefinitions().GetHeadPosition(); position;) {
            RKScriptFunctionDefinition* definition = parser.GetFunctionDefinitions().GetNext(position);
            RKScriptValue function(new RKScriptJITStandardFunctionInstance(definition, definition->GetName()));
            global.Put(definition->GetName(), function);
        }
        RKScriptJITCompiler compiler("");
        RKScriptJITCodePtr code;
        compiler.Compile(parser.GetStatementList(), code);
        std::string result;
        {
            RKScriptJITSession session(code.Get(), &global, nullptr, nullptr);
            while (!session.Execute()) {
            }
            if (afterRun)
                afterRun();
            RKString text;
            global.Get(c.resultName)->ToString(text);
            result = text.GetText();
        }
        global.ClearProperties();
        return result;
    }

private:
    RKTestApp m_app;
    RKScriptStandardObjects m_objects;
};

inline std::string RunDuktapeScript(duk_context* duk, const ScriptBenchCase& c)
{
    if (duk_peval_string(duk, c.text) != 0) {
        duk_pop(duk);
        return "";
    }
    duk_pop(duk);
    duk_get_global_string(duk, c.resultName);
    std::string result = duk_safe_to_string(duk, -1);
    duk_pop(duk);
    return result;
}

inline bool ScriptBenchExpected(const ScriptBenchCase& c, const std::string& result)
{
    if (c.expectedLength >= 0)
        return result.size() == static_cast<size_t>(c.expectedLength) &&
               result.find_first_not_of('x') == std::string::npos;
    return result == c.expected;
}

inline void ScriptBenchOurs(benchmark::State& state, const ScriptBenchCase* c)
{
    ScriptBenchEngine engine;
    for (auto _ : state) {
        std::string result = engine.Run(*c);
        if (!ScriptBenchExpected(*c, result)) {
            state.SkipWithError(("unexpected result " + result.substr(0, 40)).c_str());
            return;
        }
    }
}

inline void ScriptBenchDuktape(benchmark::State& state, const ScriptBenchCase* c)
{
    duk_context* duk = duk_create_heap_default();
    for (auto _ : state) {
        std::string result = RunDuktapeScript(duk, *c);
        if (!ScriptBenchExpected(*c, result)) {
            state.SkipWithError(("unexpected result " + result.substr(0, 40)).c_str());
            break;
        }
    }
    duk_destroy_heap(duk);
}

// Keeps the real time per iteration of each run, and the medians the
// library computed (all that is reported with
// --benchmark_report_aggregates_only), for the ratios.
class ScriptBenchReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            if (run.run_type == Run::RT_Iteration)
                m_times[run.run_name.str()].push_back(run.GetAdjustedRealTime());
            else if (run.aggregate_name == "median")
                m_medians[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median time of a benchmark, 0 when it was not measured.
    double TimeOf(const std::string& name) const
    {
        if (auto median = m_medians.find(name); median != m_medians.end())
            return median->second;
        auto found = m_times.find(name);
        if (found == m_times.end() || found->second.empty())
            return 0.0;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, double> m_medians;
};

// Registers "PREFIX/NAME/RK" and "PREFIX/NAME/Duktape" for every case.
template <size_t N>
void RegisterScriptBenchCases(const char* prefix, const ScriptBenchCase (&cases)[N])
{
    for (const ScriptBenchCase& c : cases) {
        benchmark::RegisterBenchmark((std::string(prefix) + "/" + c.name + "/RK").c_str(), ScriptBenchOurs, &c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(prefix) + "/" + c.name + "/Duktape").c_str(), ScriptBenchDuktape,
                                     &c)
            ->Unit(benchmark::kMillisecond);
    }
}

// Prints our time / Duktape's per case; with a geometric mean over the
// cases measured when asked. Answers that mean (0 when none was measured).
template <size_t N>
double PrintScriptBenchRatios(const ScriptBenchReporter& reporter, const char* prefix,
                              const ScriptBenchCase (&cases)[N], bool geometricMean)
{
    std::printf("\nRatio (RK time / Duktape time, medians of the repetitions; below 1 is faster than Duktape):\n");
    double logSum = 0;
    int measured = 0;
    for (const ScriptBenchCase& c : cases) {
        const double ours = reporter.TimeOf(std::string(prefix) + "/" + c.name + "/RK");
        const double theirs = reporter.TimeOf(std::string(prefix) + "/" + c.name + "/Duktape");
        if (ours <= 0 || theirs <= 0) {
            std::printf("  %-16s not measured\n", c.name);
            continue;
        }
        std::printf("  %-16s %.2f\n", c.name, ours / theirs);
        logSum += std::log(ours / theirs);
        ++measured;
    }
    const double mean = measured ? std::exp(logSum / measured) : 0.0;
    if (geometricMean && measured)
        std::printf("  %-16s %.2f (%d programs)\n", "geometric mean", mean, measured);
    return mean;
}
