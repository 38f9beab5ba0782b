// The registry action writing and reading one value in a store already
// holding 1, 10 and 100 thousand values, beside SQLite's C API doing the
// same upsert and select on a table of the same size (goal: at most 1.5,
// growing no faster than the store); "CountWords" and "StringReplace" on
// 1x, 10x and 100x text beside a plain byte loop and std::string find and
// replace (goal: at most 1.0, linear); and the registry action storing a
// changing value, where both sides write and sync (no goal). Prints the
// ratios after the runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "PLXCommon/Actions/PLXRegistryAction.h"
#include "PLXCommon/Publication/PLXPlayerChapter.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXCommon/Publication/PLXPublicationRegistryKey.h"
#include "PLXCommon/Script/PLXScriptTextFunctions.h"
#include "RKBenchCompare.h"
#include "RKBenchSummaryReporter.h"
#include "platform/RKSysRegistry.h"
#include "rklib2/RKApp/RKTestApp.h"

namespace {

constexpr double kRegistryGoal = 1.5;
constexpr double kTextGoal = 1.0;
std::map<std::string, double> g_ratios, g_changing;

std::string Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/rkbench-data-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// A publication's page holding the variable the reads go to.
struct Page {
    Page()
    {
        const uint8_t guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        pub.SetGuid(guid);
        auto* chapter = new PLXPlayerChapter(PLXObjectCode(0, 2, 1));
        pub.AddChild(chapter, nullptr);
        page = new PLXPlayerPage(PLXObjectCode(0, 4, 1));
        chapter->AddChild(page, nullptr);
        page->DefineVariable("v", RKScriptValue(""));
    }
    ~Page() { page->ClearProperties(); }
    RKTestApp app;
    PLXPlayerPublication pub;
    PLXPlayerPage* page;
};

// The registry store of n values under the publication's key, made once.
void FillRegistry(int n)
{
    static int filled = 0;
    if (filled >= n)
        return;
    static const uint8_t guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::string key = PLXPublicationRegistryKey::FromGuid(guid).GetText();
    RKSysHKEY h = 0;
    RKSysRegCreateKey(RK_HKEY_CURRENT_USER, key.c_str(), &h);
    for (int i = filled; i < n; ++i) {
        const std::string name = "value" + std::to_string(i);
        RKSysRegSetValueEx(h, name.c_str(), RK_REG_SZ, "filler", 7);
    }
    RKSysRegCloseKey(h);
    filled = n;
}

struct Sqlite {
    explicit Sqlite(int n)
    {
        const std::string path = Folder() + "/peer-" + std::to_string(n) + ".db";
        ::unlink(path.c_str());
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE v(name TEXT PRIMARY KEY COLLATE NOCASE, data BLOB)",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO v VALUES(?1, ?2) ON CONFLICT(name) DO UPDATE SET data = ?2", -1, &upsert,
                           nullptr);
        for (int i = 0; i < n; ++i) {
            const std::string name = "value" + std::to_string(i);
            sqlite3_bind_text(upsert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_blob(upsert, 2, "filler", 7, SQLITE_STATIC);
            sqlite3_step(upsert);
            sqlite3_reset(upsert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "SELECT data FROM v WHERE name = ?1", -1, &select, nullptr);
    }
    ~Sqlite()
    {
        sqlite3_finalize(upsert);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
    // One transaction each, as the registry makes every change one.
    void WriteAndRead(const char* value = "forty two")
    {
        sqlite3_bind_text(upsert, 1, "Answer", -1, SQLITE_STATIC);
        sqlite3_bind_blob(upsert, 2, value, int(std::strlen(value) + 1), SQLITE_STATIC);
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_bind_text(select, 1, "Answer", -1, SQLITE_STATIC);
        if (sqlite3_step(select) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_blob(select, 0));
        sqlite3_reset(select);
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
};

void BM_RegistryActionBesideSqlite(benchmark::State& state)
{
    const int n = int(state.range(0));
    setenv("RK_REGISTRY_USER", (Folder() + "/registry.db").c_str(), 1);
    FillRegistry(n);
    Page page;
    PLXRegistryAction write, read;
    write.SetOperation(PLXRegistryAction::kWrite);
    write.SetValueName("Answer");
    write.SetText("forty two");
    read.SetOperation(PLXRegistryAction::kRead);
    read.SetValueName("Answer");
    read.SetVariableName("v");
    write.Attach(page.page);
    read.Attach(page.page);
    Sqlite peer(n);
    RKBench::Compare(
        state,
        [&] {
            write.Execute(nullptr, 0);
            read.Execute(nullptr, 0);
        },
        [&] { peer.WriteAndRead(); }, kRegistryGoal);
    g_ratios["registry/" + std::to_string(n)] = state.counters["ratio"];
    state.SetComplexityN(n);
}
BENCHMARK(BM_RegistryActionBesideSqlite)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime();

// The same with the value changing every time, so that both sides write and
// sync the store: the row above stores what is already there, which SQLite
// itself finds needs no write. Shown beside it, without a goal of its own.
void BM_RegistryChangingValueBesideSqlite(benchmark::State& state)
{
    const int n = int(state.range(0));
    setenv("RK_REGISTRY_USER", (Folder() + "/registry.db").c_str(), 1);
    FillRegistry(n);
    Page page;
    PLXRegistryAction writes[2], read;
    const char* values[2] = {"forty two", "forty three"};
    for (int i = 0; i < 2; ++i) {
        writes[i].SetOperation(PLXRegistryAction::kWrite);
        writes[i].SetValueName("Answer");
        writes[i].SetText(values[i]);
        writes[i].Attach(page.page);
    }
    read.SetOperation(PLXRegistryAction::kRead);
    read.SetValueName("Answer");
    read.SetVariableName("v");
    read.Attach(page.page);
    Sqlite peer(n);
    int oursTurn = 0, peerTurn = 0;
    RKBench::Compare(
        state,
        [&] {
            writes[oursTurn++ & 1].Execute(nullptr, 0);
            read.Execute(nullptr, 0);
        },
        [&] { peer.WriteAndRead(values[peerTurn++ & 1]); }, kRegistryGoal);
    state.counters.erase("goal");
    g_changing["changing/" + std::to_string(n)] = state.counters["ratio"];
}
BENCHMARK(BM_RegistryChangingValueBesideSqlite)->Arg(1000)->UseManualTime();

std::string Text(int times)
{
    std::string one = "The quick brown fox\tjumps over the lazy dog.\nA second line, with more words in it.\n";
    std::string text;
    for (int i = 0; i < times * 100; ++i)
        text += one;
    return text;
}

void BM_CountWordsBesideByteLoop(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string text = Text(n);
    RKBench::Compare(
        state, [&] { benchmark::DoNotOptimize(PLXScriptTextFunctions::CountWords(text)); },
        [&] {
            int words = 0;
            bool in = false;
            for (char c : text) {
                const bool gap = c == ' ' || c == '\n' || c == '\t' || c == 0;
                if (!gap && !in)
                    ++words;
                in = !gap;
            }
            benchmark::DoNotOptimize(words);
        },
        kTextGoal);
    g_ratios["words/" + std::to_string(n)] = state.counters["ratio"];
    state.SetComplexityN(n);
}
BENCHMARK(BM_CountWordsBesideByteLoop)->Arg(1)->Arg(10)->Arg(100)->UseManualTime();

void BM_StringReplaceBesideStdString(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string text = Text(n);
    RKBench::Compare(
        state, [&] { benchmark::DoNotOptimize(PLXScriptTextFunctions::Replace(text, "fox", "cat")); },
        [&] {
            std::string s = text;
            size_t at = 0;
            for (int k = 0; k <= 10000 && (at = s.find("fox", at)) != std::string::npos; ++k) {
                s.replace(at, 3, "cat");
                at += 3;
            }
            benchmark::DoNotOptimize(s);
        },
        kTextGoal);
    g_ratios["replace/" + std::to_string(n)] = state.counters["ratio"];
    state.SetComplexityN(n);
}
BENCHMARK(BM_StringReplaceBesideStdString)->Arg(1)->Arg(10)->Arg(100)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, ratio] : g_ratios)
        std::printf("%-16s ours / peer %.2f (goal <= %.1f)\n", name.c_str(), ratio,
                    name.rfind("registry", 0) == 0 ? kRegistryGoal : kTextGoal);
    for (const auto& [name, ratio] : g_changing)
        std::printf("%-16s ours / peer %.2f (both write and sync; no goal)\n", name.c_str(), ratio);
    const struct {
        const char* bench;
        int first;
    } growth[] = {{"BM_RegistryActionBesideSqlite", 1000}, {"BM_CountWordsBesideByteLoop", 1},
                  {"BM_StringReplaceBesideStdString", 1}};
    for (const auto& g : growth) {
        const std::string base = std::string(g.bench) + "/";
        if (!reporter.times.count(base + std::to_string(g.first)))
            continue;
        const double one = reporter.times[base + std::to_string(g.first)];
        for (int k : {1, 10, 100})
            if (reporter.times.count(base + std::to_string(g.first * k)))
                std::printf("%s %6d: time per unit to the first %.2f (linear: about 1 or below%s)\n", g.bench,
                            g.first * k, reporter.times[base + std::to_string(g.first * k)] / k / one,
                            g.first == 1000 ? "; a store lookup should not grow at all" : "");
    }
    benchmark::Shutdown();
    return 0;
}
