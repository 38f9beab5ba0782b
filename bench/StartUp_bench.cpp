// The player's start-up on writer-made publications of 1, 10 and 100 pages,
// headless: from the command line through the opened publication (pool,
// part 0, records, parameters) to the first presented frame, side by side
// with plain pread of the same file. Goal: at most 3x pread and linear or
// better in the pages. Prints the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessage.h"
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

// Keyed by (pages, through the first frame).
using Key = std::pair<int, bool>;
std::map<Key, double>& Ratios()
{
    static std::map<Key, double> r;
    return r;
}
std::map<Key, double>& OursMs()
{
    static std::map<Key, double> r;
    return r;
}
// The first frame's goal is the looser: the window and the page's drawing
// are work the file read alone does not do.
double Goal(bool frame) { return frame ? 30.0 : 3.0; }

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

// The windows and the first page, then messages until the first frame is
// presented; false when none comes.
bool ShowFirstFrame(PLXPlayerApp& app)
{
    RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend();
    if (!backend)
        return false;
    const uint32_t before = backend->GetPresentCount();
    app.CreateWindowsAndShowFirstPage(0, PLXObjectCode::Zero());
    RKSysMSG msg;
    for (int i = 0; i < 10000 && backend->GetPresentCount() == before; ++i) {
        if (!RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE))
            break;
        RKSysTranslateMessage(msg);
        RKSysDispatchMessage(msg);
    }
    return backend->GetPresentCount() != before;
}

// Argument 0: the publication; argument 1: 0 stops at the opened
// publication, 1 goes on to the first presented frame.
void BM_StartUp(benchmark::State& state)
{
    const int index = int(state.range(0));
    const bool frame = state.range(1) != 0;
    const std::string path = RKTestInBuild(kPublications[index]);
    std::vector<std::string> arguments{path, "/bench"};
    bool ok = true;
    RKBench::Compare(
        state,
        [&] {
            auto* app = new PLXPlayerApp(nullptr);
            app->RegisterThread();
            RKString location;
            app->TakeCommandLine(&arguments, location);
            ok = ok && app->LoadPublication(location) == PLXPlayerApp::kLoaded;
            app->ApplyCommandLine();
            if (frame)
                ok = ok && ShowFirstFrame(*app);
            app->ShutDown();
            app->UnregisterThread();
            app->Release();
        },
        [&] { ReadWhole(path.c_str()); }, Goal(frame));
    if (!ok)
        state.SkipWithError("the publication did not load or show");
    Ratios()[Key(kPages[index], frame)] = state.counters["ratio"];
}
BENCHMARK(BM_StartUp)->ArgsProduct({{0, 1, 2}, {0, 1}})->UseManualTime()->Unit(benchmark::kMicrosecond);

class KeepReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) {
                const std::string& args = r.run_name.args;
                const size_t slash = args.find('/');
                const int index = std::stoi(args);
                const bool frame = slash != std::string::npos && std::stoi(args.substr(slash + 1)) != 0;
                OursMs()[Key(kPages[index], frame)] = r.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    KeepReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (bool frame : {false, true})
        for (int pages : kPages) {
            const Key key(pages, frame);
            if (!Ratios().count(key) || !OursMs().count(Key(1, frame)))
                continue;
            std::printf("pages %3d, %s: start-up / pread %.2f (goal <= %.0f), %.2f ms in all, per page %.1f us (x%.2f "
                        "of 1 page)\n",
                        pages, frame ? "to the first frame" : "to the opened publication", Ratios()[key], Goal(frame),
                        OursMs()[key] / 1000, OursMs()[key] / pages, (OursMs()[key] / pages) / OursMs()[Key(1, frame)]);
        }
    benchmark::Shutdown();
    return 0;
}
