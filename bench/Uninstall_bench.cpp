// A whole uninstall run (headless: confirmation, progress window, finished
// dialog, registry) of N files in N/10 folders, beside plain unlink and rmdir
// of the same tree. Each iteration builds the tree anew outside the timing.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysRegistry.h"
#include "platform/RKSysWindow.h"
#include "uninstaller/RKUninst.h"
#include "uninstaller/RKUninstResources.h"

namespace {

char g_benchModule;

struct Tree {
    std::string root, drive;
    std::vector<std::string> files;   // native paths
    std::vector<std::string> folders; // native, deepest last
    std::vector<std::string> values;  // Windows paths

    explicit Tree(int64_t fileCount)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rk-uninstall-bench-XXXXXX";
        root = mkdtemp(pattern.data());
        drive = root + "/c";
        const int64_t folderCount = fileCount / 10;
        for (int64_t d = 0; d < folderCount; ++d)
            folders.push_back(drive + "/P/F" + std::to_string(d));
        for (int64_t i = 0; i < fileCount; ++i) {
            const std::string name = "F" + std::to_string(i % folderCount) + "/file" + std::to_string(i) + ".dat";
            files.push_back(drive + "/P/" + name);
            std::string windows = "C:\\P\\" + name;
            for (char& c : windows)
                if (c == '/')
                    c = '\\';
            values.push_back(windows);
        }
    }
    ~Tree() { std::filesystem::remove_all(root); }

    void Make() const
    {
        mkdir(drive.c_str(), 0755);
        mkdir((drive + "/P").c_str(), 0755);
        for (const std::string& f : folders)
            mkdir(f.c_str(), 0755);
        for (const std::string& f : files)
            if (FILE* out = std::fopen(f.c_str(), "w"))
                std::fclose(out);
    }
    void Key() const
    {
        RKSysHKEY key = 0;
        std::string path = std::string(RKUninst::kUninstallKey) + "\\Product";
        RKSysRegCreateKey(RK_HKEY_LOCAL_MACHINE, path.c_str(), &key);
        RKSysRegSetValueEx(key, "DisplayName", RK_REG_SZ, "Product", 8);
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string name = "File" + std::to_string(i);
            RKSysRegSetValueEx(key, name.c_str(), RK_REG_SZ, values[i].c_str(),
                               static_cast<uint32_t>(values[i].size() + 1));
        }
        RKSysRegCloseKey(key);
    }
};

void Answer(RKSysHeadlessBackend* backend, uint64_t& next)
{
    std::vector<RKSysInputEvent> events;
    for (int32_t vk : {int32_t('Y'), int32_t(RK_VK_RETURN)}) {
        RKSysInputEvent e;
        e.time = next;
        next += 10;
        e.kind = RKSysInputEvent::KeyDown;
        e.value = vk;
        events.push_back(e);
        e.kind = RKSysInputEvent::KeyUp;
        events.push_back(e);
    }
    backend->Queue(events);
}

void BM_UninstallBesideUnlink(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    const int64_t fileCount = state.range(0);
    RKSysUseVirtualClock(true, 1000);
    RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend();
    if (!backend) {
        state.SkipWithError("no headless backend (RK_DISPLAY=headless)");
        return;
    }
    RKUninstRegisterResources(&g_benchModule);
    RKSysMessageBoxWindow::Install();
    Tree tree(fileCount);
    setenv("RK_DRIVE_C", tree.drive.c_str(), 1);
    setenv("RK_FOLDER_WINDOWS", (tree.root + "/windows").c_str(), 1);
    setenv("RK_REGISTRY_MACHINE", (tree.root + "/machine.db").c_str(), 1);
    RKSysRegCloseStores();
    uint64_t next = RKSysGetTickCount64() + 100;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        tree.Make();
        tree.Key();
        Answer(backend, next);
        auto t0 = clock::now();
        {
            RKUninst app(&g_benchModule);
            app.SetModulePath(tree.root + "/elsewhere/RKSetup");
            app.Uninstall("Product");
        }
        auto t1 = clock::now();
        next = RKSysGetTickCount64() + 100;
        if (std::filesystem::exists(tree.drive + "/P"))
            state.SkipWithError("the uninstall left the product's folder");
        tree.Make();
        auto t2 = clock::now();
        for (const std::string& f : tree.files)
            unlink(f.c_str());
        for (const std::string& f : tree.folders)
            rmdir(f.c_str());
        rmdir((tree.drive + "/P").c_str());
        auto t3 = clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        ours += a;
        theirs += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(a);
    }
    RKSysRegCloseStores();
    backend->ClearQueue();
    RKSysWindowAccess::ResetForTests();
    RKSysUseVirtualClock(false);
    state.counters["theirs_ms"] = benchmark::Counter(theirs * 1000 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(ours / theirs);
    state.counters["goal"] = benchmark::Counter(2.0);
    state.counters["per_file_us"] = benchmark::Counter(ours * 1e6 / double(state.iterations() * fileCount));
}
BENCHMARK(BM_UninstallBesideUnlink)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The dialogs run on the headless backend; the command line stays the benchmark's.
    setenv("RK_DISPLAY", "headless", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
