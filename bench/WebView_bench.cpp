// Browser pages on the web engine beside the same engine alone, in one run:
// from Navigate to the first picture showing the page in the layer's window
// (as a window shows it) against the engine module driven directly to its
// first frame showing the page; and the player's cost of one frame of a
// scrolled page (the frame message and the paint into the window) against a
// plain copy of its pixels. Counter "ratio" is ours /
// theirs, "goal" the ratio to stay within.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "RKBenchCompare.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWebEngine.h"
#include "platform/RKSysWebView.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace {

constexpr int32_t W = 600, H = 400;

const bool g_settings = [] {
    setenv("RK_DISPLAY", "headless", 0);
    return true;
}();

// Two pages of one colour each, navigated to in turn.
std::string Page(int i)
{
    static std::string folder = [] {
        char pattern[] = "/tmp/rkwebbench.XXXXXX";
        std::string made = mkdtemp(pattern) ? pattern : "/tmp";
        for (int k = 0; k < 2; ++k) {
            std::ofstream out(made + "/page" + std::to_string(k) + ".htm");
            out << "<!DOCTYPE html><html><body style=\"margin:0;height:4000px;background:" << (k ? "#0000ff" : "#ff0000")
                << "\"><p style=\"font:20px sans-serif\">Page " << k << "</p></body></html>";
        }
        return made;
    }();
    return "file://" + folder + "/page" + std::to_string(i % 2) + ".htm";
}

uint32_t Colour(int i)
{
    return i % 2 ? 0x0000FFu : 0xFF0000u;
}

RKSysHWND Window()
{
    static RKSysHWND h = [] {
        RKSysWndClass wc;
        wc.className = "RKWebBench";
        wc.proc = RKSysDefWindowProc;
        RKSysRegisterClass(wc);
        return RKSysCreateWindowEx(0, "RKWebBench", "bench", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, W, H, 0, 0);
    }();
    return h;
}

RKSysWebView* Ours()
{
    static std::unique_ptr<RKSysWebView> view = [] {
        // A window's view: every frame is painted, none waits on the clock
        // (which the headless display turned on with its first window).
        const RKSysHWND window = Window();
        RKSysUseVirtualClock(false);
        std::string why;
        auto v = RKSysWebView::Create(window, RKSysRect{0, 0, W, H}, why);
        if (v)
            RKSysShowWindow(v->GetWindow(), RK_SW_SHOWNORMAL);
        return v;
    }();
    return view.get();
}

// Messages until the view's picture has the colour at its middle.
void PumpUntil(RKSysWebView* view, uint32_t colour)
{
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    for (;;) {
        RKSysMSG msg;
        while (RKSysPeekMessage(msg, 0, 0, 0, 1))
            RKSysDispatchMessage(msg);
        if (view->GetPicture(pixels, w, h) && w > 0 && pixels[size_t(h / 2) * size_t(w) + size_t(w / 2)] == colour)
            return;
        RKSysWaitMessage();
    }
}

// The engine module alone: its frames as they come, watched for a colour.
struct Alone {
    const RKWebEngineApi* api = nullptr;
    RKWebEngineView* view = nullptr;
    std::mutex lock;
    std::condition_variable changed;
    uint32_t wanted = 0;
    bool seen = false;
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
        RKWebEngineHost host{};
        host.context = a;
        host.frame = [](void* context) {
            auto* self = static_cast<Alone*>(context);
            const uint32_t* pixels = nullptr;
            int32_t w = 0, h = 0;
            if (!self->view || !self->api->lock_frame(self->view, &pixels, &w, &h))
                return;
            const uint32_t middle = pixels[size_t(h / 2) * size_t(w) + size_t(w / 2)];
            self->api->unlock_frame(self->view);
            std::lock_guard<std::mutex> guard(self->lock);
            if (middle == self->wanted) {
                self->seen = true;
                self->changed.notify_all();
            }
        };
        char error[256];
        a->view = a->api->create(&host, W, H, nullptr, error, sizeof error);
        return a;
    }();
    return *alone;
}

void NavigateAlone(Alone& a, int i)
{
    {
        std::lock_guard<std::mutex> guard(a.lock);
        a.wanted = Colour(i);
        a.seen = false;
    }
    a.api->navigate(a.view, Page(i).c_str(), 0);
    std::unique_lock<std::mutex> lock(a.lock);
    a.changed.wait(lock, [&] { return a.seen; });
}

void BM_NavigateToFirstFrame(benchmark::State& state)
{
    RKSysWebView* view = Ours();
    Alone& alone = TheEngine();
    if (!view || !alone.view) {
        state.SkipWithError("no web engine");
        return;
    }
    int ours = 0, theirs = 0;
    RKBench::CompareAlternating(
        state,
        [&] {
            view->Navigate(Page(ours));
            PumpUntil(view, Colour(ours));
            ++ours;
        },
        [&] { NavigateAlone(alone, theirs++); }, 1.5);
}

// One new frame of a scrolled page in a window: the frame message, then the
// view paints the engine's frame into the window's store, against a copy of
// the same pixels.
void BM_ScrolledFrame(benchmark::State& state)
{
    RKSysWebView* view = Ours();
    if (!view) {
        state.SkipWithError("no web engine");
        return;
    }
    view->Navigate(Page(0));
    PumpUntil(view, Colour(0));
    std::vector<uint32_t> source(size_t(W) * H, 0x00FF0000u), target(source.size());
    const RKSysHWND window = view->GetWindow();
    RKBench::CompareAlternating(
        state,
        [&] {
            bool handled = false;
            view->OnMessage(RKSysWebView::kFrameMessage, 0, 0, handled);
            RKSysUpdateWindow(window);
        },
        [&] {
            std::memcpy(target.data(), source.data(), source.size() * 4);
            benchmark::DoNotOptimize(target.data());
        },
        1.5);
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

} // namespace

BENCHMARK(BM_NavigateToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScrolledFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
