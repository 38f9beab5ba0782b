// Surface copies through clip regions beside their peers: a bitmap surface
// with an alpha plane drawn onto 32-bit and 5-6-5 surfaces against pixman
// compositing the same rectangles, and opaque copies against memcpy of the
// same rows. Counter "ratio" is ours / theirs over the run, "goal" its bound.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKGDISurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

namespace {

constexpr int W = 1024, H = 768;

using RKBench::Compare;

// n disjoint rectangles over about half of the surface: one, a row of ten
// stripes, or ten rows of ten.
RKGfxRegion Region(int n)
{
    RKGfxRegion r;
    if (n == 1) {
        r.SetToRect(RKRect(0, 0, W, H));
        return r;
    }
    int rows = n == 10 ? 1 : 10;
    int bandH = H / rows;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 10; ++x)
            r.UnionRect(RKRect(x * (W / 10), y * bandH, x * (W / 10) + W / 20, y * bandH + bandH / 2 + (rows == 1 ? H / 2 : 0)));
    return r;
}

class Session : public RKUnknown, public virtual IRKGfxSession {
public:
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& f) override { f.SetDepth(32, false); }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}
};

struct Fixture {
    explicit Fixture(int targetDepth)
    {
        session.Attach(new Session);
        src.Attach(new RKDIBSurface(nullptr, session.Get()));
        src->SetAlphaMode(1);
        src->CreateWithDepth(RKRect(0, 0, W, H), 32);
        dst.Attach(new RKDIBSurface(nullptr, session.Get()));
        dst->CreateWithDepth(RKRect(0, 0, W, H), targetDepth);
        std::mt19937 rng(3);
        auto* s = static_cast<uint8_t*>(src->GetBits());
        for (size_t i = 0; i < size_t(W) * H * 4; ++i)
            s[i] = uint8_t(rng());
        RKInterfacePtr<IRKAlphaSurface> plane;
        src->GetAlphaPlane(plane);
        {
            RKGfxSurfaceLock a(plane.Get(), src->GetRect(), 0, 0);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    *a.GetBits()->GetPixelAddress(x, y) = uint8_t(rng());
            alpha.assign(a.GetBits()->GetPixelAddress(0, 0), a.GetBits()->GetPixelAddress(0, 0) + size_t(W) * H);
        }
        int bpp = targetDepth / 8;
        dstStride = W * bpp;
        theirs.assign(size_t(dstStride) * H / 4, 0);
        ps = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, static_cast<uint32_t*>(src->GetBits()), W * 4);
        pm = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(alpha.data()), W);
        pd = pixman_image_create_bits(targetDepth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5, W, H, theirs.data(),
                                      dstStride);
    }
    ~Fixture()
    {
        pixman_image_unref(ps);
        pixman_image_unref(pm);
        pixman_image_unref(pd);
        src->Close();
        dst->Close();
    }
    RKInterfacePtr<Session> session;
    RKInterfacePtr<RKDIBSurface> src, dst;
    std::vector<uint8_t> alpha;
    std::vector<uint32_t> theirs;
    int dstStride;
    pixman_image_t *ps, *pm, *pd;
};

void BM_DrawAlpha(benchmark::State& state, int depth)
{
    Fixture f(depth);
    RKGfxRegion region = Region(int(state.range(0)));
    int32_t n = 0;
    const RKRect* rects = region.GetRects(&n);
    std::vector<RKRect> list(rects, rects + n);
    Compare(
        state, [&] { f.src->DrawAt(f.dst.Get(), f.src->GetRect(), RKPoint(0, 0), region, 255, 0); },
        [&] {
            for (const RKRect& r : list)
                pixman_image_composite32(PIXMAN_OP_OVER, f.ps, f.pm, f.pd, r.left, r.top, r.left, r.top, r.left, r.top,
                                         r.Width(), r.Height());
        },
        1.5);
    state.counters["rects"] = benchmark::Counter(double(n));
}

void BM_OpaqueCopy(benchmark::State& state)
{
    Fixture f(32);
    RKGfxRegion region = Region(int(state.range(0)));
    int32_t n = 0;
    const RKRect* rects = region.GetRects(&n);
    std::vector<RKRect> list(rects, rects + n);
    const auto* from = static_cast<const uint8_t*>(f.src->GetBits());
    auto* to = reinterpret_cast<uint8_t*>(f.theirs.data());
    Compare(
        state, [&] { f.src->DrawAt(f.dst.Get(), f.src->GetRect(), RKPoint(0, 0), region, 255, RKGfxDrawIgnoreSourceAlpha); },
        [&] {
            for (const RKRect& r : list)
                for (int y = r.top; y < r.bottom; ++y)
                    std::memcpy(to + size_t(y) * W * 4 + size_t(r.left) * 4, from + size_t(y) * W * 4 + size_t(r.left) * 4,
                                size_t(r.Width()) * 4);
        },
        1.2);
    state.counters["rects"] = benchmark::Counter(double(n));
}

// A device-bitmap surface's writable lock, a write and the device context
// (which writes the copy back) against copying the pixels out and in.
void BM_GdiRoundTrip(benchmark::State& state)
{
    RKInterfacePtr<Session> session;
    session.Attach(new Session);
    RKInterfacePtr<RKGDISurface> s;
    s.Attach(new RKGDISurface(nullptr, session.Get()));
    s->Create(RKRect(0, 0, W, H));
    std::vector<uint8_t> device(size_t(W) * H * 4, 1), copy(size_t(W) * H * 4, 0);
    int32_t value = 0;
    Compare(
        state,
        [&] {
            RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 0);
            b->GetPixelAddress(value % W, value % H)[0] = uint8_t(value);
            s->UnlockDib();
            s->GetDC(false);
            s->ReleaseDC();
            ++value;
        },
        [&] {
            std::memcpy(copy.data(), device.data(), copy.size());
            copy[size_t(value % H) * W * 4] = uint8_t(value);
            std::memcpy(device.data(), copy.data(), copy.size());
        },
        1.2);
    s->Close();
}

} // namespace

BENCHMARK(BM_GdiRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawAlpha, onto32, 32)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawAlpha, onto565, 16)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpaqueCopy)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
