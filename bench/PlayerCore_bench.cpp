// The player core beside plain peers:
//  - opening a publication of 100, 1,000 and 10,000 pages made by the
//    writer (the handle pool, the publication record, its chapter and the
//    pages' index records) against pread of the same file's bytes;
//  - delivering 1,000, 10,000 and 100,000 actions posted from a second
//    thread to registered receivers, against passing the same pointers
//    through a std::mutex-guarded std::deque.
// Each benchmark's counters give ours/theirs ("ratio") and the goal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPageManager.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindowDefs.h"
#include "testsupport/RKTestTempDir.h"

namespace {

class BenchFiles : public PLXFileManager {
public:
    IRKFile* OpenFile(const PLXResourceIdentifier& id) override
    {
        return static_cast<IRKFile*>(new RKWin32File(id.GetName().GetText()));
    }
};

class BenchPlayer : public PLXPlayer {
public:
    RKSysInstance GetResourceInstance() override { return nullptr; }
    RKSoundManager* GetSoundManager() override { return nullptr; }
    PLXCompiledFilePool* GetCompiledFile() override { return pool; }
    PLXFileManager* GetFileManager() override { return &files; }
    PLXPageManager* GetPageManager() override { return &pages; }
    PLXCompiledFilePool* pool = nullptr;
    BenchFiles files;
    PLXPlayerPageManager pages;
};

BenchPlayer& Player()
{
    static BenchPlayer* player = [] {
        setenv("RK_TEST_MODE", "1", 0);
        PLXClassRegistry::Register(nullptr, 0, 2, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
            return new PLXChapter(PLXObjectCode::FromWords(w0, w1));
        });
        PLXClassRegistry::Register(nullptr, 0, 4, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
            return new PLXPlayerPage(PLXObjectCode::FromWords(w0, w1));
        });
        return new BenchPlayer;
    }();
    return *player;
}

// The writer's publications, removed when the program ends.
struct MadeFiles {
    ~MadeFiles()
    {
        for (const auto& [pages, path] : paths)
            unlink(path.c_str());
    }
    std::map<int64_t, std::string> paths;
};

// The writer's publication of n pages, written once per size.
const std::string& Publication(int64_t pages)
{
    static MadeFiles files;
    std::map<int64_t, std::string>& made = files.paths;
    auto it = made.find(pages);
    if (it != made.end())
        return it->second;
    const std::string base = "/tmp/plx_core_bench_" + std::to_string(getpid()) + "_" + std::to_string(pages);
    const std::string desc = base + ".desc", out = base + ".plx";
    FILE* f = std::fopen(desc.c_str(), "w");
    std::fprintf(f,
                 "container plain version 0x05000050\n"
                 "publication\n"
                 "  properties title \"Bench\"\n"
                 "  seed value 3\n"
                 "  chapter 0/2/1\n"
                 "    properties title \"All\" flags 0x1DE pagesize 800 600\n"
                 "    repeat %lld\n"
                 "      page 0/4/${i + 1} content ${i + 10} name \"Page ${i}\"\n",
                 static_cast<long long>(pages));
    std::fclose(f);
    const std::string command = "PYTHONPATH=" + RKTestSourceDir() + "/tools /usr/bin/python3 -m plxwrite " + desc + " -o " + out;
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "writer failed: %s\n", command.c_str());
    unlink(desc.c_str());
    return made[pages] = out;
}

void BM_OpenPublication(benchmark::State& state)
{
    BenchPlayer& player = Player();
    const std::string& path = Publication(state.range(0));
    std::vector<char> buffer(0x10000);
    RKBench::Compare(
        state,
        [&] {
            PLXResourceIdentifier id;
            id.SetFileName(path.c_str(), -1);
            PLXCompiledFilePool pool(id, &player.files);
            player.pool = &pool;
            PLXCompiledFile* handle = pool.Open(0, true);
            if (!handle) {
                state.SkipWithError("cannot open");
                return;
            }
            RKFolderFile& file = handle->GetFile();
            uint8_t top[4] = {0, 0, 0, 0};
            file.OpenFolder(top, 4, false, false, true);
            {
                PLXPlayerPublication publication;
                publication.Read(file);
                auto* chapter = publication.GetChildAt(0);
                if (!chapter || chapter->GetNumberChildren() != state.range(0))
                    state.SkipWithError("pages missing");
                file.CloseFolder();
            }
            pool.Release(handle, 0);
            handle->Release();
            player.pool = nullptr;
        },
        [&] {
            int fd = open(path.c_str(), O_RDONLY);
            off_t at = 0;
            ssize_t n;
            while ((n = pread(fd, buffer.data(), buffer.size(), at)) > 0)
                at += n;
            benchmark::DoNotOptimize(at);
            close(fd);
        },
        3.0);
}

class BenchReceiver : public PLXActionReceiver {
public:
    explicit BenchReceiver(int32_t unique) : PLXActionReceiver(PLXObjectCode(1, 2, unique)) { Register(); }
    int32_t ReceiveAction(PLXObjectAction*, PLXViewContext*) override
    {
        ++received;
        return 1;
    }
    int64_t received = 0;
};

void BM_DeliverFromAThread(benchmark::State& state)
{
    BenchPlayer& player = Player();
    const int64_t n = state.range(0);
    std::vector<std::unique_ptr<BenchReceiver>> receivers;
    for (int32_t i = 0; i < 64; ++i)
        receivers.push_back(std::make_unique<BenchReceiver>(i + 1));
    std::vector<PLXObjectAction*> actions;
    for (int64_t i = 0; i < n; ++i) {
        auto* a = new PLXObjectAction;
        a->SetTarget(receivers[size_t(i % 64)]->GetObjectCode());
        a->SetActionCode(12);
        actions.push_back(a);
    }
    auto total = [&] {
        int64_t sum = 0;
        for (auto& r : receivers)
            sum += r->received;
        return sum;
    };
    std::mutex lock;
    std::deque<PLXObjectAction*> deque;
    RKBench::Compare(
        state,
        [&] {
            const int64_t start = total();
            std::thread poster([&] {
                for (PLXObjectAction* a : actions)
                    player.PostRequest(a);
            });
            while (total() - start < n)
                player.ProcessPendingRequests();
            poster.join();
        },
        [&] {
            std::thread poster([&] {
                for (PLXObjectAction* a : actions) {
                    std::lock_guard<std::mutex> g(lock);
                    deque.push_back(a);
                }
            });
            int64_t taken = 0;
            while (taken < n) {
                std::lock_guard<std::mutex> g(lock);
                while (!deque.empty()) {
                    benchmark::DoNotOptimize(deque.front());
                    deque.pop_front();
                    ++taken;
                }
            }
            poster.join();
        },
        2.0);
    for (PLXObjectAction* a : actions)
        a->Release();
    // Drop the thread messages the posts left.
    RKSysMSG msg;
    while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
    }
}

BENCHMARK(BM_OpenPublication)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeliverFromAThread)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
