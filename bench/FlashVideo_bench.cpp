// The Flash video stream (the stand-in control decoding an FLV through the
// media layer and drawing itself straight into the page) beside FFmpeg's own
// decode loop with sws_scale, at three sizes; and the probe of a compressed
// Flash movie beside reading the same file's first 1,032 bytes (open, pread,
// close) and zlib's inflation of its 1,024 packed bytes: the probe's work
// is to read the file, so the peer reads it too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/RKBenchClipHost.h"
#include "RKBenchCompare.h"
#include "RKBenchFfmpegLoop.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKDSVideo/RKFlashProbe.h"
#include "rklib2/RKDSVideo/RKFlashVideoStream.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

namespace {

RKBenchClipHost& TheFlashHost()
{
    static RKBenchClipHost host("RKFlashBench", "rk-flash-bench");
    return host;
}

std::string Video(int w, int h)
{
    return TheFlashHost().Clip("video", w, h, "flv");
}

void BM_FlashUpdateAndDraw(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::string path = Video(w, h);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the video");
        return;
    }
    RKInterfacePtr<RKFlashVideoStream> s;
    s.Attach(new RKFlashVideoStream);
    IRKVideoStream* v = s.Get();
    if (!v->Open(path.c_str(), TheFlashHost().gfx.Get(), RKRect(0, 0, w, h), -1, 0)) {
        state.SkipWithError("the video did not open");
        return;
    }
    auto poll = [&] {
        RKSysAdvanceVirtualClock(1);
        uint32_t next = 0;
        s->UpdateScheduled(RKSysTimeGetTime(), next);
    };
    for (int i = 0; i < 10 && s->IsCommandPending(); ++i)
        poll();
    RKInterfacePtr<RKDIBSurface> page;
    page.Attach(new RKDIBSurface(nullptr, TheFlashHost().gfx.Get()));
    page->CreateWithDepth(RKRect(0, 0, w, h), 32);
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, w, h)), 255);
    RKBench::FfmpegLoop theirs(path, w, h);
    v->Play(RKSysTimeGetTime());
    poll();
    RKRect dirty;
    uint32_t next = 0;
    auto ours = [&] {
        RKSysAdvanceVirtualClock(39);
        poll();
        if (!v->Update(RKSysTimeGetTime(), dirty, next)) {
            v->Stop();
            v->Seek(0);
            v->Play(RKSysTimeGetTime());
            for (int i = 0; i < 10 && s->IsCommandPending(); ++i)
                poll();
        }
        v->Draw(page.Get(), RKRect(0, 0, w, h), nullptr, all);
    };
    RKBench::Compare(state, ours, [&] { theirs.Next(); }, 1.1);
    state.counters["pixels"] = double(w) * h;
    v->Close();
}
BENCHMARK(BM_FlashUpdateAndDraw)
    ->Args({160, 120})
    ->Args({506, 380})
    ->Args({1600, 1200})
    ->UseManualTime()
    ->Iterations(300);

void BM_FlashProbeCompressed(benchmark::State& state)
{
    // A compressed movie: its head and padding packed by zlib.
    std::vector<uint8_t> head(4096, 0);
    head[0] = 0x70; // a 14-bit rectangle
    uLongf packedSize = compressBound(uLong(head.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, head.data(), uLong(head.size()));
    packed.resize(std::max<size_t>(packedSize, 1024));
    const std::string path = TheFlashHost().folder + "/packed.swf";
    FILE* f = std::fopen(path.c_str(), "wb");
    const uint8_t top[8] = {'C', 'W', 'S', 6, 0x08, 0x10, 0, 0};
    std::fwrite(top, 1, 8, f);
    std::fwrite(packed.data(), 1, packed.size(), f);
    std::fclose(f);
    std::vector<uint8_t> out(200);
    auto ours = [&] {
        RKFlashMovieInfo info;
        benchmark::DoNotOptimize(RKFlashProbeMovie(path.c_str(), info));
    };
    std::vector<uint8_t> read(8 + 1024);
    auto theirs = [&] {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = fd >= 0 ? pread(fd, read.data(), read.size(), 0) : -1;
        if (fd >= 0)
            close(fd);
        uLongf n = uLongf(out.size());
        if (got == ssize_t(read.size()))
            benchmark::DoNotOptimize(uncompress(out.data(), &n, read.data() + 8, 1024));
    };
    RKBench::Compare(state, ours, theirs, 1.2);
}
BENCHMARK(BM_FlashProbeCompressed)->UseManualTime()->Iterations(2000);

} // namespace
