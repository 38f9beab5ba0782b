// The resource manager and the part pool beside plain system calls:
//  - a resource of 64 KiB, 640 KiB and 6.4 MiB read through the manager
//    (open, lock, data, unlock; the block is then given back so that the
//    next round reads again) from an uncompressed container and from a
//    file, against pread of the same bytes (goal 1.2);
//  - 100, 1,000 and 10,000 such reads of 64 KiB resources in turn under
//    the smallest budget, so that every read evicts a block, against as
//    many preads (goal 1.5, and linear);
//  - taking and giving back a handle of a part in use, against open plus
//    close of its file (goal 1.0).
// Each case prints "ratio" (ours / theirs in the same run) and its goal.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Objects/PLXActionReceiverTable.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXResource.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "platform/RKSysMemoryStatus.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"

namespace {

constexpr uint32_t kSizes[] = {64 << 10, 640 << 10, 6553 << 10};
constexpr int32_t kTurnResources = 128; // of 64 KiB: twice what the smallest budget holds
constexpr int32_t kTurnFirst = 1000;

class BenchApp : public PLXApp {
public:
    BenchApp() { RegisterThread(); }
    ~BenchApp() override { UnregisterThread(); }
    RKSysInstance GetResourceInstance() override { return nullptr; }
    RKUpdateTargetRegistry* GetUpdateTargetRegistry() override { return &m_registry; }
    RKSoundManager* GetSoundManager() override { return nullptr; }
    PLXActionReceiverTable* GetActionReceiverTable() override { return &m_table; }
    PLXCompiledFilePool* GetCompiledFile() override { return pool.get(); }
    PLXFileManager* GetFileManager() override { return &files; }
    PLXResourceManager* GetResourceManager() override { return manager.get(); }
    void QueueRequest(PLXObjectAction*) override {}
    int32_t PostRequest(PLXObjectAction*) override { return 0; }
    int32_t BroadcastObjectAction(PLXObjectAction*) override { return 0; }

    PLXFileManager files;
    std::unique_ptr<PLXCompiledFilePool> pool;
    std::unique_ptr<PLXResourceManager> manager;

private:
    RKUpdateTargetRegistry m_registry;
    PLXActionReceiverTable m_table;
};

// A machine whose memory is all taken but what the manager holds: the
// budget is the smallest, 4 MiB.
struct FullMachine : RKSysMemorySource {
    uint64_t GetAvailableMemory() override { return 0; }
};

std::vector<uint8_t> Pattern(uint32_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return bytes;
}

struct Fixture {
    std::string folder, container, files[3];
    // Where each resource's bytes lie in the container.
    std::map<int32_t, off_t> offsets;
    int containerFd = -1, fileFd[3] = {-1, -1, -1};
    BenchApp app;
    FullMachine machine;
    PLXCompiledFile* held = nullptr;

    Fixture()
    {
        char name[] = "/tmp/plx_resources_bench_XXXXXX";
        folder = mkdtemp(name);
        container = folder + "/pub.plx";
        std::string working = container + ".work";
        {
            RKInterfacePtr<IRKFile> w;
            w.Attach(static_cast<IRKFile*>(new RKWin32File(working.c_str())));
            RKInterfacePtr<RKCompiledFile> c;
            c.Attach(new RKCompiledFile(w.Get(), 0x5000100, RKFileSignature("plxc")));
            c->Open(true, true);
            auto put = [&](int32_t number, const std::vector<uint8_t>& bytes) {
                uint8_t key[4];
                RKFileBytes::Put32(key, uint32_t(number));
                c->OpenFolder(key, 4, true, false, false);
                c->Write(bytes.data(), uint32_t(bytes.size()));
                c->CloseFolder();
            };
            for (int i = 0; i < 3; ++i)
                put(i + 1, Pattern(kSizes[i], uint32_t(i + 1)));
            for (int32_t i = 0; i < kTurnResources; ++i)
                put(kTurnFirst + i, Pattern(64 << 10, uint32_t(kTurnFirst + i)));
            c->Close();
            c->Commit(container.c_str(), working.c_str(), nullptr, nullptr);
        }
        // Find each resource in the file, as pread will read it.
        std::vector<uint8_t> all;
        {
            FILE* f = fopen(container.c_str(), "rb");
            fseek(f, 0, SEEK_END);
            all.resize(size_t(ftell(f)));
            fseek(f, 0, SEEK_SET);
            if (fread(all.data(), 1, all.size(), f) != all.size())
                abort();
            fclose(f);
        }
        auto locate = [&](int32_t number, const std::vector<uint8_t>& bytes) {
            auto it = std::search(all.begin(), all.end(), bytes.begin(), bytes.end());
            if (it == all.end())
                abort(); // the container stores the bytes in one run
            offsets[number] = off_t(it - all.begin());
        };
        for (int i = 0; i < 3; ++i) {
            std::vector<uint8_t> bytes = Pattern(kSizes[i], uint32_t(i + 1));
            locate(i + 1, bytes);
            files[i] = folder + "/res" + std::to_string(i) + ".bin";
            FILE* f = fopen(files[i].c_str(), "wb");
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
            fileFd[i] = open(files[i].c_str(), O_RDONLY);
        }
        for (int32_t i = 0; i < kTurnResources; ++i)
            locate(kTurnFirst + i, Pattern(64 << 10, uint32_t(kTurnFirst + i)));
        containerFd = open(container.c_str(), O_RDONLY);
        PLXResourceIdentifier pub;
        pub.SetFileName(container.c_str(), -1);
        app.pool = std::make_unique<PLXCompiledFilePool>(pub, &app.files);
        app.manager = std::make_unique<PLXResourceManager>(&app);
        // The player holds the main file through its run.
        held = app.pool->Open(0, true);
        RKSysSetMemorySource(&machine);
    }
    ~Fixture()
    {
        RKSysSetMemorySource(nullptr);
        app.manager.reset();
        app.pool->Release(held, 0);
        held->Release();
        app.pool.reset();
        close(containerFd);
        for (int fd : fileFd)
            close(fd);
        for (auto& f : files)
            unlink(f.c_str());
        unlink(container.c_str());
        unlink((container + ".work").c_str()); // what the writer leaves beside it
        rmdir(folder.c_str());
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

PLXResourceIdentifier Internal(int32_t number)
{
    PLXResourceIdentifier id;
    id.SetResource(number, 0);
    return id;
}

PLXResourceIdentifier External(const std::string& path)
{
    PLXResourceIdentifier id;
    id.SetFileName(path.c_str(), -1);
    return id;
}

// One read through the manager; the block goes back afterwards.
uint32_t ReadThrough(PLXResourceManager& m, const PLXResourceIdentifier& id)
{
    int32_t r = m.OpenResource(id, -1);
    if (r == -1 || !m.LockResource(r))
        abort();
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    m.GetResourceData(r, &data, &size);
    uint32_t sum = data[0] + data[size - 1];
    m.UnlockResource(r);
    return sum;
}

void ReadOnce(benchmark::State& state, bool fromFile)
{
    Fixture& f = Shared();
    int i = int(state.range(0));
    uint32_t size = kSizes[i];
    PLXResourceIdentifier id = fromFile ? External(f.files[i]) : Internal(i + 1);
    std::vector<uint8_t> buffer(size);
    int fd = fromFile ? f.fileFd[i] : f.containerFd;
    off_t at = fromFile ? 0 : f.offsets[i + 1];
    PLXResourceManager& m = *f.app.manager;
    uint32_t sink = 0;
    RKBench::Compare(
        state,
        [&] {
            sink += ReadThrough(m, id);
            auto r = m.FindByIdentifier(id);
            r->UnloadBlock(r->GetWholeDataKey());
        },
        [&] {
            if (pread(fd, buffer.data(), size, at) != ssize_t(size))
                abort();
            sink += buffer[0] + buffer[size - 1];
        },
        1.2);
    benchmark::DoNotOptimize(sink);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_ResourceFromContainer(benchmark::State& state) { ReadOnce(state, false); }
void BM_ResourceFromFile(benchmark::State& state) { ReadOnce(state, true); }

void BM_ReadsThatEvict(benchmark::State& state)
{
    Fixture& f = Shared();
    PLXResourceManager& m = *f.app.manager;
    int64_t reads = state.range(0);
    std::vector<PLXResourceIdentifier> ids;
    for (int32_t i = 0; i < kTurnResources; ++i)
        ids.push_back(Internal(kTurnFirst + i));
    // Fill the budget first: from then on every read evicts.
    for (auto& id : ids)
        ReadThrough(m, id);
    std::vector<uint8_t> buffer(64 << 10);
    uint32_t sink = 0, clock = 0;
    size_t next = 0;
    RKBench::Compare(
        state,
        [&] {
            for (int64_t k = 0; k < reads; ++k) {
                f.app.SetCurrentTime(++clock);
                sink += ReadThrough(m, ids[next]);
                next = (next + 1) % ids.size();
            }
        },
        [&] {
            for (int64_t k = 0; k < reads; ++k) {
                if (pread(f.containerFd, buffer.data(), buffer.size(), f.offsets[kTurnFirst + int32_t(k % kTurnResources)]) !=
                    ssize_t(buffer.size()))
                    abort();
                sink += buffer[0];
            }
        },
        1.5);
    benchmark::DoNotOptimize(sink);
    state.counters["ns_per_read"] =
        benchmark::Counter(double(state.iterations() * reads), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (m.GetUsed() > m.GetBudget())
        state.SkipWithError("the budget was exceeded");
}

void BM_ReopenPartInUse(benchmark::State& state)
{
    Fixture& f = Shared();
    PLXCompiledFilePool& pool = *f.app.pool;
    // The fixture's handle keeps the part in use.
    {
        // The slots hold their duplicates once they have been used.
        PLXCompiledFile* h = pool.Open(0, true);
        pool.Release(h, 0);
        h->Release();
    }
    RKBench::Compare(
        state,
        [&] {
            PLXCompiledFile* h = pool.Open(0, true);
            if (!h)
                abort();
            pool.Release(h, 0);
            h->Release();
        },
        [&] {
            int fd = open(f.container.c_str(), O_RDONLY);
            if (fd < 0)
                abort();
            close(fd);
        },
        1.0);
}

} // namespace

BENCHMARK(BM_ResourceFromContainer)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResourceFromFile)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadsThatEvict)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReopenPartInUse)->UseManualTime()->Unit(benchmark::kMicrosecond);
