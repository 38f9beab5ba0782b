// The script runtime of publications: a script loop calling a native method
// of a publication object through its class prototype, beside Duktape
// calling a native function property as often (goal: at most 1.0); and the
// walks that must stay linear: assigning a variable with 1, 10 and 100
// listeners (in and out of a change batch), firing an event with 1, 10 and
// 100 handlers, and resuming 1, 10 and 100 suspended script threads per
// pass of the loop. Prints the ratios after the runs.
#include <benchmark/benchmark.h>
#include <duktape.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RKBenchScriptRuntime.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeCache.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/Script/PLXVariableChangeBatch.h"
#include "PLXCommon/Script/PLXVariableChangedCallback.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptStandardObjects.h"

namespace {

constexpr int32_t kCalls = 1000000;
constexpr double kNativeGoal = 1.0;

PLXScriptPrototypeCache& Prototypes()
{
    static PLXScriptPrototypeCache cache;
    return cache;
}

class Lamp : public PLXScriptObject {
public:
    explicit Lamp(PLXScriptGlobalObject* scope) : m_scope(scope) {}
    PLXScriptGlobalObject* GetScope() override { return m_scope; }
    RKScriptObject* GetPrototype() override;
    int64_t lit = 0;

private:
    PLXScriptGlobalObject* m_scope;
};

RKScriptStatus& LampLight(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                          int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    auto* lamp = dynamic_cast<Lamp*>(thisValue.GetObjectChecked());
    if (!lamp)
        return status;
    lamp->lit += count > 0 ? int64_t(arguments[0].ToNumber()) : 1;
    context->SetReturnValue(RKScriptValue(double(lamp->lit)));
    status.Set(RKScriptStatusReturn);
    return status;
}

const PLXScriptMethodEntry kLampTable[] = {
    {"Light", LampLight, 1, 0},
    {nullptr, nullptr, 0, 0},
};

RKScriptObject* Lamp::GetPrototype()
{
    return Prototypes().Get(1, [] {
        return new PLXScriptPrototypeObject({kLampTable, PLXScriptEventHandler::MethodTable, nullptr});
    });
}

// A page scope holding what the scripts of one benchmark define.
struct Page {
    Page()
    {
        RKBenchTheScriptRuntime();
        scope = new PLXScriptGlobalObject;
        scope->Initialise();
    }
    ~Page()
    {
        scope->ReleaseThreads();
        scope->ClearProperties();
        delete scope;
    }
    PLXScriptParser& Parse(const std::string& text)
    {
        parsers.push_back(std::make_unique<PLXScriptParser>("bench"));
        PLXScriptParser& parser = *parsers.back();
        RKString report;
        if (!parser.Parse(text.c_str(), report))
            std::fprintf(stderr, "bench script does not parse: %s\n", report.GetText());
        for (auto position = parser.GetFunctionDefinitions().GetHeadPosition(); position;) {
            RKScriptFunctionDefinition* definition = parser.GetFunctionDefinitions().GetNext(position);
            scope->DefineVariable(definition->GetName(), RKScriptValue(new RKScriptJITStandardFunctionInstance(
                                                             definition, definition->GetName())));
        }
        return parser;
    }
    void Run(PLXScriptParser& parser)
    {
        // A long loop gives way now and then: run it to its end.
        PLXScriptSession session(&parser, scope, nullptr, 0);
        while (!session.Execute()) {
        }
    }
    PLXScriptGlobalObject* scope = nullptr;
    std::vector<std::unique_ptr<PLXScriptParser>> parsers;
};

// ---- the native method loop beside Duktape ----

int64_t g_duktapeLit = 0;

duk_ret_t DuktapeLight(duk_context* duk)
{
    g_duktapeLit += duk_get_top(duk) > 0 ? int64_t(duk_to_number(duk, 0)) : 1;
    duk_push_number(duk, double(g_duktapeLit));
    return 1;
}

double g_nativeRatio = 0;

void BM_NativeMethodLoop(benchmark::State& state)
{
    const std::string loop = "for (i = 0; i < " + std::to_string(kCalls) + "; i++) lamp.Light(1);";
    Page page;
    Lamp lamp(page.scope);
    page.scope->DefineVariable("lamp", RKScriptValue(&lamp));
    PLXScriptParser& parser = page.Parse(loop);
    g_duktapeLit = 0;

    duk_context* duk = duk_create_heap_default();
    duk_push_global_object(duk);
    duk_push_object(duk);
    duk_push_c_function(duk, DuktapeLight, DUK_VARARGS);
    duk_put_prop_string(duk, -2, "Light");
    duk_put_prop_string(duk, -2, "lamp");
    duk_pop(duk);
    const std::string duktapeLoop = "for (var i = 0; i < " + std::to_string(kCalls) + "; i++) lamp.Light(1);";
    duk_compile_string(duk, 0, duktapeLoop.c_str());

    using clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        page.Run(parser);
        auto t1 = clock::now();
        duk_dup(duk, -1);
        duk_call(duk, 0);
        duk_pop(duk);
        auto t2 = clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (lamp.lit != g_duktapeLit)
        state.SkipWithError("the two loops did not call as often");
    g_nativeRatio = ours / theirs;
    state.counters["ratio"] = g_nativeRatio;
    state.counters["goal"] = kNativeGoal;
    state.counters["theirs_ms"] = theirs * 1000 / double(state.iterations());
    duk_destroy_heap(duk);
    lamp.ClearProperties();
}
BENCHMARK(BM_NativeMethodLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- the linear walks ----

// Per-item times by walk and size, for the closing ratios.
std::map<std::string, std::map<int64_t, double>>& PerItemNs()
{
    static std::map<std::string, std::map<int64_t, double>> times;
    return times;
}

struct Counter : PLXVariableChangedCallback {
    void VariableChanged(const RKString&, const RKScriptValue&) override { ++told; }
    int64_t told = 0;
};

void Assign(benchmark::State& state, bool batched)
{
    const int32_t listeners = int32_t(state.range(0));
    Page page;
    page.scope->DefineVariable("v", RKScriptValue(0.0));
    std::vector<Counter> counters(static_cast<size_t>(listeners));
    for (Counter& c : counters)
        page.scope->AddVariableListener("v", &c);
    double value = 0;
    const RKString name("v");
    for (auto _ : state) {
        value += 1;
        if (batched) {
            PLXVariableChangeBatch batch(page.scope);
            page.scope->SetVariable(name, RKScriptValue(value));
        } else {
            page.scope->SetVariable(name, RKScriptValue(value));
        }
    }
    for (Counter& c : counters)
        page.scope->RemoveVariableListener("v", &c);
    for (const Counter& c : counters)
        if (c.told != int64_t(state.iterations())) {
            state.SkipWithError("a listener was not told every change");
            break;
        }
    state.SetComplexityN(listeners);
}

void BM_AssignWithListeners(benchmark::State& state)
{
    Assign(state, false);
}
void BM_AssignWithListenersInBatch(benchmark::State& state)
{
    Assign(state, true);
}
BENCHMARK(BM_AssignWithListeners)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);
BENCHMARK(BM_AssignWithListenersInBatch)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

void BM_FireEventWithHandlers(benchmark::State& state)
{
    const int32_t handlers = int32_t(state.range(0));
    Page page;
    Lamp lamp(page.scope);
    page.scope->DefineVariable("lamp", RKScriptValue(&lamp));
    page.Run(page.Parse("c = 0; function h() { c = c + 1; }"
                        "for (k = 0; k < " +
                        std::to_string(handlers) + "; k++) lamp.RegisterEventHandler('joystickup', h);"));
    for (auto _ : state)
        lamp.FireEvent(42, nullptr, 0, nullptr);
    RKScriptValue* c = page.scope->FindVariable("c");
    if (!c || int64_t(c->ToNumber()) != int64_t(handlers) * int64_t(state.iterations()))
        state.SkipWithError("a handler was not called every firing");
    lamp.ClearProperties();
    state.SetComplexityN(handlers);
}
BENCHMARK(BM_FireEventWithHandlers)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

void BM_ResumeThreadsPerPass(benchmark::State& state)
{
    const int32_t threads = int32_t(state.range(0));
    Page page;
    PLXScriptParser& parser = page.Parse("n = 0; function spin() { for (;;) { wait(0.001); n = n + 1; } }");
    page.Run(parser);
    PLXScriptParser& starter = page.Parse("fork(spin);");
    for (int32_t i = 0; i < threads; ++i)
        page.Run(starter);
    RKTestApp& app = *RKBenchTheScriptRuntime().app;
    uint32_t now = RKSysTimeGetTime();
    app.Pass(now);
    int64_t passes = 0;
    for (auto _ : state) {
        RKSysAdvanceVirtualClock(1);
        now += 1;
        app.Pass(now);
        ++passes;
    }
    RKScriptValue* n = page.scope->FindVariable("n");
    if (!n || n->ToNumber() < double(threads) * double(passes))
        state.SkipWithError("a thread did not resume every pass");
    state.counters["threads"] = page.scope->GetThreadCount();
    state.SetComplexityN(threads);
}
BENCHMARK(BM_ResumeThreadsPerPass)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.complexity_n > 0) {
                std::string name = r.benchmark_name();
                name = name.substr(0, name.find('/'));
                PerItemNs()[name][r.complexity_n] = r.GetAdjustedRealTime() / double(r.complexity_n);
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_nativeRatio > 0)
        std::printf("native method loop (%d calls): ours / Duktape %.2f (goal <= %.1f)\n", kCalls, g_nativeRatio,
                    kNativeGoal);
    for (auto& [name, sizes] : PerItemNs()) {
        if (!sizes.count(1))
            continue;
        for (auto [n, ns] : sizes)
            std::printf("%s %4lld: %.2f ns per item, ratio to 1 item %.2f (linear: about 1 or below)\n", name.c_str(),
                        static_cast<long long>(n), ns, ns / sizes[1]);
    }
    benchmark::Shutdown();
    return 0;
}
