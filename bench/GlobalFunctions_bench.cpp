// The global functions and built-in objects: a script loop calling
// "GetNumberViews" and "IsPreview" 1,000,000 times beside Duktape calling
// native function properties as often (goal: at most 1.0); the file object
// writing then reading 1k, 10k and 100k lines, a script call a line, beside
// C stdio's fputs and fgets of the same lines (goal: at most 3.0, linear);
// and the clock manager updating 1, 10 and 100 running clocks (linear).
// Prints the ratios after the runs.
#include <benchmark/benchmark.h>
#include <duktape.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Player/PLXClockManager.h"
#include "PLXCommon/Player/PLXTextFileManager.h"
#include "PLXCommon/Script/PLXGlobalFunctions.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/tests/PLXTestFunctionScope.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "testsupport/RKTestTempDir.h"

namespace {

constexpr int32_t kCalls = 1000000;
constexpr double kCallGoal = 1.0, kFileGoal = 3.0;

class BenchPlayer : public PLXTestPlayer {
public:
    PLXClockManager* GetClockManager() override { return &clocks; }
    PLXTextFileManager* GetTextFileManager() override { return &textFiles; }
    PLXClockManager clocks;
    PLXTextFileManager textFiles;
};

struct World {
    World() : scope(std::make_unique<PLXTestFunctionScope>()) {}
    void Run(PLXScriptParser& parser)
    {
        PLXScriptSession session(&parser, scope.get(), nullptr, 0);
        while (!session.Execute()) {
        }
    }
    // The player first: it keeps the standard objects the scope's scripts use.
    BenchPlayer player;
    std::unique_ptr<PLXTestFunctionScope> scope;
};

std::unique_ptr<PLXScriptParser> Parse(const std::string& text)
{
    auto parser = std::make_unique<PLXScriptParser>("bench");
    RKString report;
    if (!parser->Parse(text.c_str(), report))
        std::fprintf(stderr, "bench script does not parse: %s\n", report.GetText());
    return parser;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// ---- global function calls beside Duktape ----

int64_t g_duktapeCalls = 0;
duk_ret_t DuktapeViews(duk_context* duk)
{
    ++g_duktapeCalls;
    duk_push_number(duk, 0);
    return 1;
}
duk_ret_t DuktapePreview(duk_context* duk)
{
    ++g_duktapeCalls;
    duk_push_boolean(duk, 0);
    return 1;
}

double g_callRatio = 0;

void BM_GlobalFunctionLoop(benchmark::State& state)
{
    World world;
    const std::string loop =
        "var n = 0; for (i = 0; i < " + std::to_string(kCalls / 2) + "; i++) { n += GetNumberViews(); if (IsPreview()) n++; }";
    auto parser = Parse(loop);
    duk_context* duk = duk_create_heap_default();
    duk_push_global_object(duk);
    duk_push_c_function(duk, DuktapeViews, 0);
    duk_put_prop_string(duk, -2, "GetNumberViews");
    duk_push_c_function(duk, DuktapePreview, 0);
    duk_put_prop_string(duk, -2, "IsPreview");
    duk_pop(duk);
    const std::string duktapeLoop = "var n = 0; for (var i = 0; i < " + std::to_string(kCalls / 2) +
                                    "; i++) { n += GetNumberViews(); if (IsPreview()) n++; }";
    duk_compile_string(duk, 0, duktapeLoop.c_str());
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.Run(*parser);
        auto t1 = Clock::now();
        duk_dup(duk, -1);
        duk_call(duk, 0);
        duk_pop(duk);
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        theirs += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    g_callRatio = ours / theirs;
    state.counters["ratio"] = g_callRatio;
    state.counters["goal"] = kCallGoal;
    duk_destroy_heap(duk);
}
BENCHMARK(BM_GlobalFunctionLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- the file object beside C stdio ----

std::map<int64_t, double> g_fileRatio, g_fileNsPerLine;

void BM_FileObjectLines(benchmark::State& state)
{
    const int64_t lines = state.range(0);
    World world;
    RKTestTempDir dir;
    const std::string ours = dir.Path() + "/ours.txt", theirs = dir.Path() + "/theirs.txt";
    world.scope->DefineVariable("P", RKScriptValue(ours.c_str()));
    const std::string n = std::to_string(lines);
    auto parser = Parse("var f = OpenFile(P, true); for (i = 0; i < " + n + "; i++) f.WriteLine('answer line ' + i);"
                        "f.Close(); f = OpenFile(P, false, true); var s; for (i = 0; i < " + n +
                        "; i++) s = f.ReadLine(); f.Close();");
    double oursTime = 0, theirsTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.Run(*parser);
        auto t1 = Clock::now();
        if (FILE* out = std::fopen(theirs.c_str(), "wb")) {
            char line[64];
            for (int64_t i = 0; i < lines; ++i) {
                std::snprintf(line, sizeof line, "answer line %lld\r\n", static_cast<long long>(i));
                std::fputs(line, out);
            }
            std::fclose(out);
        }
        if (FILE* in = std::fopen(theirs.c_str(), "rb")) {
            char line[64];
            for (int64_t i = 0; i < lines && std::fgets(line, sizeof line, in); ++i)
                benchmark::DoNotOptimize(line);
            std::fclose(in);
        }
        auto t2 = Clock::now();
        oursTime += Seconds(t0, t1);
        theirsTime += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    g_fileRatio[lines] = oursTime / theirsTime;
    g_fileNsPerLine[lines] = oursTime * 1e9 / double(state.iterations()) / double(lines);
    state.counters["ratio"] = g_fileRatio[lines];
    state.counters["goal"] = kFileGoal;
}
BENCHMARK(BM_FileObjectLines)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- clock updates ----

std::map<int64_t, double> g_clockNsPerClock;

void BM_ClockUpdates(benchmark::State& state)
{
    const int64_t count = state.range(0);
    World world;
    for (int64_t i = 0; i < count; ++i) {
        const std::string variable = "t" + std::to_string(i);
        world.scope->DefineVariable(variable.c_str(), RKScriptValue(""));
        PLXClockManager::ClockAction start;
        start.code = 2000;
        start.name = ("c" + std::to_string(i)).c_str();
        start.variable = variable.c_str();
        start.format = "[hh]:[mm]:[ss].[ff]";
        world.player.clocks.OnClockAction(start, world.scope.get());
    }
    uint32_t now = 1000, next = 0;
    for (auto _ : state) {
        now += 10;
        world.player.clocks.UpdateScheduled(now, next);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_ClockUpdates)->Arg(1)->Arg(10)->Arg(100);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.benchmark_name().rfind("BM_ClockUpdates", 0) == 0)
                g_clockNsPerClock[r.complexity_n] = r.GetAdjustedRealTime() / double(r.complexity_n);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_callRatio > 0)
        std::printf("GetNumberViews and IsPreview (%d calls): ours / Duktape %.2f (goal <= %.1f)\n", kCalls,
                    g_callRatio, kCallGoal);
    for (auto [lines, ratio] : g_fileRatio)
        std::printf("file object %6lld lines: ours / stdio %.2f (goal <= %.1f), %.0f ns per line\n",
                    static_cast<long long>(lines), ratio, kFileGoal, g_fileNsPerLine[lines]);
    if (g_clockNsPerClock.count(1))
        for (auto [n, ns] : g_clockNsPerClock)
            std::printf("clock updates %3lld clocks: %.1f ns per clock, ratio to 1 clock %.2f (linear: about 1 or below)\n",
                        static_cast<long long>(n), ns, ns / g_clockNsPerClock[1]);
    benchmark::Shutdown();
    return 0;
}
