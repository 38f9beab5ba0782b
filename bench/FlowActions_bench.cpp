// The flow actions of event lists: a list of N set-variable actions
// (stored values) and N variable conditions run per firing, beside Duktape
// running the same assignments and comparisons on its global object (goal:
// at most 1.0); the same with expressions, each evaluated in a session of
// its own, beside Duktape calling a compiled function (goal: at most 2.0);
// and counted loops of 1, 10 and 100 passes, which must grow linearly.
// Prints the ratios after the runs.
#include <benchmark/benchmark.h>
#include <duktape.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXEventCondition.h"
#include "PLXCommon/Actions/PLXEventLoop.h"
#include "PLXCommon/Actions/PLXSetVariableAction.h"
#include "RKBenchCompare.h"
#include "RKBenchScopePage.h"
#include "RKBenchScriptRuntime.h"
#include "RKBenchSummaryReporter.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"
#include "script/RKScriptStandardObjects.h"

namespace {

constexpr double kStoredGoal = 1.0;
constexpr double kExpressionGoal = 2.0;

using BenchPage = RKBenchScopePage;

// N assignments and N comparisons, as actions and as Duktape's program.
struct FlowList {
    FlowList(int n, bool expressions)
    {
        list = new PLXActionList;
        for (int k = 0; k < n; ++k) {
            const std::string v = "v" + std::to_string(k);
            page.DefineVariable(v.c_str(), RKScriptValue(0));
            auto* set = new PLXSetVariableAction;
            set->SetVariableName(v.c_str());
            auto* test = new PLXEventCondition(expressions ? PLXEventCondition::kExpression : PLXEventCondition::kVariable);
            if (expressions) {
                set->SetExpression(("a * 2 + " + std::to_string(k)).c_str());
                test->SetTextA((v + " > 3").c_str());
                duktape += v + " = a * 2 + " + std::to_string(k) + "; c = (" + v + " > 3);\n";
            } else {
                set->SetStoredValue(RKScriptValue(12));
                test->SetTextA(v.c_str());
                test->SetTextB("12");
                test->SetFlags(2);
                duktape += v + " = 12; c = (" + v + " == '12');\n";
            }
            list->AddEntry(set);
            list->AddEntry(test);
            set->Release();
            test->Release();
        }
        page.DefineVariable("a", RKScriptValue(3));
        page.OnShow(&view);
        list->Attach(&page);
    }
    ~FlowList()
    {
        list->Detach(&page);
        page.OnHide(&view);
        list->Release();
    }
    RKBenchRunView view;
    BenchPage page;
    PLXActionList* list;
    std::string duktape;
};

double& RatioOf(const std::string& name, int64_t n)
{
    static std::map<std::string, std::map<int64_t, double>> ratios;
    return ratios[name][n];
}

void CompareWithDuktape(benchmark::State& state, bool expressions, double goal)
{
    RKBenchTheScriptRuntime();
    const int n = int(state.range(0));
    FlowList flow(n, expressions);
    duk_context* duk = duk_create_heap_default();
    // Stored values: the program on the global object; expressions: one
    // compiled function, called per firing.
    duk_compile_string(duk, expressions ? DUK_COMPILE_FUNCTION : 0,
                       expressions ? ("function () { a = 3;\n" + flow.duktape + "}").c_str()
                                   : ("a = 3;\n" + flow.duktape).c_str());
    RKBench::Compare(
        state, [&] { flow.list->Run(nullptr); },
        [&] {
            duk_dup(duk, -1);
            duk_call(duk, 0);
            duk_pop(duk);
        },
        goal);
    RatioOf(expressions ? "expressions" : "stored values", n) = state.counters["ratio"];
    duk_destroy_heap(duk);
    state.SetComplexityN(n);
}

void BM_StoredValuesBesideDuktape(benchmark::State& state)
{
    CompareWithDuktape(state, false, kStoredGoal);
}
BENCHMARK(BM_StoredValuesBesideDuktape)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Complexity(benchmark::oN);

void BM_ExpressionsBesideDuktape(benchmark::State& state)
{
    CompareWithDuktape(state, true, kExpressionGoal);
}
BENCHMARK(BM_ExpressionsBesideDuktape)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Complexity(benchmark::oN);

// A counted loop of N passes over one assignment, each pass on an update pass.
void BM_LoopPasses(benchmark::State& state)
{
    RKBenchTheScriptRuntime();
    const int n = int(state.range(0));
    BenchPage page;
    page.DefineVariable("v", RKScriptValue(0));
    PLXEventLoop loop;
    loop.SetMode(PLXEventLoop::kCounted);
    loop.SetCount(uint32_t(n));
    auto* set = new PLXSetVariableAction;
    set->SetVariableName("v");
    set->SetStoredValue(RKScriptValue(1));
    loop.GetInnerList()->AddEntry(set);
    set->Release();
    loop.Attach(&page);
    RKUpdateTargetRegistry* registry = RKBenchTheScriptRuntime().app->GetUpdateTargetRegistry();
    uint32_t now = 1000;
    for (auto _ : state) {
        loop.Execute(nullptr, 0);
        while (loop.GetRunState() != PLXEventLoop::kIdle)
            registry->Dispatch(++now, false);
    }
    loop.Detach(&page);
    state.SetComplexityN(n);
}
BENCHMARK(BM_LoopPasses)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"stored values", "expressions"})
        for (int64_t n : {1, 10, 100})
            std::printf("%s, %3lld of each per firing: ours / Duktape %.2f (goal <= %.1f)\n", name,
                        static_cast<long long>(n), RatioOf(name, n),
                        std::string(name) == "expressions" ? kExpressionGoal : kStoredGoal);
    // Growth: the time per item against the time of one.
    for (const char* name : {"BM_StoredValuesBesideDuktape", "BM_ExpressionsBesideDuktape", "BM_LoopPasses"}) {
        const std::string base = std::string(name) + "/";
        if (!reporter.times.count(base + "1"))
            continue;
        const double one = reporter.times[base + "1"];
        for (int n : {1, 10, 100})
            if (reporter.times.count(base + std::to_string(n)))
                std::printf("%s %4d: ratio per item to 1 item %.2f (linear: about 1 or below)\n", name, n,
                            reporter.times[base + std::to_string(n)] / n / one);
    }
    benchmark::Shutdown();
    return 0;
}
