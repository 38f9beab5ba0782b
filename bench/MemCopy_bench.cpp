// Dispatched copy and fill against the standard library's memcpy and memset,
// side by side in one run, from 4 KB to 8 MB; every form of the routines is
// timed too. After the run a table gives each throughput as a ratio of the
// library's at the same size (the dispatched routines must reach 0.9).
//
// RK_CPU_FEATURES narrows the feature word, so the dispatched entry can be made
// to take the SSE2, SSE, MMX or plain selection (e.g. RK_CPU_FEATURES=0x1F for
// SSE2 without AVX2, 0x07 for MMX).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "rklib2/RKUtil2/RKAlignedAlloc.h"
#include "rklib2/RKUtil2/RKCpuDispatch.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKMemRoutines.h"

namespace {

const std::vector<int64_t> kSizes = {4 << 10, 16 << 10, 64 << 10, 256 << 10, 1 << 20, 4 << 20, 8 << 20};

// Page-aligned source; the destination starts the given number of bytes into
// its page.
struct Buffers {
    uint8_t* sourceBlock;
    uint8_t* destinationBlock;
    uint8_t* source;
    uint8_t* destination;
    size_t size;
    Buffers(size_t n, size_t destinationOffset) : size(n)
    {
        if (posix_memalign(reinterpret_cast<void**>(&sourceBlock), 4096, n + 4096) != 0 ||
            posix_memalign(reinterpret_cast<void**>(&destinationBlock), 4096, n + 4096) != 0)
            std::abort();
        source = sourceBlock;
        destination = destinationBlock + destinationOffset;
        std::memset(source, 0x5A, n);
        std::memset(destination, 0, n);
    }
    ~Buffers()
    {
        std::free(sourceBlock);
        std::free(destinationBlock);
    }
};

void* LibraryCopy(void* d, const void* s, size_t n)
{
    return std::memcpy(d, s, n);
}

void* LibraryFill(void* d, int v, size_t n)
{
    return std::memset(d, v, n);
}

void RunCopy(benchmark::State& state, RKCopyRoutine copy, size_t destinationOffset)
{
    size_t n = static_cast<size_t>(state.range(0));
    Buffers b(n, destinationOffset);
    for (auto _ : state) {
        copy(b.destination, b.source, n);
        benchmark::DoNotOptimize(b.destination);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void RunFill(benchmark::State& state, RKFillRoutine fill)
{
    size_t n = static_cast<size_t>(state.range(0));
    Buffers b(n, 0);
    for (auto _ : state) {
        fill(b.destination, 0x3C, n);
        benchmark::DoNotOptimize(b.destination);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

using Clock = std::chrono::steady_clock;

// The library routine and the dispatched entry interleaved: each iteration
// times a burst of calls of one, then of the other (the order alternating), so
// both see the same machine; the counter "ratio" is library time / dispatched
// time, the dispatched throughput as a ratio of the library's.
template <class Call>
void RunPair(benchmark::State& state, Call library, Call dispatched)
{
    size_t n = static_cast<size_t>(state.range(0));
    Buffers b(n, static_cast<size_t>(state.range(1)));
    int burst = static_cast<int>(std::max<size_t>(1, (size_t(1) << 20) / n));
    double libraryTime = 0, dispatchedTime = 0;
    bool libraryFirst = true;
    auto timeBurst = [&](const Call& call) {
        auto t0 = Clock::now();
        for (int i = 0; i < burst; ++i) {
            call(b);
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        if (libraryFirst) {
            libraryTime += timeBurst(library);
            dispatchedTime += timeBurst(dispatched);
        } else {
            dispatchedTime += timeBurst(dispatched);
            libraryTime += timeBurst(library);
        }
        libraryFirst = !libraryFirst;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * burst * 2 * static_cast<int64_t>(n));
    state.counters["ratio"] = dispatchedTime > 0 ? libraryTime / dispatchedTime : 0;
}

using BufferCall = std::function<void(Buffers&)>;

void RegisterAll()
{
    BufferCall memcpyCall = [](Buffers& b) { LibraryCopy(b.destination, b.source, b.size); };
    BufferCall copyCall = [](Buffers& b) { RKMemCopy(b.destination, b.source, b.size); };
    BufferCall memsetCall = [](Buffers& b) { LibraryFill(b.destination, 0x3C, b.size); };
    BufferCall fillCall = [](Buffers& b) { RKMemSet(b.destination, 0x3C, b.size); };
    for (int64_t size : kSizes) {
        benchmark::RegisterBenchmark("ratio/RKMemCopy", RunPair<BufferCall>, memcpyCall, copyCall)
            ->Args({size, 0})
            ->MinTime(0.3);
        benchmark::RegisterBenchmark("ratio+16/RKMemCopy", RunPair<BufferCall>, memcpyCall, copyCall)
            ->Args({size, 16})
            ->MinTime(0.2);
        benchmark::RegisterBenchmark("ratio/RKMemSet", RunPair<BufferCall>, memsetCall, fillCall)
            ->Args({size, 0})
            ->MinTime(0.3);
    }
    for (int64_t size : kSizes) {
        benchmark::RegisterBenchmark("copy/memcpy", RunCopy, LibraryCopy, 0)->Arg(size)->MinTime(0.1);
        benchmark::RegisterBenchmark("fill/memset", RunFill, LibraryFill)->Arg(size)->MinTime(0.1);
    }
    uint32_t hw = RKCpuDetectCapabilities();
    for (const auto& form : RKMemCopyForms()) {
        if (!form.RunsOn(hw))
            continue;
        std::string name = std::string("copy/form ") + form.name;
        for (int64_t size : kSizes)
            benchmark::RegisterBenchmark(name.c_str(), RunCopy, form.function, 0)->Arg(size)->MinTime(0.1);
    }
    // The same with the destination 16 bytes into its page (the source
    // starts a page): the band in which some library copies slow down badly
    // and the guarded forms take their own loop.
    for (int64_t size : kSizes) {
        benchmark::RegisterBenchmark("copy+16/memcpy", RunCopy, LibraryCopy, 16)->Arg(size)->MinTime(0.1);
        for (const auto& form : RKMemCopyForms()) {
            if ((form.features & RK_CPU_SSE2) && form.RunsOn(hw)) {
                std::string name = std::string("copy+16/form ") + form.name;
                benchmark::RegisterBenchmark(name.c_str(), RunCopy, form.function, 16)->Arg(size)->MinTime(0.1);
            }
        }
    }
    for (const auto& form : RKMemFillForms()) {
        if (!form.RunsOn(hw))
            continue;
        std::string name = std::string("fill/form ") + form.name;
        for (int64_t size : kSizes)
            benchmark::RegisterBenchmark(name.c_str(), RunFill, form.function)->Arg(size)->MinTime(0.1);
    }
}

// Keeps every run's throughput for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::map<int64_t, double>> throughput; // name -> size -> bytes/s
    std::map<std::string, std::map<int64_t, double>> ratios;     // interleaved pairs

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string& routine = run.run_name.function_name;
            int64_t size = std::atoll(run.run_name.args.c_str());
            if (auto r = run.counters.find("ratio"); r != run.counters.end())
                ratios[routine][size] = r->second;
            else if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end())
                throughput[routine][size] = it->second;
        }
    }
};

void PrintRow(const char* name, const std::map<int64_t, double>& values, const char* note)
{
    std::printf("%-24s", name);
    for (int64_t size : kSizes) {
        auto it = values.find(size);
        std::printf("%10.2f", it != values.end() ? it->second : 0.0);
    }
    std::printf("%s\n", note);
}

// The dispatched entry's interleaved ratio, then each form's throughput as a
// ratio of the library's (separate runs: indicative only).
bool PrintRatios(const RatioReporter& r, const std::string& family, const std::string& library,
                 const std::string& pair)
{
    std::printf("\n%s: throughput as a ratio of %s (feature word 0x%02X, extensions 0x%03X)\n", family.c_str(),
                library.substr(library.find('/') + 1).c_str(), RKCpuGetFeatures(), RKCpuGetExtensions());
    std::printf("%-24s", "size");
    for (int64_t size : kSizes)
        std::printf("%9lldK", static_cast<long long>(size >> 10));
    std::printf("\n");
    bool ok = true;
    auto p = r.ratios.find(pair);
    if (p != r.ratios.end()) {
        for (int64_t size : kSizes) {
            auto it = p->second.find(size);
            if (it == p->second.end() || it->second < 0.9)
                ok = false;
        }
        PrintRow(pair.substr(pair.find('/') + 1).c_str(), p->second, "   <- dispatched, interleaved with the library");
    }
    auto lib = r.throughput.find(library);
    if (lib != r.throughput.end()) {
        for (const auto& [name, bySize] : r.throughput) {
            if (name.rfind(family + "/form ", 0) != 0)
                continue;
            std::map<int64_t, double> ratio;
            for (const auto& [size, bytes] : bySize) {
                auto base = lib->second.find(size);
                if (base != lib->second.end() && base->second > 0)
                    ratio[size] = bytes / base->second;
            }
            PrintRow(name.substr(family.size() + 1).c_str(), ratio, "");
        }
    }
    if (p != r.ratios.end())
        std::printf("dispatched at least 0.9x the library at every size: %s\n", ok ? "yes" : "NO");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    RKCpuInit();
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool copyOk = PrintRatios(reporter, "copy", "copy/memcpy", "ratio/RKMemCopy");
    copyOk &= PrintRatios(reporter, "copy+16", "copy+16/memcpy", "ratio+16/RKMemCopy");
    bool fillOk = PrintRatios(reporter, "fill", "fill/memset", "ratio/RKMemSet");
    benchmark::Shutdown();
    return copyOk && fillOk ? 0 : 2;
}
