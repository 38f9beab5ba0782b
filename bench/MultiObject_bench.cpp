// A multi-object action over 1, 10 and 100 targets: one prolonged copy per
// target goes to the request queue, each copy reports back as its target
// finishes, and the waiter is told once after the last. The time per
// target must stay flat (linear growth). Prints the growth after the runs.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "PLXCommon/Actions/PLXMultiObjectAction.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "RKBenchSummaryReporter.h"

namespace {

void BM_MultiObjectTargets(benchmark::State& state)
{
    const int n = int(state.range(0));
    PLXTestApp app;
    PLXMultiObjectAction multi;
    multi.SetActionCode(12);
    multi.SetParameter(1);
    for (int k = 0; k < n; ++k)
        multi.AddTargetCode(PLXObjectCode(1, 3, uint32_t(100 + k)));
    PLXTestCallback waiter;
    app.queued.reserve(size_t(n));
    for (auto _ : state) {
        waiter.results.clear();
        if (multi.Execute(&waiter, 0) != 0 || int(app.queued.size()) != n) {
            state.SkipWithError("the copies were not queued");
            break;
        }
        // Each target finishes in the order the player delivered them.
        for (PLXObjectAction* queued : app.queued)
            static_cast<PLXProlongedObjectAction*>(queued)->Complete();
        app.ReleaseQueued();
        if (waiter.results.size() != 1) {
            state.SkipWithError("the waiter was not told once");
            break;
        }
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MultiObjectTargets)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* base = "BM_MultiObjectTargets/";
    if (reporter.times.count(std::string(base) + "1")) {
        const double one = reporter.times[std::string(base) + "1"];
        for (int n : {1, 10, 100})
            std::printf("multi-object targets %4d: time per target to 1 target %.2f (linear: about 1 or below)\n", n,
                        reporter.times[std::string(base) + std::to_string(n)] / n / one);
    }
    benchmark::Shutdown();
    return 0;
}
