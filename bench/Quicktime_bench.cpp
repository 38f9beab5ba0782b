// The QuickTime video stream (the movie layer drawing into the stream's
// surface, then the frame copied into the page, or straight into the page
// where its rows allow) beside FFmpeg's own decode
// loop with sws_scale into a buffer, for MOV test patterns at three sizes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/RKBenchClipHost.h"
#include "RKBenchCompare.h"
#include "RKBenchFfmpegLoop.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "rklib2/RKQuicktime/RKQuicktimeVideoStream.h"

namespace {

RKBenchClipHost& TheMovieHost()
{
    static RKBenchClipHost host("RKQuicktimeBench", "rk-quicktime-bench");
    return host;
}

std::string Movie(int w, int h)
{
    return TheMovieHost().Clip("movie", w, h, "mov", "-video_track_timescale 600 ");
}

void BM_QuicktimeUpdateAndDraw(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::string path = Movie(w, h);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    RKInterfacePtr<RKQuicktimeVideoStream> s;
    s.Attach(new RKQuicktimeVideoStream);
    s->SetPreferredMode(3);
    if (!s->Open(path.c_str(), TheMovieHost().gfx.Get(), RKRect(0, 0, w, h), -1, 0)) {
        state.SkipWithError("the movie did not open");
        return;
    }
    RKInterfacePtr<RKDIBSurface> page;
    page.Attach(new RKDIBSurface(nullptr, TheMovieHost().gfx.Get()));
    page->CreateWithDepth(RKRect(0, 0, w, h), 32);
    RKBench::FfmpegLoop theirs(path, w, h);
    s->Play(RKSysTimeGetTime());
    RKRect dirty;
    uint32_t next = 0;
    auto ours = [&] {
        RKSysAdvanceVirtualClock(40);
        if (!s->Update(RKSysTimeGetTime(), dirty, next)) {
            s->Seek(0);
            s->Play(RKSysTimeGetTime());
            s->Update(RKSysTimeGetTime(), dirty, next);
        }
        s->DrawToTarget(page.Get(), RKRect(0, 0, w, h), nullptr, 0);
    };
    RKBench::Compare(state, ours, [&] { theirs.Next(); }, 1.1);
    state.counters["pixels"] = double(w) * h;
    s->Close();
}
BENCHMARK(BM_QuicktimeUpdateAndDraw)
    ->Args({160, 120})
    ->Args({506, 380})
    ->Args({1600, 1200})
    ->UseManualTime()
    ->Iterations(300);

} // namespace
