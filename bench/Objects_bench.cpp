// The object model's readers and tables beside plain peers:
//  - reading 1,000, 10,000 and 100,000 child records of one kind from a
//    container made by the container writer, against pread of the same file;
//  - the action-receiver table against std::unordered_map on the same
//    24-byte keys: adding, hits, and misses after half were removed.
// Prints the usual table, then the ratios (medians of the repetitions).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/RKBenchSummaryReporter.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXActionReceiver.h"
#include "PLXCommon/Objects/PLXActionReceiverTable.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

namespace {

const int64_t kSizes[] = {1000, 10000, 100000};

// A stored object of one kind: its record holds its name.
class BenchNode : public PLXRecursiveObjectContainer {
public:
    explicit BenchNode(const PLXObjectCode& code) : PLXRecursiveObjectContainer(code) {}
    ~BenchNode() override { DeleteChildren(); }
    PLXObjectProperties* CreateProperties() override { return nullptr; }
    void Read(RKFolderFile& file) override
    {
        PLXFolderScope scope(file);
        // In memory: the copy is made once, at the outermost record.
        scope.OpenObjectChunk(GetObjectCode(), 8, false, true, true);
        ReadName(file);
        ReadChildren(file);
    }
};
PLXClassRegistration g_benchKind(1, 77, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
    return new BenchNode(PLXObjectCode::FromWords(w0, w1));
});

std::string ContainerPath(int64_t n)
{
    return "/tmp/plx_objects_bench_" + std::to_string(getpid()) + "_" + std::to_string(n) + ".plx";
}

// Writes the container of n children once per size.
const std::string& Container(int64_t n)
{
    static std::map<int64_t, std::string> made;
    auto it = made.find(n);
    if (it != made.end())
        return it->second;
    std::string path = ContainerPath(n), working = path + ".work";
    RKInterfacePtr<IRKFile> w;
    w.Attach(static_cast<IRKFile*>(new RKWin32File(working.c_str())));
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(w.Get(), 0x5000100, RKFileSignature("plxc")));
    c->Open(true, true);
    uint8_t folder[4] = {0, 0, 0, 0};
    c->OpenFolder(folder, 4, true, false, false);
    uint8_t key[8];
    PLXObjectCode(1, 77, 0).ToBytes(key);
    c->OpenFolder(key, 8, true, false, false);
    c->WriteString(RKString("root"));
    for (int64_t i = 1; i <= n; ++i) {
        PLXObjectCode(1, 77, int32_t(i)).ToBytes(key);
        c->OpenFolder(key, 8, true, false, false);
        c->WriteString(RKString("Button"));
        c->CloseFolder();
    }
    c->CloseFolder();
    c->CloseFolder();
    c->Close();
    c->Commit(path.c_str(), working.c_str(), nullptr, nullptr);
    unlink(working.c_str());
    return made[n] = path;
}

void BM_ReadChildren(benchmark::State& state)
{
    const std::string& path = Container(state.range(0));
    for (auto _ : state) {
        RKInterfacePtr<IRKFile> f;
        f.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(f.Get(), 0, RKFileSignature("plxc")));
        c->Open(false, false);
        uint8_t folder[4] = {0, 0, 0, 0};
        c->OpenFolder(folder, 4, false, false, true);
        BenchNode root(PLXObjectCode(1, 77, 0));
        root.Read(*c.Get());
        if (root.GetNumberChildren() != state.range(0))
            state.SkipWithError("children missing");
        c->CloseFolder();
        c->Close();
    }
}

void BM_Pread(benchmark::State& state)
{
    const std::string& path = Container(state.range(0));
    std::vector<char> buffer(0x10000);
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY);
        off_t at = 0;
        ssize_t n;
        while ((n = pread(fd, buffer.data(), buffer.size(), at)) > 0)
            at += n;
        benchmark::DoNotOptimize(at);
        close(fd);
    }
}

// Receivers filed under (own, view, page).
class BenchReceiver : public PLXActionReceiver {
public:
    BenchReceiver(int32_t unique, int32_t page) : PLXActionReceiver(PLXObjectCode(1, 2, unique)), m_page(0, 4, page) {}
    PLXObjectCode GetViewCode() const override { return PLXObjectCode(0, 3, 1); }
    PLXObjectCode GetPageCode() const override { return m_page; }

private:
    PLXObjectCode m_page;
};

struct Key24 {
    uint8_t b[24];
    bool operator==(const Key24& o) const { return std::memcmp(b, o.b, 24) == 0; }
};
struct Key24Hash {
    size_t operator()(const Key24& k) const
    {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(k.b), 24));
    }
};

struct Population {
    std::vector<std::unique_ptr<BenchReceiver>> receivers;
    std::vector<Key24> keys;
    explicit Population(int64_t n)
    {
        for (int64_t i = 0; i < n; ++i) {
            receivers.push_back(std::make_unique<BenchReceiver>(int32_t(i * 7 + 1), int32_t(i % 5)));
            Key24 k;
            BenchReceiver& r = *receivers.back();
            PLXActionReceiverTable::MakeKey(r.GetObjectCode(), r.GetViewCode(), r.GetPageCode(), k.b);
            keys.push_back(k);
        }
    }
};

const Population& People(int64_t n)
{
    static std::map<int64_t, std::unique_ptr<Population>> made;
    auto& p = made[n];
    if (!p)
        p = std::make_unique<Population>(n);
    return *p;
}

void BM_TableAdd(benchmark::State& state)
{
    const Population& p = People(state.range(0));
    for (auto _ : state) {
        PLXActionReceiverTable table;
        for (auto& r : p.receivers)
            table.Add(r.get());
        benchmark::DoNotOptimize(table.GetCount());
    }
}

void BM_MapAdd(benchmark::State& state)
{
    const Population& p = People(state.range(0));
    for (auto _ : state) {
        std::unordered_map<Key24, PLXActionReceiver*, Key24Hash> map;
        for (size_t i = 0; i < p.keys.size(); ++i)
            map.emplace(p.keys[i], p.receivers[i].get());
        benchmark::DoNotOptimize(map.size());
    }
}

void BM_TableHit(benchmark::State& state)
{
    const Population& p = People(state.range(0));
    PLXActionReceiverTable table;
    for (auto& r : p.receivers)
        table.Add(r.get());
    for (auto _ : state)
        for (auto& r : p.receivers)
            benchmark::DoNotOptimize(table.Find(r->GetObjectCode(), r->GetViewCode(), r->GetPageCode()));
}

void BM_MapHit(benchmark::State& state)
{
    const Population& p = People(state.range(0));
    std::unordered_map<Key24, PLXActionReceiver*, Key24Hash> map;
    for (size_t i = 0; i < p.keys.size(); ++i)
        map.emplace(p.keys[i], p.receivers[i].get());
    for (auto _ : state)
        for (auto& r : p.receivers) {
            Key24 k; // built from the codes, as the table builds its key
            PLXActionReceiverTable::MakeKey(r->GetObjectCode(), r->GetViewCode(), r->GetPageCode(), k.b);
            benchmark::DoNotOptimize(map.find(k));
        }
}

void BM_TableMiss(benchmark::State& state)
{
    const Population& p = People(state.range(0));
    PLXActionReceiverTable table;
    for (auto& r : p.receivers)
        table.Add(r.get());
    for (size_t i = 0; i < p.receivers.size(); i += 2)
        table.Remove(p.receivers[i].get());
    for (auto _ : state)
        for (size_t i = 0; i < p.receivers.size(); i += 2) {
            auto& r = p.receivers[i];
            benchmark::DoNotOptimize(table.Find(r->GetObjectCode(), r->GetViewCode(), r->GetPageCode()));
        }
}

void BM_MapMiss(benchmark::State& state)
{
    const Population& p = People(state.range(0));
    std::unordered_map<Key24, PLXActionReceiver*, Key24Hash> map;
    for (size_t i = 0; i < p.keys.size(); ++i)
        map.emplace(p.keys[i], p.receivers[i].get());
    for (size_t i = 0; i < p.keys.size(); i += 2)
        map.erase(p.keys[i]);
    for (auto _ : state)
        for (size_t i = 0; i < p.receivers.size(); i += 2) {
            auto& r = p.receivers[i];
            Key24 k;
            PLXActionReceiverTable::MakeKey(r->GetObjectCode(), r->GetViewCode(), r->GetPageCode(), k.b);
            benchmark::DoNotOptimize(map.find(k));
        }
}

void Register()
{
    struct Entry {
        const char* name;
        void (*fn)(benchmark::State&);
    } entries[] = {{"BM_ReadChildren", BM_ReadChildren}, {"BM_Pread", BM_Pread},       {"BM_TableAdd", BM_TableAdd},
                   {"BM_MapAdd", BM_MapAdd},             {"BM_TableHit", BM_TableHit}, {"BM_MapHit", BM_MapHit},
                   {"BM_TableMiss", BM_TableMiss},       {"BM_MapMiss", BM_MapMiss}};
    for (int64_t n : kSizes)
        for (const Entry& e : entries)
            benchmark::RegisterBenchmark(e.name, e.fn)
                ->Arg(n)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    // Freed trees stay with the allocator: otherwise each repetition hands
    // its pages back to the system and the next one pays the page faults,
    // which measures the system, not the reader.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    benchmark::Initialize(&argc, argv);
    Register();
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const char* name, int64_t n) { return reporter.Time(name + ("/" + std::to_string(n))); };
    std::printf("\n%8s %14s %10s %10s %10s %14s\n", "records", "read/pread", "add/map", "hit/map", "miss/map",
                "read us/record");
    for (int64_t n : kSizes)
        std::printf("%8lld %14.2f %10.2f %10.2f %10.2f %14.3f\n", static_cast<long long>(n),
                    t("BM_ReadChildren", n) / t("BM_Pread", n), t("BM_TableAdd", n) / t("BM_MapAdd", n),
                    t("BM_TableHit", n) / t("BM_MapHit", n), t("BM_TableMiss", n) / t("BM_MapMiss", n),
                    t("BM_ReadChildren", n) / double(n));
    std::printf("(read/pread should stay at or below 5 and the per-record time flat; the table ratios at or\n"
                " below 1.5, a miss no dearer than a hit)\n");
    for (int64_t n : kSizes)
        unlink(ContainerPath(n).c_str());
    benchmark::Shutdown();
    return 0;
}
