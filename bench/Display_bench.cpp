// The window layer's presenting and frame writing beside their peers, in one
// run: presenting a 1024x768 window with 1, 10 and 100 damaged 64x48 areas
// against SDL_UpdateTexture and SDL_RenderCopy of the same areas (software
// renderer, SDL's display-less driver), and a headless frame to PNG against
// libpng with the same settings. Counter "ratio" is ours / theirs, "goal" the
// ratio to stay within.
#include <benchmark/benchmark.h>
#include <png.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysFrameWriter.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace {

constexpr int32_t W = 1024, H = 768, RW = 64, RH = 48;

void Compare(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& theirs, double goal)
{
    using clock = std::chrono::steady_clock;
    double oursTotal = 0, theirsTotal = 0;
    ours();
    theirs();
    bool oursFirst = true;
    for (auto _ : state) {
        // Alternating who goes first keeps caches from favouring either.
        double a, b;
        auto t0 = clock::now();
        (oursFirst ? ours : theirs)();
        auto t1 = clock::now();
        (oursFirst ? theirs : ours)();
        auto t2 = clock::now();
        double first = std::chrono::duration<double>(t1 - t0).count(), second = std::chrono::duration<double>(t2 - t1).count();
        a = oursFirst ? first : second;
        b = oursFirst ? second : first;
        oursFirst = !oursFirst;
        oursTotal += a;
        theirsTotal += b;
        state.SetIterationTime(a);
    }
    state.counters["theirs_ms"] = benchmark::Counter(theirsTotal * 1000 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(oursTotal / theirsTotal);
    state.counters["goal"] = benchmark::Counter(goal);
}

// n areas of 64x48 spread over the window without overlapping.
std::vector<RKSysRect> Areas(int n)
{
    std::vector<RKSysRect> r;
    for (int i = 0; i < n; ++i) {
        int32_t x = (i * 7 % (W / RW)) * RW, y = (i * 5 % (H / RH) + i / 16 * 3) % (H / RH) * RH;
        r.push_back(RKSysRect{x, y, x + RW, y + RH});
    }
    return r;
}

struct Peer {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> pixels;
};

Peer& ThePeer()
{
    static Peer peer = [] {
        Peer p;
        p.window = SDL_CreateWindow("peer", 0, 0, W, H, SDL_WINDOW_HIDDEN);
        p.renderer = SDL_CreateRenderer(p.window, -1, SDL_RENDERER_SOFTWARE);
        p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, W, H);
        p.pixels.assign(size_t(W) * H, 0x00336699u);
        return p;
    }();
    return peer;
}

RKSysHWND TheWindow()
{
    static RKSysHWND h = [] {
        RKSysWndClass wc;
        wc.className = "RKBench";
        wc.proc = RKSysDefWindowProc;
        RKSysRegisterClass(wc);
        return RKSysCreateWindowEx(0, "RKBench", "bench", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, W, H, 0, 0);
    }();
    return h;
}

void BM_PresentDamage(benchmark::State& state)
{
    if (RKSysGetDisplayBackend().IsHeadless()) {
        state.SkipWithError("needs the SDL2 backend");
        return;
    }
    RKSysHWND h = TheWindow();
    Peer& peer = ThePeer();
    std::vector<RKSysRect> areas = Areas(static_cast<int>(state.range(0)));
    Compare(
        state,
        [&] {
            RKSysWindowDC* dc = RKSysGetDC(h);
            for (const RKSysRect& r : areas)
                dc->MarkChanged(r);
            RKSysReleaseDC(h, dc);
        },
        [&] {
            for (const RKSysRect& a : areas) {
                SDL_Rect r{a.left, a.top, RW, RH};
                SDL_UpdateTexture(peer.texture, &r, peer.pixels.data() + size_t(a.top) * W + a.left, W * 4);
                SDL_RenderCopy(peer.renderer, peer.texture, &r, &r);
            }
            SDL_RenderPresent(peer.renderer);
        },
        1.1);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// A frame with some structure, so compression has work to do.
std::vector<uint32_t> Frame()
{
    std::vector<uint32_t> f(size_t(W) * H);
    std::mt19937 rng(7);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            f[size_t(y) * W + x] = (uint32_t(x / 4) << 16) | (uint32_t(y / 3) << 8) | ((x / 32 + y / 32) % 2 ? 0xC0u : uint32_t(rng() & 0x1F));
    return f;
}

bool LibpngWrite(const std::string& path, const std::vector<uint8_t>& rgb)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int32_t y = 0; y < H; ++y)
        png_write_row(png, rgb.data() + size_t(y) * W * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

void BM_FrameToPng(benchmark::State& state)
{
    std::vector<uint32_t> frame = Frame();
    std::vector<uint8_t> rgb(size_t(W) * H * 3);
    for (size_t i = 0; i < frame.size(); ++i) {
        rgb[i * 3] = uint8_t(frame[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(frame[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(frame[i]);
    }
    std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string ours = dir + "/rk-display-bench-ours.png", theirs = dir + "/rk-display-bench-libpng.png";
    std::string error;
    Compare(
        state, [&] { RKSysFrameWriter::WritePng(ours, frame.data(), W, H, W * 4, error); },
        [&] { LibpngWrite(theirs, rgb); }, 1.05);
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
}

// The SDL2 backend on SDL's display-less driver, chosen before first use.
const bool g_settings = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("RK_DISPLAY", "sdl", 0);
    return true;
}();

} // namespace

BENCHMARK(BM_PresentDamage)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameToPng)->UseManualTime()->Unit(benchmark::kMillisecond);
