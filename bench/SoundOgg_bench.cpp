// The Ogg Vorbis source beside libvorbisfile's ov_read_float with the same
// conversion to 16-bit (f × 32,767, cut toward zero), over a file in memory
// of 1, 10 and 100 links of a two-second stereo stream. Counter "ratio" is
// source / ov_read_float; the goal is at most 1.05, and the time grows
// linearly with the length. The stream is the sound tests' stereo.ogg
// (RK_SOUND_FIXTURES names their folder).
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "rklib2/RKFile2/tests/TestMemoryFile.h"
#include "rklib2/RKSndLib2/RKOggVorbisSource.h"

namespace {

std::vector<uint8_t> Stream(int64_t links)
{
    const char* folder = std::getenv("RK_SOUND_FIXTURES");
    std::ifstream in(std::string(folder ? folder : ".") + "/stereo.ogg", std::ios::binary);
    const std::vector<uint8_t> one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> all;
    for (int64_t i = 0; i < links && !one.empty(); ++i) {
        std::vector<uint8_t> link = one;
        // Each link a stream of its own: a new serial number in every page,
        // and the page's checksum made again.
        for (size_t at = 0; at + 27 <= link.size() && std::memcmp(&link[at], "OggS", 4) == 0;) {
            const size_t segments = link[at + 26];
            size_t body = 0;
            for (size_t k = 0; k < segments; ++k)
                body += link[at + 27 + k];
            const size_t size = 27 + segments + body;
            link[at + 14] = uint8_t(link[at + 14] ^ uint8_t(i + 1));
            link[at + 15] = uint8_t(link[at + 15] ^ uint8_t((i + 1) >> 8));
            std::memset(&link[at + 22], 0, 4);
            uint32_t crc = 0;
            for (size_t k = 0; k < size; ++k) {
                crc ^= uint32_t(link[at + k]) << 24;
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            }
            for (int k = 0; k < 4; ++k)
                link[at + 22 + size_t(k)] = uint8_t(crc >> (8 * k));
            at += size;
        }
        all.insert(all.end(), link.begin(), link.end());
    }
    return all;
}

struct Memory {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

size_t ReadMemory(void* to, size_t size, size_t count, void* source)
{
    auto* m = static_cast<Memory*>(source);
    const size_t n = std::min(size * count, m->bytes->size() - m->at);
    std::memcpy(to, m->bytes->data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* m = static_cast<Memory*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->at) : int64_t(m->bytes->size());
    const int64_t to = base + offset;
    if (to < 0 || to > int64_t(m->bytes->size()))
        return -1;
    m->at = size_t(to);
    return 0;
}

long TellMemory(void* source)
{
    return long(static_cast<Memory*>(source)->at);
}

size_t Theirs(const std::vector<uint8_t>& bytes, std::vector<int16_t>& out)
{
    Memory m{&bytes, 0};
    OggVorbis_File file;
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&m, &file, nullptr, 0, callbacks) != 0)
        return 0;
    size_t total = 0;
    int link = 0;
    float** pcm = nullptr;
    for (;;) {
        const long n = ov_read_float(&file, &pcm, 4096, &link);
        if (n <= 0)
            break;
        out.resize(size_t(n) * 2);
        for (long i = 0; i < n; ++i) {
            out[size_t(2 * i)] = int16_t(std::clamp(pcm[0][i], -1.0f, 1.0f) * 32767.0f);
            out[size_t(2 * i + 1)] = int16_t(std::clamp(pcm[1][i], -1.0f, 1.0f) * 32767.0f);
        }
        total += size_t(n);
    }
    ov_clear(&file);
    return total;
}

size_t Ours(const std::vector<uint8_t>& bytes)
{
    auto* file = new TestMemoryFile(bytes);
    auto* source = new RKOggVorbisSource(file);
    file->Release();
    size_t total = 0;
    if (source->Open()) {
        const uint32_t length = source->GetLength();
        for (uint32_t at = 0; at < length;) {
            const uint8_t* data = nullptr;
            uint32_t want = 32768;
            const int32_t id = source->GetData(at, data, want);
            if (id == -1 || want == 0)
                break;
            at += want;
            total += want / 4;
            source->ReleaseData(id);
        }
        source->Close();
    }
    source->Release();
    return total;
}

void BM_OggSource(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Stream(state.range(0));
    if (bytes.empty()) {
        state.SkipWithError("no stereo.ogg: set RK_SOUND_FIXTURES");
        return;
    }
    std::vector<int16_t> out;
    size_t a = 0, b = 0;
    RKBench::Compare(
        state, [&] { a = Ours(bytes); }, [&] { b = Theirs(bytes, out); }, 1.05);
    state.counters["frames"] = benchmark::Counter(double(a));
    state.counters["frames_theirs"] = benchmark::Counter(double(b));
}

BENCHMARK(BM_OggSource)->Arg(1)->Arg(10)->Arg(100)->UseManualTime();

} // namespace
