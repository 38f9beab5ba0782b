// The player's start-up on writer-made publications of 1, 10 and 100 pages:
// from the command line to the opened publication (pool, part 0, records,
// parameters), side by side with plain pread of the same file. Goal: at
// most 3x pread and linear or better in the pages. Prints the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "player/PLXPlayerApp.h"
#include "testsupport/RKTestTempDir.h"

namespace {

// Headless: the display's start-up is the window system's, not ours.
const bool g_headless = [] {
    setenv("RK_DISPLAY", "headless", 0);
    setenv("RK_TEST_MODE", "1", 0);
    return true;
}();

const char* const kPublications[] = {RK_SCALE1_IN_BUILD, RK_SCALE10_IN_BUILD, RK_SCALE100_IN_BUILD};
const int kPages[] = {1, 10, 100};

std::map<int, double>& Ratios()
{
    static std::map<int, double> r;
    return r;
}
std::map<int, double>& OursMs()
{
    static std::map<int, double> r;
    return r;
}

void ReadWhole(const char* path)
{
    int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return;
    std::vector<char> buffer(1 << 16);
    off_t at = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
        if (n <= 0)
            break;
        at += n;
        benchmark::DoNotOptimize(buffer.data());
    }
    ::close(fd);
}

void BM_StartUp(benchmark::State& state)
{
    const int index = int(state.range(0));
    const std::string path = RKTestInBuild(kPublications[index]);
    std::vector<std::string> arguments{path, "/bench"};
    bool ok = true;
    RKBench::Compare(
        state,
        [&] {
            auto* app = new PLXPlayerApp(nullptr);
            RKString location;
            app->TakeCommandLine(&arguments, location);
            ok = ok && app->LoadPublication(location) == PLXPlayerApp::kLoaded;
            app->ApplyCommandLine();
            app->Release();
        },
        [&] { ReadWhole(path.c_str()); }, 3.0);
    if (!ok)
        state.SkipWithError("the publication did not load");
    Ratios()[kPages[index]] = state.counters["ratio"];
}
BENCHMARK(BM_StartUp)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);

class KeepReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                OursMs()[kPages[std::stoi(r.run_name.args)]] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    KeepReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int pages : kPages) {
        if (!Ratios().count(pages))
            continue;
        std::printf("pages %3d: start-up / pread %.2f (goal <= 3), per page %.1f us (x%.2f of 1 page)\n", pages,
                    Ratios()[pages], OursMs()[pages] / pages, (OursMs()[pages] / pages) / OursMs()[1]);
    }
    benchmark::Shutdown();
    return 0;
}
