// The display device beside its peers, in one run: presenting a 640x480
// YUY2 overlay scaled to 1280x960 against libswscale converting and scaling
// the same frame to BGRA (nearest, as the overlay samples); a 1024x768 copy
// from system to video memory against memcpy of the rows; and flip-chain
// frames whose damage is 1, 10 and 100 areas of 64x48 (cost per pixel
// printed, to show it linear in the area). Headless display.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "RKBenchCompare.h"
#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysWindow.h"

namespace {

const bool g_settings = [] {
    setenv("RK_DISPLAY", "headless", 0);
    setenv("RK_SCREEN", "1280x1024", 0);
    return true;
}();

RKSysHWND Window(int32_t w, int32_t h)
{
    static bool registered = [] {
        RKSysWndClass wc;
        wc.className = "RKDDBench";
        wc.proc = RKSysDefWindowProc;
        return RKSysRegisterClass(wc);
    }();
    (void)registered;
    return RKSysCreateWindowEx(0, "RKDDBench", "bench", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, w, h, 0, 0);
}

RKSysDDSurfaceDesc Plain(uint32_t w, uint32_t h, bool yuv, uint32_t memory)
{
    RKSysDDSurfaceDesc d;
    d.flags = RKSYS_DDSD_CAPS | RKSYS_DDSD_WIDTH | RKSYS_DDSD_HEIGHT | RKSYS_DDSD_PIXELFORMAT;
    d.width = w;
    d.height = h;
    d.pixelFormat.dwSize = 32;
    if (yuv) {
        d.pixelFormat.dwFlags = RKSYS_DDPF_FOURCC;
        d.pixelFormat.dwFourCC = RKSYS_FOURCC_YUY2;
    } else {
        d.pixelFormat.dwFlags = RKSYS_DDPF_RGB;
        d.pixelFormat.dwRGBBitCount = 32;
        d.pixelFormat.dwRBitMask = 0xFF0000;
        d.pixelFormat.dwGBitMask = 0xFF00;
        d.pixelFormat.dwBBitMask = 0xFF;
    }
    d.caps = RKSYS_DDSCAPS_OFFSCREENPLAIN | memory;
    return d;
}

void BM_OverlayPresent(benchmark::State& state)
{
    const int SW = 640, SH = 480, DW = 1280, DH = 960;
    RKSysDDRef<RKSysDirectDraw> dd;
    RKSysDirectDrawCreate(nullptr, dd.Out(), nullptr);
    RKSysHWND w = Window(DW, DH);
    dd->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL);
    RKSysDDSurfaceDesc pd;
    pd.flags = RKSYS_DDSD_CAPS;
    pd.caps = RKSYS_DDSCAPS_PRIMARYSURFACE;
    RKSysDDRef<RKSysDDSurface> primary, overlay, back;
    dd->CreateSurface(&pd, primary.Out(), nullptr);
    RKSysDDSurfaceDesc od = Plain(SW, SH, true, 0);
    od.flags |= RKSYS_DDSD_BACKBUFFERCOUNT;
    od.caps = RKSYS_DDSCAPS_OVERLAY | RKSYS_DDSCAPS_FLIP | RKSYS_DDSCAPS_COMPLEX | RKSYS_DDSCAPS_VIDEOMEMORY;
    od.backBufferCount = 1;
    dd->CreateSurface(&od, overlay.Out(), nullptr);
    overlay->GetAttachedSurface(RKSYS_DDSCAPS_BACKBUFFER, back.Out());
    std::vector<uint8_t> frame(size_t(SW) * SH * 2);
    std::mt19937 rng(3);
    for (auto& b : frame)
        b = uint8_t(rng());
    for (RKSysDDSurface* s : {back.Get(), overlay.Get()}) {
        RKSysDDSurfaceDesc d;
        s->Lock(nullptr, &d, RKSYS_DDLOCK_WAIT, nullptr);
        for (int y = 0; y < SH; ++y)
            std::memcpy(static_cast<uint8_t*>(d.surface) + y * d.pitch, frame.data() + y * SW * 2, SW * 2);
        s->Unlock(nullptr);
    }
    RKSysDDBltFx fx;
    fx.fillColor = 0x00FF00FF;
    primary->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx);
    RKSysRect src{0, 0, SW, SH}, dst{0, 0, DW, DH};
    RKSysDDOverlayFx ofx;
    ofx.ckDestColorkey = RKSysDDColorKey{0x00FF00FF, 0x00FF00FF};
    overlay->UpdateOverlay(&src, primary.Get(), &dst, RKSYS_DDOVER_SHOW | RKSYS_DDOVER_KEYDESTOVERRIDE, &ofx);

    SwsContext* sws = sws_getContext(SW, SH, AV_PIX_FMT_YUYV422, DW, DH, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                     nullptr, nullptr);
    std::vector<uint8_t> out(size_t(DW) * DH * 4);
    const uint8_t* srcPlanes[1] = {frame.data()};
    int srcStride[1] = {SW * 2};
    uint8_t* dstPlanes[1] = {out.data()};
    int dstStride[1] = {DW * 4};
    RKBench::Compare(
        state, [&] { overlay->Flip(nullptr, RKSYS_DDFLIP_WAIT); },
        [&] { sws_scale(sws, srcPlanes, srcStride, 0, SH, dstPlanes, dstStride); }, 1.0);
    sws_freeContext(sws);
    RKSysDestroyWindow(w);
}

void BM_BltSystemToVideo(benchmark::State& state)
{
    const int W = 1024, H = 768;
    RKSysDDRef<RKSysDirectDraw> dd;
    RKSysDirectDrawCreate(nullptr, dd.Out(), nullptr);
    RKSysDDRef<RKSysDDSurface> sys, vid;
    RKSysDDSurfaceDesc a = Plain(W, H, false, RKSYS_DDSCAPS_SYSTEMMEMORY), b = Plain(W, H, false, RKSYS_DDSCAPS_VIDEOMEMORY);
    dd->CreateSurface(&a, sys.Out(), nullptr);
    dd->CreateSurface(&b, vid.Out(), nullptr);
    std::vector<uint8_t> from(size_t(W) * H * 4, 0x5A), to(size_t(W) * H * 4);
    RKBench::Compare(
        state, [&] { vid->Blt(nullptr, sys.Get(), nullptr, RKSYS_DDBLT_ASYNC, nullptr); },
        [&] {
            for (int y = 0; y < H; ++y)
                std::memcpy(to.data() + size_t(y) * W * 4, from.data() + size_t(y) * W * 4, size_t(W) * 4);
            benchmark::DoNotOptimize(to.data());
        },
        1.0);
}

void BM_FlipChainDamage(benchmark::State& state)
{
    RKSysDDRef<RKSysDirectDraw> dd;
    RKSysDirectDrawCreate(nullptr, dd.Out(), nullptr);
    RKSysHWND w = Window(640, 480);
    dd->SetCooperativeLevel(w, RKSYS_DDSCL_EXCLUSIVE | RKSYS_DDSCL_FULLSCREEN);
    RKSysDDSurfaceDesc fd;
    fd.flags = RKSYS_DDSD_CAPS | RKSYS_DDSD_BACKBUFFERCOUNT;
    fd.caps = RKSYS_DDSCAPS_PRIMARYSURFACE | RKSYS_DDSCAPS_FLIP | RKSYS_DDSCAPS_COMPLEX;
    fd.backBufferCount = 1;
    RKSysDDRef<RKSysDDSurface> front, back;
    dd->CreateSurface(&fd, front.Out(), nullptr);
    front->GetAttachedSurface(RKSYS_DDSCAPS_BACKBUFFER, back.Out());
    RKSysDDRef<RKSysDDSurface> source;
    RKSysDDSurfaceDesc sd = Plain(64, 48, false, RKSYS_DDSCAPS_SYSTEMMEMORY);
    dd->CreateSurface(&sd, source.Out(), nullptr);
    const int n = static_cast<int>(state.range(0));
    std::vector<RKSysRect> areas;
    for (int i = 0; i < n; ++i) {
        int32_t x = (i % 16) * 64, y = (i / 16) * 48 * 2 % 1024;
        areas.push_back(RKSysRect{x, y, x + 64, y + 48});
    }
    front->Flip(nullptr, RKSYS_DDFLIP_WAIT);
    front->Flip(nullptr, RKSYS_DDFLIP_WAIT);
    for (auto _ : state) {
        for (const RKSysRect& r : areas)
            back->Blt(&r, source.Get(), nullptr, RKSYS_DDBLT_ASYNC, nullptr);
        front->Flip(nullptr, RKSYS_DDFLIP_WAIT);
    }
    state.counters["ns_per_pixel"] =
        benchmark::Counter(double(state.iterations()) * n * 64 * 48, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    RKSysDestroyWindow(w);
}

} // namespace

BENCHMARK(BM_OverlayPresent)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BltSystemToVideo)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipChainDamage)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
