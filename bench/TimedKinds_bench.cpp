// Sequences: four tracks firing 1,000, 10,000 and 100,000 timed entries in
// all, each setting a page variable, beside running the same set-variable
// actions in a plain loop (goal: at most 1.5, and linear in the entries);
// frame-set switches among 10, 100 and 1,000 frames (linear); a slideshow's
// folder scan of 10, 100 and 1,000 files beside opendir, readdir and fnmatch
// choosing the same pictures (goal: at most 1.5, and linear). Prints the
// ratios after the runs.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Actions/PLXSetVariableAction.h"
#include "PLXCommon/Animation/PLXSequenceTrack.h"
#include "PLXCommon/Objects/PLXPlayerFrame.h"
#include "PLXCommon/Objects/PLXPlayerFrameSet.h"
#include "PLXCommon/Objects/PLXPlayerSequence.h"
#include "PLXCommon/Objects/PLXPlayerSlideshow.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "testsupport/RKTestTempDir.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "RKBenchCompare.h"
#include "RKBenchScopePage.h"
#include "RKBenchSummaryReporter.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"

namespace TimedKindsBench {

constexpr double kSequenceGoal = 1.5;
constexpr double kScanGoal = 1.5;

using BenchPage = RKBenchScopePage;

struct Runtime {
    Runtime() { RKSysUseVirtualClock(true, 1000); }
    PLXTestTimedApp app;
};

Runtime& TheRuntime()
{
    static Runtime runtime;
    return runtime;
}

double& RatioOf(int64_t n)
{
    static std::map<int64_t, double> ratios;
    return ratios[n];
}

double& ScanRatioOf(int64_t n)
{
    static std::map<int64_t, double> ratios;
    return ratios[n];
}

// The peer: the folder's names matching the pattern, picture names only,
// sorted, each with the folder before it.
std::vector<std::string> ScanWithLibc(const std::string& folder, const char* pattern)
{
    std::vector<std::string> found;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return found;
    static const char* const kPictures[] = {"bmp", "gif", "tif", "tga", "png", "jpg", "pcx", "pcd", "cgm",
                                            "wmf", "emf"};
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.' || fnmatch(pattern, e->d_name, FNM_CASEFOLD) != 0)
            continue;
        const size_t n = std::strlen(e->d_name);
        if (n < 3)
            continue;
        for (const char* ext : kPictures)
            if (strcasecmp(e->d_name + n - 3, ext) == 0) {
                found.push_back(folder + "/" + e->d_name);
                break;
            }
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

// A rescan of a folder of N files, three in four of them pictures.
void BM_FolderScanBesideLibc(benchmark::State& state)
{
    Runtime& rt = TheRuntime();
    const int n = int(state.range(0));
    RKTestTempDir dir;
    static const char* const kKinds[] = {".png", ".JPG", ".gif", ".txt"};
    for (int k = 0; k < n; ++k)
        std::ofstream(dir / ("file" + std::to_string(k) + kKinds[k % 4])) << "x";
    PLXFileManager files;
    rt.app.SetFileManager(&files);
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    auto* instance = new PLXTestInstance(&view);
    auto* show = new PLXPlayerSlideshow(PLXObjectCode(1, 8, 1));
    auto* p = show->GetKindProperties();
    p->flags = PLXSlideshow::kFromFolder;
    p->durations = {100};
    p->images.resize(1);
    p->images[0].SetFileName((dir / "*.*").c_str(), -1);
    instance->AddChild(show, nullptr);
    PLXTestShowActiveChildren(instance);
    size_t peer = 0;
    RKBench::Compare(
        state, [&] { show->UpdateFiles(); }, [&] { peer = ScanWithLibc(dir.Path(), "*").size(); }, kScanGoal);
    if (peer != show->GetFiles().size())
        state.SkipWithError("the scans found different files");
    ScanRatioOf(n) = state.counters["ratio"];
    PLXTestHideChildren(instance);
    delete instance;
    rt.app.SetFileManager(nullptr);
    state.SetComplexityN(n);
}
BENCHMARK(BM_FolderScanBesideLibc)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Complexity(benchmark::oN);

void BM_SequenceBesideALoop(benchmark::State& state)
{
    Runtime& rt = TheRuntime();
    const int n = int(state.range(0));
    BenchPage page;
    auto* sequence = new PLXPlayerSequence(PLXObjectCode(0, 12, 2));
    page.AddChild(sequence, nullptr);
    sequence->GetKindProperties()->repeatCount = 0;
    std::vector<PLXSetVariableAction*> plain;
    for (int t = 0; t < 4; ++t) {
        auto* track = new PLXSequenceTrack(sequence);
        for (int k = t; k < n; k += 4) {
            const std::string v = "v" + std::to_string(k % 64);
            auto* set = new PLXSetVariableAction;
            set->SetVariableName(v.c_str());
            set->SetStoredValue(RKScriptValue(k));
            track->AddAction(set, k / 4, nullptr, true, false);
            plain.push_back(set);
        }
        track->AttachActions(sequence);
        sequence->GetKindProperties()->GetTracks().push_back(track);
    }
    for (int k = 0; k < 64; ++k)
        page.DefineVariable(("v" + std::to_string(k)).c_str(), RKScriptValue(0));
    RKUpdateTargetRegistry* registry = rt.app.GetUpdateTargetRegistry();
    uint32_t now = 1000;
    RKBench::Compare(
        state,
        [&] {
            sequence->StartSequence(true);
            registry->Dispatch(now, false);
            now += uint32_t(n);
            registry->Dispatch(now, false); // every entry is due
            registry->Dispatch(++now, false);
        },
        [&] {
            for (PLXSetVariableAction* a : plain)
                a->Execute(nullptr, 0);
        },
        kSequenceGoal);
    RatioOf(n) = state.counters["ratio"];
    for (PLXSetVariableAction* a : plain)
        a->Release();
    state.SetComplexityN(n);
}
BENCHMARK(BM_SequenceBesideALoop)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Complexity(benchmark::oN);

// Forward through every frame of a set of N frames once.
void BM_FrameSetSwitches(benchmark::State& state)
{
    TheRuntime();
    const int n = int(state.range(0));
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    auto* instance = new PLXTestInstance(&view);
    auto* set = new PLXPlayerFrameSet(PLXObjectCode(1, 18, 1));
    instance->AddChild(set, nullptr);
    PLXRecursiveObjectContainer* after = nullptr;
    for (int k = 0; k < n; ++k) {
        auto* frame = new PLXPlayerFrame(PLXObjectCode(1, 1, k + 2));
        set->AddChild(frame, after);
        after = frame;
    }
    PLXTestShowActiveChildren(instance);
    for (auto _ : state)
        for (int k = 0; k < n; ++k)
            set->Forward();
    PLXTestHideChildren(instance);
    delete instance;
    state.SetComplexityN(n);
}
BENCHMARK(BM_FrameSetSwitches)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

} // namespace TimedKindsBench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int64_t n : {1000, 10000, 100000})
        std::printf("sequence of 4 tracks, %6lld entries: ours / a loop of the actions %.2f (goal <= %.1f)\n",
                    static_cast<long long>(n), TimedKindsBench::RatioOf(n), TimedKindsBench::kSequenceGoal);
    for (int64_t n : {10, 100, 1000})
        std::printf("folder scan of %4lld files: ours / opendir, readdir and fnmatch %.2f (goal <= %.1f)\n",
                    static_cast<long long>(n), TimedKindsBench::ScanRatioOf(n), TimedKindsBench::kScanGoal);
    const struct {
        const char* name;
        int first;
    } growth[] = {{"BM_SequenceBesideALoop", 1000}, {"BM_FrameSetSwitches", 10}, {"BM_FolderScanBesideLibc", 10}};
    for (const auto& g : growth) {
        const std::string base = std::string(g.name) + "/";
        if (!reporter.times.count(base + std::to_string(g.first)))
            continue;
        const double one = reporter.times[base + std::to_string(g.first)] / g.first;
        for (int n = g.first; n <= g.first * 100; n *= 10)
            if (reporter.times.count(base + std::to_string(n)))
                std::printf("%s %6d: time per item to the smallest run's %.2f (linear: about 1 or below)\n", g.name,
                            n, reporter.times[base + std::to_string(n)] / n / one);
    }
    benchmark::Shutdown();
    return 0;
}
