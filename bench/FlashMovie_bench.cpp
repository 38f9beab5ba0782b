// One presented frame of a 320 x 240 Flash movie through the Flash video
// stream on the virtual clock (the clock moves a frame period, the stream's
// update steps the movie's page, the player waits for the page to settle and
// draws the picture into the page surface) beside the same movie's page in
// the web engine module alone, stepped a frame period and waited for, its
// frame copied out. Both run Ruffle on the same page (written by
// RKSysFlashMovie::WritePage). Counter "ratio" is ours / theirs, "goal" the
// ratio to stay within, per run of frames.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "RKBenchCompare.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysFlashMovie.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWebEngine.h"
#include "rklib2/RKDSVideo/RKFlashVideoStream.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "testsupport/RKTestGfxWindowHost.h"

namespace {

constexpr int32_t W = 320, H = 240, kPeriodMs = 100, kFramesPerRun = 10;

const bool g_settings = [] {
    setenv("RK_DISPLAY", "headless", 0);
    return true;
}();

const std::string kDir = "/tmp/rk-flash-movie-bench-" + std::to_string(getpid());

RKTestGfxWindowHost& Host()
{
    static RKTestGfxWindowHost* host = [] {
        std::system(("mkdir -p " + kDir).c_str());
        std::system(("/usr/bin/python3 '" RK_SWF_WRITER "' " + kDir).c_str());
        return new RKTestGfxWindowHost("RKFlashMovieBench", W, H);
    }();
    return *host;
}

std::string Movie()
{
    Host();
    return kDir + "/moving320.swf";
}

void DrainUntilSettled()
{
    for (;;) {
        RKSysMSG msg;
        while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE))
            RKSysDispatchMessage(msg);
        if (!RKSysIsVirtualClockHeld())
            return;
        RKSysWaitMessage();
    }
}

// The engine module alone on the movie's page.
struct Alone {
    const RKWebEngineApi* api = nullptr;
    RKWebEngineView* view = nullptr;
    std::string folder;
    std::mutex lock;
    std::condition_variable changed;
    uint32_t settled = 0;
    std::vector<uint32_t> frame;

    void Wait(uint32_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return settled >= count; });
    }
};

Alone& TheEngine()
{
    static Alone* alone = [] {
        auto* a = new Alone;
        void* library = dlopen(RK_WEB_ENGINE_BENCH_MODULE, RTLD_NOW | RTLD_LOCAL);
        auto get = library ? reinterpret_cast<RKWebEngineGetApiFunction>(dlsym(library, RK_WEB_ENGINE_EXPORT)) : nullptr;
        a->api = get ? get() : nullptr;
        if (!a->api)
            return a;
        std::ifstream in(Movie(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        RKSysFlashMovie::Header header;
        std::string why;
        if (!RKSysFlashMovie::ReadHeader(bytes, header, why))
            return a;
        a->folder = RKSysFlashMovie::WritePage(bytes, header, true, why);
        if (a->folder.empty())
            return a;
        RKWebEngineHost host{};
        host.context = a;
        host.settled = [](void* context, uint32_t count) {
            auto* self = static_cast<Alone*>(context);
            std::lock_guard<std::mutex> guard(self->lock);
            self->settled += count;
            self->changed.notify_all();
        };
        char error[256];
        a->view = a->api->create(&host, W, H, nullptr, error, sizeof error);
        if (!a->view)
            return a;
        a->api->share_folder(a->view, a->folder.c_str());
        a->api->navigate(a->view, "rk-local://files/index.html", 1);
        a->Wait(1);
        return a;
    }();
    return *alone;
}

// Where the blue square's left edge is on row 140 (-1: nowhere).
int32_t BlueAt(const std::vector<uint32_t>& pixels, int32_t w)
{
    for (int32_t x = 0; x < w && size_t(140 * w + x) < pixels.size(); ++x)
        if (pixels[size_t(140 * w + x)] == 0x0000FF)
            return x;
    return -1;
}

int32_t BlueAt(RKDIBSurface* page)
{
    RKDibLockScope lock(page, RKRect(0, 0, W, H), 1);
    for (int32_t x = 0; x < W; ++x)
        if ((lock.GetBuffer()->GetPixel(x, 140) & 0xFFFFFF) == 0xFF0000) // 0x00BBGGRR
            return x;
    return -1;
}

void BM_FlashMovieFrame(benchmark::State& state)
{
    Alone& alone = TheEngine();
    if (!alone.view) {
        state.SkipWithError("no web engine or no Ruffle");
        return;
    }
    RKInterfacePtr<RKFlashVideoStream> s;
    s.Attach(new RKFlashVideoStream);
    IRKVideoStream* v = s.Get();
    if (!v->Open(Movie().c_str(), Host().gfx.Get(), RKRect(0, 0, W, H), -1, 0)) {
        state.SkipWithError("the movie did not open");
        return;
    }
    DrainUntilSettled();
    v->Play(RKSysTimeGetTime());
    DrainUntilSettled();
    RKInterfacePtr<RKDIBSurface> page;
    page.Attach(new RKDIBSurface(nullptr, Host().gfx.Get()));
    page->CreateWithDepth(RKRect(0, 0, W, H), 32);
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, W, H)), 255);
    RKRect dirty;
    uint32_t next = 0;
    auto ours = [&] {
        RKSysAdvanceVirtualClockTo(RKSysGetTickCount64() + kPeriodMs);
        v->Update(RKSysTimeGetTime(), dirty, next);
        DrainUntilSettled();
        v->Draw(page.Get(), RKRect(0, 0, W, H), nullptr, all);
    };
    int64_t played = 0;
    uint32_t asked = alone.settled;
    auto theirs = [&] {
        played += kPeriodMs;
        const std::string step = "window.rkStep && window.rkStep(" + std::to_string(played) + ");";
        alone.api->run_script(alone.view, step.c_str(), 1);
        alone.Wait(++asked);
        const uint32_t* pixels = nullptr;
        int32_t w = 0, h = 0;
        if (alone.api->lock_frame(alone.view, &pixels, &w, &h)) {
            alone.frame.assign(pixels, pixels + size_t(w) * size_t(h));
            alone.api->unlock_frame(alone.view);
        }
        benchmark::DoNotOptimize(alone.frame.data());
    };
    // Each side's frames come in runs: a frame's settling waits on the
    // engine's rendering updates, whose phase the other side's last frame
    // would otherwise set.
    auto run = [](const std::function<void()>& frame) {
        return [&frame] {
            for (int i = 0; i < kFramesPerRun; ++i)
                frame();
        };
    };
    const std::function<void()> oursFrame = ours, theirsFrame = theirs;
    RKBench::CompareAlternating(state, run(oursFrame), run(theirsFrame), 1.3);
    state.counters["frames_per_run"] = benchmark::Counter(kFramesPerRun);
    // Both show the movie at their last frame (where the square is).
    state.counters["ours_square_x"] = benchmark::Counter(BlueAt(page.Get()));
    state.counters["theirs_square_x"] = benchmark::Counter(BlueAt(alone.frame, W));
    v->Close();
}
BENCHMARK(BM_FlashMovieFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
