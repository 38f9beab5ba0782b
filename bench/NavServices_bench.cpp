// The player's text files, resource extraction and embedded fonts beside
// the plain library calls on the same bytes: stdio writing and reading the
// same fields with the same flushes, pread/write copies, FT_New_Memory_Face
// (and, for scale, pread into new memory before it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Player/PLXEmbeddedFontManager.h"
#include "PLXCommon/Player/PLXTextFileManager.h"
#include "PLXCommon/fuzz/PLXFuzzApp.h"
#include "RKBenchCompare.h"

namespace NavServicesBench {

std::string Scratch(const char* name)
{
    return "/tmp/rk-nav-bench-" + std::to_string(getpid()) + "-" + name;
}

const std::string kKey = PLXTextFileManager::GetDefaultKey();

// What the manager writes for one quoted, scrambled field: comma, quotes,
// the scrambled bytes with quotes doubled.
std::string ScrambledField(const std::string& text, bool first)
{
    std::string out = first ? "\"" : ",\"";
    for (size_t i = 0; i < text.size(); ++i) {
        char c = char(text[i] ^ kKey[i % kKey.size()]);
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

void WriteFields(benchmark::State& state)
{
    const int64_t n = state.range(0);
    const std::string ours = Scratch("ours.txt"), theirs = Scratch("theirs.txt");
    RKBench::Compare(
        state,
        [&] {
            PLXTextFileManager files;
            std::remove(ours.c_str());
            files.OpenForScript(ours.c_str(), false, false);
            for (int64_t i = 0; i < n; ++i)
                files.WriteField(ours.c_str(), "field \"value\" 1234", true, true, "");
            files.Close(ours.c_str());
        },
        [&] {
            FILE* f = std::fopen(theirs.c_str(), "w+b");
            for (int64_t i = 0; i < n; ++i) {
                const std::string bytes = ScrambledField("field \"value\" 1234", i == 0);
                std::fseek(f, 0, SEEK_END);
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fflush(f);
            }
            std::fclose(f);
        },
        1.2);
    state.SetComplexityN(n);
}

void ReadFields(benchmark::State& state)
{
    const int64_t n = state.range(0);
    const std::string path = Scratch("read.txt");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        for (int64_t i = 0; i < n; ++i) {
            const std::string bytes = ScrambledField("field \"value\" 1234", i == 0);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        }
        std::fclose(f);
    }
    RKBench::Compare(
        state,
        [&] {
            PLXTextFileManager files;
            files.OpenForScript(path.c_str(), false, true);
            RKString v;
            for (int64_t i = 0; i < n; ++i)
                files.ReadFieldByName(path.c_str(), v, true, true, "");
            files.Close(path.c_str());
            benchmark::DoNotOptimize(v.GetLength());
        },
        [&] {
            // The same bytes through stdio, one getc a byte.
            FILE* f = std::fopen(path.c_str(), "rb");
            size_t total = 0;
            int c;
            while ((c = std::getc(f)) != EOF)
                total += size_t(c ^ kKey[total % kKey.size()]) & 1;
            std::fclose(f);
            benchmark::DoNotOptimize(total);
        },
        2.0);
    state.SetComplexityN(n);
}

void Extract(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    const std::string pub = Scratch("pub.plx");
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 31);
    PLXFuzzWriteResource(pub, 7, bytes.data(), bytes.size());
    PLXFuzzApp app;
    PLXResourceIdentifier id;
    id.SetFileName(pub.c_str(), -1);
    PLXCompiledFilePool pool(id, &app.files);
    app.pool = &pool;
    PLXResourceIdentifier resource;
    resource.SetResource(7, 0, "bin");
    const std::string copy = Scratch("copy.bin");
    // The player keeps one file manager (and its private folder) for the
    // whole run, and the copies live until it ends: making and removing the
    // manager, and removing both copies, happen between the timed steps.
    // A shown page keeps its part open, as here.
    PLXCompiledFile* shown = pool.Open(0, true);
    using clock = std::chrono::steady_clock;
    double oursTotal = 0, theirsTotal = 0;
    std::unique_ptr<PLXFileManager> files;
    for (auto _ : state) {
        files = std::make_unique<PLXFileManager>();
        unlink(copy.c_str());
        const auto t0 = clock::now();
        RKString out;
        files->ExtractResource(resource, out);
        const auto t1 = clock::now();
        int in = open(pub.c_str(), O_RDONLY);
        int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<uint8_t> block(0x8000);
        off_t at = 0;
        ssize_t got;
        size_t left = size;
        while (left > 0 && (got = pread(in, block.data(), std::min(block.size(), left), at)) > 0) {
            (void)!write(fd, block.data(), size_t(got));
            at += got;
            left -= size_t(got);
        }
        close(fd);
        close(in);
        const auto t2 = clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        oursTotal += a;
        theirsTotal += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
        files.reset();
    }
    unlink(copy.c_str());
    if (shown) {
        pool.Release(shown, 0);
        shown->Release();
    }
    state.counters["theirs_ms"] = benchmark::Counter(theirsTotal * 1000 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(oursTotal / theirsTotal);
    state.counters["goal"] = benchmark::Counter(1.2);
    app.pool = nullptr;
    state.SetComplexityN(int64_t(size));
}

struct FontFixture {
    FontFixture()
    {
        std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", std::ios::binary);
        font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::vector<uint8_t> record = {7, 0, 9, 0};
        record.insert(record.end(), font.begin(), font.end());
        PLXFuzzWriteResource(pub, 30, record.data(), record.size());
        PLXResourceIdentifier id;
        id.SetFileName(pub.c_str(), -1);
        pool = std::make_unique<PLXCompiledFilePool>(id, &app.files);
        app.pool = pool.get();
        resource.SetResource(30, 0);
        FT_Init_FreeType(&library);
    }
    ~FontFixture()
    {
        FT_Done_FreeType(library);
        app.pool = nullptr;
    }
    std::vector<uint8_t> font;
    const std::string pub = Scratch("font.plx");
    PLXFuzzApp app;
    std::unique_ptr<PLXCompiledFilePool> pool;
    PLXResourceIdentifier resource;
    FT_Library library = nullptr;
};

// Read and registered with the system lookup in memory (each registration
// is kept: the runs are held to a few iterations).
void InstallOnce(FontFixture& f)
{
    PLXEmbeddedFontManager fonts;
    fonts.InstallFont(f.resource, true);
}

void InstallFont(benchmark::State& state)
{
    FontFixture f;
    RKBench::Compare(
        state, [&] { InstallOnce(f); },
        [&] {
            FT_Face face = nullptr;
            FT_New_Memory_Face(f.library, f.font.data(), FT_Long(f.font.size()), 0, &face);
            FT_Done_Face(face);
        },
        1.5);
}

// Not a goal: the same install beside the least it must do, reading the
// font's bytes from the file into memory of their own, kept for the run as
// a registered font's are, and opening the face on them.
void InstallFontBesideReadingItsBytes(benchmark::State& state)
{
    FontFixture f;
    std::vector<std::unique_ptr<uint8_t[]>> kept;
    const int fd = open(f.pub.c_str(), O_RDONLY);
    const off_t at = off_t(lseek(fd, 0, SEEK_END)) - off_t(f.font.size());
    RKBench::Compare(
        state, [&] { InstallOnce(f); },
        [&] {
            kept.emplace_back(new uint8_t[f.font.size()]);
            (void)!pread(fd, kept.back().get(), f.font.size(), at);
            FT_Face face = nullptr;
            FT_New_Memory_Face(f.library, kept.back().get(), FT_Long(f.font.size()), 0, &face);
            FT_Done_Face(face);
        },
        0);
    state.counters.erase("goal");
    close(fd);
}

} // namespace NavServicesBench

BENCHMARK(NavServicesBench::WriteFields)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Complexity();
BENCHMARK(NavServicesBench::ReadFields)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Complexity();
BENCHMARK(NavServicesBench::Extract)->Arg(65536)->Arg(655360)->Arg(6553600)->UseManualTime()->Complexity();
BENCHMARK(NavServicesBench::InstallFont)->UseManualTime()->Iterations(40);
BENCHMARK(NavServicesBench::InstallFontBesideReadingItsBytes)->UseManualTime()->Iterations(40);
