// Page navigation on publications of 100, 1,000 and 10,000 pages (chapters
// of ten pages, every seventh page a master page), one call at the far end
// of the publication each time, beside the same walk over a std::vector of
// the page codes: next page, previous page, the page at an index, the
// number of a page and the page total. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPublication.h"

namespace {

const int64_t kSizes[] = {100, 1000, 10000};

class BenchPublication : public PLXPublication {
public:
    BenchPublication() : PLXPublication(PLXObjectCode(0, 1, 0))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPublicationProperties; }
};

struct Flat {
    PLXObjectCode code;
    bool master;
    int32_t chapter;
};

struct Fixture {
    std::unique_ptr<BenchPublication> pub;
    std::vector<Flat> flat;
};

Fixture& Get(int64_t n)
{
    static std::map<int64_t, Fixture> made;
    Fixture& f = made[n];
    if (f.pub)
        return f;
    f.pub = std::make_unique<BenchPublication>();
    PLXChapter* chapter = nullptr;
    for (int32_t i = 0; i < int32_t(n); ++i) {
        if (i % 10 == 0) {
            chapter = new PLXChapter(PLXObjectCode(0, 2, i / 10 + 1));
            f.pub->AddChild(chapter, nullptr);
        }
        auto* page = new PLXPlayerPage(PLXObjectCode(0, 4, i + 1));
        const bool master = i % 7 == 3;
        dynamic_cast<PLXPageProperties*>(page->PLXRecursiveObjectContainer::GetProperties())->masterPage = master;
        chapter->AddChild(page, nullptr);
        f.flat.push_back({page->GetObjectCode(), master, i / 10});
    }
    return f;
}

// The peer: the same searches over the vector.
int32_t FlatNext(const std::vector<Flat>& v, const PLXObjectCode& code)
{
    size_t i = 0;
    while (i < v.size() && v[i].code != code)
        ++i;
    for (++i; i < v.size(); ++i)
        if (!v[i].master)
            return int32_t(i);
    return -1;
}

int32_t FlatPrevious(const std::vector<Flat>& v, const PLXObjectCode& code)
{
    size_t i = v.size();
    while (i-- > 0 && v[i].code != code) {
    }
    if (i >= v.size())
        return -1;
    const int32_t chapter = v[i].chapter;
    while (i-- > 0 && v[i].chapter >= chapter - 1)
        if (!v[i].master)
            return int32_t(i);
    return -1;
}

int32_t FlatAt(const std::vector<Flat>& v, int32_t index)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (!v[i].master && index-- == 0)
            return int32_t(i);
    return -1;
}

int32_t FlatIndex(const std::vector<Flat>& v, const PLXObjectCode& code)
{
    int32_t n = 0;
    for (const Flat& f : v) {
        if (f.master)
            continue;
        if (f.code == code)
            return n;
        ++n;
    }
    return -1;
}

int32_t FlatTotal(const std::vector<Flat>& v)
{
    int32_t n = 0;
    for (const Flat& f : v)
        n += f.master ? 0 : 1;
    return n;
}

// The last non-master page.
PLXObjectCode LastPage(const std::vector<Flat>& v)
{
    for (size_t i = v.size(); i-- > 0;)
        if (!v[i].master)
            return v[i].code;
    return PLXObjectCode::Zero();
}

void Next(benchmark::State& state)
{
    Fixture& f = Get(state.range(0));
    const PLXObjectCode code = f.flat[f.flat.size() - 3].code;
    RKBench::Compare(
        state,
        [&] {
            PLXPage* page = nullptr;
            benchmark::DoNotOptimize(f.pub->FindNextPage(code, page, false));
            benchmark::DoNotOptimize(page);
        },
        [&] { benchmark::DoNotOptimize(FlatNext(f.flat, code)); }, 2.0);
}

void Previous(benchmark::State& state)
{
    Fixture& f = Get(state.range(0));
    const PLXObjectCode code = f.flat[2].code;
    RKBench::Compare(
        state,
        [&] {
            PLXPage* page = nullptr;
            benchmark::DoNotOptimize(f.pub->FindPreviousPage(code, page));
            benchmark::DoNotOptimize(page);
        },
        [&] { benchmark::DoNotOptimize(FlatPrevious(f.flat, code)); }, 2.0);
}

void PageAt(benchmark::State& state)
{
    Fixture& f = Get(state.range(0));
    const int32_t index = FlatTotal(f.flat) - 1;
    RKBench::Compare(
        state, [&] { benchmark::DoNotOptimize(f.pub->GetPageAt(index)); },
        [&] { benchmark::DoNotOptimize(FlatAt(f.flat, index)); }, 2.0);
}

void PageNumber(benchmark::State& state)
{
    Fixture& f = Get(state.range(0));
    const PLXObjectCode code = LastPage(f.flat);
    RKBench::Compare(
        state, [&] { benchmark::DoNotOptimize(f.pub->GetPageIndex(code)); },
        [&] { benchmark::DoNotOptimize(FlatIndex(f.flat, code)); }, 2.0);
}

void PageTotal(benchmark::State& state)
{
    Fixture& f = Get(state.range(0));
    RKBench::Compare(
        state, [&] { benchmark::DoNotOptimize(f.pub->GetPageTotal()); },
        [&] { benchmark::DoNotOptimize(FlatTotal(f.flat)); }, 2.0);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            auto it = r.counters.find("ratio");
            if (!r.error_occurred && it != r.counters.end())
                ratios.emplace_back(r.benchmark_name(), double(it->second));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::vector<std::pair<std::string, double>> ratios;
};

} // namespace

int main(int argc, char** argv)
{
    for (auto [name, fn] : {std::pair{"FindNextPage", &Next}, std::pair{"FindPreviousPage", &Previous},
                            std::pair{"GetPageByIndex", &PageAt}, std::pair{"GetPageNumber", &PageNumber},
                            std::pair{"GetPageTotal", &PageTotal}}) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->UseManualTime();
        for (int64_t n : kSizes)
            b->Arg(n);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nours / std::vector walk (goal at most 2):\n");
    for (const auto& [name, ratio] : reporter.ratios)
        std::printf("  %-28s %6.2f\n", name.c_str(), ratio);
    benchmark::Shutdown();
    return 0;
}
