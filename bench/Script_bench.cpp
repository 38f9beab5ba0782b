// The script engine beside Duktape on the same script texts: a counting loop
// (on global variables, as publication scripts mostly are, and on a
// function's locals), recursive fib, string building by concatenation, and
// filling and sorting an array (by a quicksort written in script, and by
// Array.prototype.sort with a comparison function the engine recognises and
// with one it does not). After the benchmarks the
// ratios (our time / Duktape's, the medians of the runs when the benchmarks
// repeat, --benchmark_repetitions=N) are printed; below 1 means faster than
// Duktape.
#include <benchmark/benchmark.h>
#include <duktape.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "script/IRKScriptOutput.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptJITCode.h"
#include "script/RKScriptJITCompiler.h"
#include "script/RKScriptJITSession.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptStandardObjects.h"

namespace {

struct Case {
    const char* name;
    const char* text;
    // A global variable the script leaves, and its expected text (or, with
    // a length of 0 or more, the expected length of its text).
    const char* resultName;
    const char* expected;
    int32_t expectedLength = -1;
};

const Case kCases[] = {
    {"Loop", "var s = 0;\nfor (var i = 0; i < 10000000; i++) {\n  s = s + i;\n}\nvar ok = s == 49999995000000;\n",
     "ok", "true"},
    // The same loop on a function's local variables (Duktape keeps those in
    // registers; here they are properties of the activation object).
    {"LoopLocal",
     "function run() {\n  var s = 0;\n  for (var i = 0; i < 10000000; i++) {\n    s = s + i;\n  }\n  return s;\n}\n"
     "var ok = run() == 49999995000000;\n",
     "ok", "true"},
    {"Fib",
     "function fib(n) {\n  if (n < 2) return n;\n  return fib(n - 1) + fib(n - 2);\n}\nvar r = fib(25);\n", "r",
     "75025"},
    {"Concat", "var s = \"\";\nfor (var i = 0; i < 100000; i++) {\n  s = s + \"x\";\n}\n", "s", "", 100000},
    {"Sort",
     "function sort(a, lo, hi) {\n"
     "  while (lo < hi) {\n"
     "    var p = a[(lo + hi) >> 1];\n"
     "    var i = lo;\n"
     "    var j = hi;\n"
     "    while (i <= j) {\n"
     "      while (a[i] < p) i++;\n"
     "      while (a[j] > p) j--;\n"
     "      if (i <= j) { var t = a[i]; a[i] = a[j]; a[j] = t; i++; j--; }\n"
     "    }\n"
     "    if (j - lo < hi - i) { sort(a, lo, j); lo = i; } else { sort(a, i, hi); hi = j; }\n"
     "  }\n"
     "}\n"
     "var a = new Array();\n"
     "var seed = 12345;\n"
     "for (var k = 0; k < 10000; k++) {\n"
     "  seed = (seed * 1103515245 + 12345) % 2147483648;\n"
     "  a[k] = seed % 100000;\n"
     "}\n"
     "sort(a, 0, 9999);\n"
     "var ok = 1;\n"
     "for (var m = 1; m < 10000; m++) if (a[m - 1] > a[m]) ok = 0;\n",
     "ok", "1"},
    // The same array sorted by Array.prototype.sort with a numeric comparison function.
    {"ArraySort",
     "var a = new Array();\n"
     "var seed = 12345;\n"
     "for (var k = 0; k < 10000; k++) {\n"
     "  seed = (seed * 1103515245 + 12345) % 2147483648;\n"
     "  a[k] = seed % 100000;\n"
     "}\n"
     "a.sort(function (x, y) { return x - y; });\n"
     "var ok = 1;\n"
     "for (var m = 1; m < 10000; m++) if (a[m - 1] > a[m]) ok = 0;\n",
     "ok", "1"},
    // The same sort with a comparison the engine does not recognise (so it
    // cannot sort by ranks and calls the function for every comparison of
    // its selection sort): the ratio of the engine itself.
    {"ArraySortOpaque",
     "var a = new Array();\n"
     "var seed = 12345;\n"
     "for (var k = 0; k < 10000; k++) {\n"
     "  seed = (seed * 1103515245 + 12345) % 2147483648;\n"
     "  a[k] = seed % 100000;\n"
     "}\n"
     "a.sort(function (x, y) { if (x < y) return -1; return x > y ? 1 : 0; });\n"
     "var ok = 1;\n"
     "for (var m = 1; m < 10000; m++) if (a[m - 1] > a[m]) ok = 0;\n",
     "ok", "1"},
};

// The real time per iteration of every run of each benchmark (one per
// repetition with --benchmark_repetitions).
std::map<std::string, std::vector<double>> g_times;

// The medians the library computed (all that is reported with
// --benchmark_report_aggregates_only).
std::map<std::string, double> g_medians;

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// Our engine: a test application with the standard objects, and per run a
// parse, a compile and a session over a fresh global object.
class Engine {
public:
    Engine()
    {
        m_app.SetStandardObjectSet(&m_objects);
        m_objects.CreateObjects();
        m_objects.InitialiseAll();
    }
    ~Engine()
    {
        m_objects.Release();
        m_app.SetStandardObjectSet(nullptr);
    }

    // Runs the text; answers the named global's text ("" when the run failed).
    std::string Run(const Case& c)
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

std::string RunDuktape(duk_context* duk, const Case& c)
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

bool Expected(const Case& c, const std::string& result)
{
    if (c.expectedLength >= 0)
        return result.size() == static_cast<size_t>(c.expectedLength) &&
               result.find_first_not_of('x') == std::string::npos;
    return result == c.expected;
}

void BM_Engine(benchmark::State& state, const Case* c)
{
    Engine engine;
    for (auto _ : state) {
        std::string result = engine.Run(*c);
        if (!Expected(*c, result)) {
            state.SkipWithError(("unexpected result " + result.substr(0, 40)).c_str());
            return;
        }
    }
}

void BM_Duktape(benchmark::State& state, const Case* c)
{
    duk_context* duk = duk_create_heap_default();
    for (auto _ : state) {
        std::string result = RunDuktape(duk, *c);
        if (!Expected(*c, result)) {
            state.SkipWithError(("unexpected result " + result.substr(0, 40)).c_str());
            break;
        }
    }
    duk_destroy_heap(duk);
}

// Keeps the real time per iteration of each run (and the medians) for the
// ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            if (run.run_type == Run::RT_Iteration)
                g_times[run.run_name.str()].push_back(run.GetAdjustedRealTime());
            else if (run.aggregate_name == "median")
                g_medians[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}

int main(int argc, char** argv)
{
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("Script/") + c.name + "/RK").c_str(), BM_Engine, &c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Script/") + c.name + "/Duktape").c_str(), BM_Duktape, &c)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatio (RK time / Duktape time, medians of the repetitions; below 1 is faster than Duktape):\n");
    auto timeOf = [](const std::string& name) {
        if (auto median = g_medians.find(name); median != g_medians.end())
            return median->second;
        auto times = g_times.find(name);
        return times == g_times.end() ? 0.0 : Median(times->second);
    };
    for (const Case& c : kCases) {
        const double ours = timeOf(std::string("Script/") + c.name + "/RK");
        const double theirs = timeOf(std::string("Script/") + c.name + "/Duktape");
        if (ours <= 0 || theirs <= 0)
            std::printf("  %-16s not measured\n", c.name);
        else
            std::printf("  %-16s %.2f\n", c.name, ours / theirs);
    }
    benchmark::Shutdown();
    return 0;
}
