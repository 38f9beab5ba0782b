// The block codec beside zlib (level 6) on the same data: text, an
// uncompressed bitmap and random bytes, each packed as the blocks of a level-6
// compressed folder (512 KB). Prints the usual benchmark table, then the
// compressed sizes and the time ratios codec / zlib (medians of five runs).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/RKBenchSummaryReporter.h"
#include "rklib2/RKFile2/RKBlockCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kBlock = 0x80000; // level 6

// Prose-like text: a few thousand made-up words drawn with a Zipf-like
// spread, sentences and line breaks.
Bytes MakeText(size_t n)
{
    std::mt19937 rng(12345);
    static const char* syllables[] = {"ka", "re", "mo", "tan", "li", "se", "vor", "en", "qu", "is", "th", "al", "on",
                                      "ri", "de", "pa", "ul", "ex", "ing", "ter", "ba", "no", "st", "ch", "io", "ly"};
    std::vector<std::string> words;
    for (int i = 0; i < 4000; ++i) {
        std::string w;
        int parts = 1 + int(rng() % 4);
        for (int p = 0; p < parts; ++p)
            w += syllables[rng() % (sizeof(syllables) / sizeof(*syllables))];
        words.push_back(w);
    }
    std::string s;
    bool capital = true;
    while (s.size() < n) {
        double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        size_t index = size_t(std::pow(4000.0, u)) - 1; // heavy head, long tail
        std::string w = words[index % words.size()];
        if (capital) {
            w[0] = char(w[0] - 32);
            capital = false;
        }
        s += w;
        unsigned r = rng() % 20;
        if (r == 0) {
            s += ".\r\n";
            capital = true;
        } else if (r < 3) {
            s += ". ";
            capital = true;
        } else if (r == 3) {
            s += ", ";
        } else {
            s += ' ';
        }
    }
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

// An uncompressed 24-bit bitmap: a photo-like gradient with sensor noise,
// flat panels and a patterned strip, as publication artwork has.
Bytes MakeBitmap(size_t n)
{
    std::mt19937 rng(777);
    const int w = 512;
    const int h = int(n / (3 * w)) + 1;
    Bytes b;
    b.reserve(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t px[3];
            if (y < h / 2) {
                for (int c = 0; c < 3; ++c) {
                    int v = (x * (c + 1) + y * (3 - c)) / 4 + int(rng() % 5) - 2;
                    px[c] = uint8_t(std::clamp(v, 0, 255));
                }
            } else if (x < w / 2) {
                bool panel = ((x / 64) + (y / 48)) % 3 == 0;
                px[0] = panel ? 0xF0 : 0x30;
                px[1] = panel ? 0xE8 : 0x60;
                px[2] = panel ? 0xD0 : 0x90;
            } else {
                bool on = ((x ^ y) & 8) != 0;
                px[0] = on ? 0 : 255;
                px[1] = uint8_t(x);
                px[2] = uint8_t(y);
            }
            b.insert(b.end(), px, px + 3);
        }
    b.resize(n);
    return b;
}

Bytes MakeRandom(size_t n)
{
    std::mt19937 rng(99);
    Bytes b(n);
    for (auto& x : b)
        x = uint8_t(rng());
    return b;
}

const Bytes& Corpus(int kind)
{
    static const Bytes text = MakeText(kBlock);
    static const Bytes bitmap = MakeBitmap(kBlock);
    static const Bytes random = MakeRandom(kBlock);
    static const Bytes mixed = [] {
        Bytes m = text;
        m.insert(m.end(), bitmap.begin(), bitmap.end());
        m.insert(m.end(), random.begin(), random.end());
        return m;
    }();
    switch (kind) {
    case 0:
        return text;
    case 1:
        return bitmap;
    case 2:
        return random;
    default:
        return mixed;
    }
}

const char* kNames[] = {"text", "bitmap", "random", "mixed"};

// Packed form of a corpus, block by block; a block that does not shrink
// is kept as it is (as the compressed stream stores it).
struct Packed {
    std::vector<Bytes> blocks;
    std::vector<bool> stored;
    size_t size = 0;
};

Packed PackCodec(const Bytes& data)
{
    Packed p;
    for (size_t at = 0; at < data.size(); at += kBlock) {
        uint32_t n = uint32_t(std::min<size_t>(kBlock, data.size() - at));
        Bytes out(RKBlockPackBound(n) + 10);
        uint32_t r = RKBlockPack(data.data() + at, n, out.data(), kBlock + 1);
        if (r) {
            out.resize(r);
            p.stored.push_back(false);
        } else {
            out.assign(data.begin() + at, data.begin() + at + n);
            p.stored.push_back(true);
        }
        p.size += out.size() + 4;
        p.blocks.push_back(std::move(out));
    }
    return p;
}

Packed PackZlib(const Bytes& data)
{
    Packed p;
    for (size_t at = 0; at < data.size(); at += kBlock) {
        uLong n = uLong(std::min<size_t>(kBlock, data.size() - at));
        uLongf len = compressBound(n);
        Bytes out(len);
        compress2(out.data(), &len, data.data() + at, n, 6);
        out.resize(len);
        p.size += out.size() + 4;
        p.stored.push_back(false);
        p.blocks.push_back(std::move(out));
    }
    return p;
}

void BM_CodecPack(benchmark::State& state)
{
    const Bytes& data = Corpus(int(state.range(0)));
    size_t size = 0;
    for (auto _ : state) {
        Packed p = PackCodec(data);
        size = p.size;
        benchmark::DoNotOptimize(p.blocks.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["out_bytes"] = double(size);
    state.SetLabel(kNames[state.range(0)]);
}

void BM_ZlibDeflate(benchmark::State& state)
{
    const Bytes& data = Corpus(int(state.range(0)));
    size_t size = 0;
    for (auto _ : state) {
        Packed p = PackZlib(data);
        size = p.size;
        benchmark::DoNotOptimize(p.blocks.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["out_bytes"] = double(size);
    state.SetLabel(kNames[state.range(0)]);
}

void BM_CodecUnpack(benchmark::State& state)
{
    const Bytes& data = Corpus(int(state.range(0)));
    Packed p = PackCodec(data);
    Bytes out(data.size());
    for (auto _ : state) {
        size_t at = 0;
        for (size_t i = 0; i < p.blocks.size(); ++i) {
            const Bytes& b = p.blocks[i];
            if (p.stored[i]) {
                std::memcpy(out.data() + at, b.data(), b.size());
                at += b.size();
            } else {
                at += RKBlockUnpack(b.data(), b.size(), out.data() + at, out.size() - at);
            }
        }
        if (at != data.size())
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.data());
    }
    if (out != data)
        state.SkipWithError("unpacked bytes differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void BM_ZlibInflate(benchmark::State& state)
{
    const Bytes& data = Corpus(int(state.range(0)));
    Packed p = PackZlib(data);
    Bytes out(data.size());
    for (auto _ : state) {
        size_t at = 0;
        for (const Bytes& b : p.blocks) {
            uLongf len = uLongf(out.size() - at);
            uncompress(out.data() + at, &len, b.data(), uLong(b.size()));
            at += len;
        }
        benchmark::DoNotOptimize(out.data());
    }
    if (out != data)
        state.SkipWithError("inflated bytes differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.SetLabel(kNames[state.range(0)]);
}

// Codec and zlib run side by side on each corpus, each several times: the
// summary sets their medians against each other, which a busy machine
// disturbs far less than single runs far apart.
void Register()
{
    struct Entry {
        const char* name;
        void (*fn)(benchmark::State&);
    } entries[] = {{"BM_CodecPack", BM_CodecPack},
                   {"BM_ZlibDeflate", BM_ZlibDeflate},
                   {"BM_CodecUnpack", BM_CodecUnpack},
                   {"BM_ZlibInflate", BM_ZlibInflate}};
    for (int k = 0; k < 4; ++k)
        for (const Entry& e : entries)
            benchmark::RegisterBenchmark(e.name, e.fn)
                ->Arg(k)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Register();
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-8s %10s %12s %12s %12s %14s\n", "corpus", "bytes", "codec size", "zlib-6 size", "pack/deflate",
                "unpack/inflate");
    for (int k = 0; k < 4; ++k) {
        std::string arg = "/";
        arg += std::to_string(k);
        auto t = [&](const char* name) { return reporter.Time(name + arg); };
        const Bytes& data = Corpus(k);
        std::printf("%-8s %10zu %12zu %12zu %12.2f %14.2f\n", kNames[k], data.size(), PackCodec(data).size,
                    PackZlib(data).size, t("BM_CodecPack") / t("BM_ZlibDeflate"),
                    t("BM_CodecUnpack") / t("BM_ZlibInflate"));
    }
    std::printf("(ratios are codec time / zlib time, medians of the repetitions: pack should stay below 2,\n"
                " unpack at or below 1)\n");
    benchmark::Shutdown();
    return 0;
}
