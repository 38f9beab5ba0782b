// The display-device surfaces over the software device, on real headless
// windows of a session in the display-device modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/RKSysClock.h"
#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/RKDXFlipSurface.h"
#include "rklib2/RKGfxLib2/RKDXOffscreenSurface.h"
#include "rklib2/RKGfxLib2/RKDXOverlaySurface.h"
#include "rklib2/RKGfxLib2/RKDXPrimaryWindowedSurface.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDXSurface.h"
#include "rklib2/RKGfxLib2/RKDXSurfaceLostException.h"
#include "rklib2/RKGfxLib2/RKDXSurfaceRestoreFailedException.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKDirectDrawCaps.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxRectSet.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"

namespace {

RKSysLRESULT Proc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l) { return RKSysDefWindowProc(h, m, w, l); }

RKSysDDPixelFormat Format(int bits)
{
    RKSysDDPixelFormat f{};
    f.dwSize = 32;
    f.dwFlags = RKSYS_DDPF_RGB;
    f.dwRGBBitCount = 32;
    f.dwRBitMask = 0xFF0000, f.dwGBitMask = 0xFF00, f.dwBBitMask = 0xFF;
    if (bits == 16) {
        f.dwRGBBitCount = 16;
        f.dwRBitMask = 0xF800, f.dwGBitMask = 0x07E0, f.dwBBitMask = 0x001F;
    }
    return f;
}

RKSysDDPixelFormat Yuy2()
{
    RKSysDDPixelFormat f{};
    f.dwSize = 32;
    f.dwFlags = RKSYS_DDPF_FOURCC;
    f.dwFourCC = RKSYS_FOURCC_YUY2;
    return f;
}

class DXSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 1000);
        RKSysDDInject::Reset();
        RKSysWndClass wc;
        wc.className = "RKDXSurfaceTest";
        wc.proc = Proc;
        wc.background = 0x00FFFFFF;
        RKSysRegisterClass(wc);
    }
    void TearDown() override
    {
        if (gfx)
            gfx->Close();
        gfx.Release();
        if (window)
            RKSysDestroyWindow(window);
        RKSysDDInject::Reset();
        RKSysSetEnvironmentVariable("RK_SCREEN", nullptr);
        RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
        RKSysUseVirtualClock(false);
    }
    void Open(int32_t mode = 1, int32_t x = 100, int32_t y = 50, int32_t w = 160, int32_t h = 120)
    {
        window = RKSysCreateWindowEx(0, "RKDXSurfaceTest", "dx", RK_WS_POPUP | RK_WS_VISIBLE, x, y, w, h, 0, 0);
        ASSERT_NE(window, 0u);
        gfx.Attach(new RKGfxSession);
        ASSERT_TRUE(gfx->Init(window, mode, -1));
        gfx->OnWindowMoved();
    }
    RKInterfacePtr<RKDXSurface> Plain(int32_t placement, const RKRect& r, const RKSysDDPixelFormat& f = Format(32))
    {
        RKInterfacePtr<RKDXSurface> s;
        s.Attach(new RKDXSurface(nullptr, gfx.Get()));
        s->SetMemoryPlacement(placement);
        s->CreateWithPixelFormat(r, f);
        return s;
    }
    static uint32_t Pixel(IRKGfxSurfaceDibOwner* s, const RKRect& r, int32_t x, int32_t y)
    {
        RKDibLockScope lock(s, r, 1);
        return lock.GetBuffer() ? lock.GetBuffer()->GetPixel(x, y) : 0xDEADBEEF;
    }

    uint32_t window = 0;
    RKInterfacePtr<RKGfxSession> gfx;
};

TEST_F(DXSurfaceTest, PlacementSizeAndTheFirstClear)
{
    Open();
    struct {
        int32_t placement;
        uint32_t caps;
    } cases[] = {{0, RKSYS_DDSCAPS_SYSTEMMEMORY}, {1, RKSYS_DDSCAPS_VIDEOMEMORY}, {2, RKSYS_DDSCAPS_VIDEOMEMORY}};
    for (auto c : cases) {
        auto s = Plain(c.placement, RKRect(10, 20, 10, 30)); // width 0
        RKSysDDSurface* dd = s->GetDirectDrawSurface();
        ASSERT_NE(dd, nullptr);
        EXPECT_TRUE(dd->GetCaps() & c.caps) << c.placement;
        EXPECT_EQ(dd->GetWidth(), 1) << "a width of 0 makes one pixel";
        EXPECT_EQ(s->IsInVideoMemory(), c.placement != 0);
    }
    // A new surface is black; the same rectangle again keeps its contents.
    auto s = Plain(0, RKRect(0, 0, 8, 4));
    EXPECT_EQ(Pixel(s.Get(), s->GetRect(), 3, 3), 0u);
    s->FillRect(RKRect(0, 0, 8, 4), 0x00336699);
    RKSysDDSurface* before = s->GetDirectDrawSurface();
    s->CreateWithPixelFormat(RKRect(0, 0, 8, 4), Format(32));
    EXPECT_EQ(s->GetDirectDrawSurface(), before);
    EXPECT_EQ(Pixel(s.Get(), s->GetRect(), 3, 3), 0x00336699u);
    // A failed clipper leaves a working, cleared surface without one.
    RKSysDDInject::Refuse(RKSysDDInject::Refusal::Clipper, 1);
    int32_t key = 0x0000FF;
    auto unclipped = RKInterfacePtr<RKDXSurface>();
    unclipped.Attach(new RKDXSurface(nullptr, gfx.Get()));
    unclipped->SetColorKey(key);
    unclipped->CreateWithPixelFormat(RKRect(0, 0, 4, 4), Format(32));
    EXPECT_EQ(unclipped->GetClipper(), nullptr);
    RKSysDDColorKey got;
    EXPECT_EQ(unclipped->GetDirectDrawSurface()->GetColorKey(RKSYS_DDCKEY_SRCBLT, &got), RKSYS_DD_OK)
        << "the key is still applied";
    RKRect clip;
    unclipped->GetClipRect(clip);
    EXPECT_EQ(clip, RKRect(0, 0, 4, 4));
    // Refused by the device: the surface's own exception.
    RKSysDDInject::Refuse(RKSysDDInject::Refusal::SurfaceCreate, 1);
    EXPECT_THROW(Plain(0, RKRect(0, 0, 4, 4)), RKGfxSurfaceInitFailedException);
}

TEST_F(DXSurfaceTest, ColourKeysAndClipRectangles)
{
    Open();
    auto s = RKInterfacePtr<RKDXSurface>();
    s.Attach(new RKDXSurface(nullptr, gfx.Get()));
    int32_t key = 0x00070809;
    s->SetColorKey(key);
    EXPECT_EQ(key, 0x00070809) << "before creation the colour is kept as it is";
    s->CreateWithPixelFormat(RKRect(5, 5, 25, 25), Format(16));
    RKSysDDColorKey dd;
    ASSERT_EQ(s->GetDirectDrawSurface()->GetColorKey(RKSYS_DDCKEY_SRCBLT, &dd), RKSYS_DD_OK);
    RKGfxPixelFormat f;
    f.SetFromDDPixelFormat(Format(16));
    EXPECT_EQ(dd.low, f.ColourToPixel(0x00070809));
    EXPECT_EQ(s->GetColorKey(), int32_t(f.PixelToColour(dd.low))) << "the key as 5-6-5 holds it";
    EXPECT_NE(s->GetColorKey(), 0x00070809);
    int32_t none = -1;
    s->SetColorKey(none);
    EXPECT_FALSE(s->HasColorKey());
    EXPECT_EQ(s->GetDirectDrawSurface()->GetColorKey(RKSYS_DDCKEY_SRCBLT, &dd), RKSYS_DD_OK)
        << "forgetting the key leaves the device's until the next creation";

    s->SetClipRect(RKRect(10, 10, 20, 15));
    RKRect clip;
    s->GetClipRect(clip);
    EXPECT_EQ(clip, RKRect(5, 5, 15, 10)) << "in surface coordinates";
}

TEST_F(DXSurfaceTest, YuvFillsStayInsideTheRectangle)
{
    Open();
    auto s = Plain(0, RKRect(0, 0, 8, 2), Yuy2());
    struct {
        uint32_t colour;
        RKRect rect;
        uint8_t bytes[4];
        int32_t first, last; // the columns written
    } cases[] = {
        {0xFFFFFF, RKRect(0, 0, 8, 1), {235, 128, 235, 128}, 0, 7},
        {0x000000, RKRect(0, 1, 4, 2), {16, 128, 16, 128}, 0, 3},
        {0xFFFFFF, RKRect(1, 1, 5, 2), {235, 128, 235, 128}, 2, 3},  // odd start: one column later, the pair past 5 cut
        {0xFFFFFF, RKRect(5, 0, 20, 1), {235, 128, 235, 128}, 6, 7}, // past the surface: cut to it
    };
    for (const auto& c : cases) {
        RKSysDDSurface* dd = s->GetDirectDrawSurface();
        RKSysDDSurfaceDesc d;
        ASSERT_EQ(dd->Lock(nullptr, &d, 0, nullptr), RKSYS_DD_OK);
        std::memset(d.surface, 0x55, size_t(d.pitch) * 2);
        dd->Unlock(nullptr);
        s->ColorFillRect(c.rect, c.colour);
        dd = s->GetDirectDrawSurface(); // ends the fill's lock
        ASSERT_EQ(dd->Lock(nullptr, &d, RKSYS_DDLOCK_READONLY, nullptr), RKSYS_DD_OK);
        const uint8_t* row = static_cast<uint8_t*>(d.surface) + c.rect.top * d.pitch;
        for (int32_t x = 0; x < 8; ++x) {
            bool inside = x >= c.first && x <= c.last;
            uint8_t y = row[x * 2], chroma = row[x * 2 + 1];
            if (inside) {
                EXPECT_EQ(y, c.bytes[(x & 1) * 2]) << x;
                EXPECT_EQ(chroma, c.bytes[(x & 1) * 2 + 1]) << x;
            } else {
                EXPECT_EQ(y, 0x55) << "column " << x << " is outside";
            }
        }
        dd->Unlock(nullptr);
    }
}

TEST_F(DXSurfaceTest, ContextsAndLocksAreCounted)
{
    Open();
    auto s = Plain(0, RKRect(0, 0, 16, 16));
    RKGfxDC* a = s->GetDC(false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(s->GetDC(false), a);
    RKSysDDSurfaceDesc d;
    s->ReleaseDC();
    EXPECT_EQ(s->GetDirectDrawSurface()->Lock(nullptr, &d, 0, nullptr), RKSYS_DDERR_SURFACEBUSY)
        << "still lent after the first release";
    s->ReleaseDC();
    ASSERT_EQ(s->GetDirectDrawSurface()->Lock(nullptr, &d, 0, nullptr), RKSYS_DD_OK);
    s->GetDirectDrawSurface()->Unlock(nullptr);

    // System memory stays locked between uses, video memory does not.
    RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 0);
    EXPECT_EQ(s->LockDib(s->GetRect(), 0), b);
    s->UnlockDib();
    s->UnlockDib();
    EXPECT_TRUE(s->IsLocked());
    s->GetDC(false);
    EXPECT_FALSE(s->IsLocked()) << "a context ends the lazy lock";
    s->ReleaseDC();
    auto v = Plain(1, RKRect(0, 0, 16, 16));
    v->LockDib(v->GetRect(), 0);
    v->UnlockDib();
    EXPECT_FALSE(v->IsLocked());

    // The destructor ends a lazy lock: the device surface is free afterwards.
    RKSysDDRef<RKSysDDSurface> keep;
    {
        auto t = Plain(0, RKRect(0, 0, 4, 4));
        keep = RKSysDDRef<RKSysDDSurface>(t->GetDirectDrawSurface());
        t->LockDib(t->GetRect(), 0);
        t->UnlockDib();
        EXPECT_TRUE(t->IsLocked());
    }
    EXPECT_EQ(keep->Unlock(nullptr), RKSYS_DDERR_NOTLOCKED);
}

TEST_F(DXSurfaceTest, LossIsReportedByEveryCall)
{
    Open();
    auto s = Plain(1, RKRect(0, 0, 8, 8));
    RKInterfacePtr<RKDXSurface> empty;
    empty.Attach(new RKDXSurface(nullptr, gfx.Get()));
    try {
        empty->CheckLost();
        ADD_FAILURE();
    } catch (const RKDXSurfaceRestoreFailedException& e) {
        EXPECT_EQ(e.GetCode(), -1);
    }
    RKSysDDInject::LoseSurfaces(false);
    auto expectLost = [&](auto call) {
        try {
            call();
            ADD_FAILURE() << "not reported";
        } catch (const RKDXSurfaceLostException& e) {
            EXPECT_EQ(e.GetSurface().Get(), static_cast<IRKGfxSurface*>(s.Get()));
        }
    };
    expectLost([&] { s->CheckLost(); });
    expectLost([&] { s->GetDC(false); });
    expectLost([&] { s->LockDib(s->GetRect(), 0); });
    // A plain copy between two device surfaces checks both first.
    auto t = Plain(0, RKRect(0, 0, 8, 8));
    expectLost([&] {
        s->DrawAt(static_cast<IRKGfxDrawTarget*>(t.Get()), s->GetRect(), RKPoint(0, 0), RKGfxRegion(t->GetRect()),
                  255, 0);
    });
}

TEST_F(DXSurfaceTest, CopiesAndStretchesGoThroughTheDevice)
{
    Open();
    auto a = Plain(0, RKRect(0, 0, 8, 8));
    auto b = Plain(1, RKRect(100, 100, 132, 132));
    a->FillRect(RKRect(0, 0, 8, 8), 0x000000FF);
    a->FillRect(RKRect(2, 2, 4, 4), 0x0000FF00);
    // Copy with a clip region; the key colour is left out.
    int32_t key = 0x0000FF00;
    a->SetColorKey(key);
    b->ColorFillRect(b->GetRect(), 0x00FF0000);
    RKGfxRegion clip(RKRect(100, 100, 106, 108));
    a->DrawAt(static_cast<IRKGfxDrawTarget*>(b.Get()), a->GetRect(), RKPoint(100, 100), clip, 255, 0);
    EXPECT_EQ(Pixel(b.Get(), b->GetRect(), 100, 100), 0x000000FFu);
    EXPECT_EQ(Pixel(b.Get(), b->GetRect(), 102, 102), 0x00FF0000u) << "keyed out";
    EXPECT_EQ(Pixel(b.Get(), b->GetRect(), 107, 100), 0x00FF0000u) << "clipped";

    // A scale goes to the device's stretch.
    ASSERT_NE(gfx->GetCaps(), nullptr);
    EXPECT_TRUE(gfx->GetCaps()->GetStretchBltCaps(0, 1));
    int32_t none = -1;
    a->SetColorKey(none);
    RKGfxTransform t;
    t.Scale(4.0f, 4.0f, 1.0f);
    t.Offset(100.0f, 100.0f, 0.0f);
    RKGfxTransformChain chain;
    t.GetChain(chain);
    RKGfxDrawRequest request(RKGfxRegion(b->GetRect()), 255);
    a->Draw(static_cast<IRKGfxDrawTarget*>(b.Get()), a->GetRect(), chain, request, 0);
    EXPECT_EQ(Pixel(b.Get(), b->GetRect(), 109, 109), 0x0000FF00u);
    EXPECT_EQ(Pixel(b.Get(), b->GetRect(), 131, 131), 0x000000FFu);
}

// A stretch onto a target with an alpha plane makes the pixels it drew opaque
// (left transparent, the picture would vanish when the target is composed),
// except where the request keeps the target's alpha.
TEST_F(DXSurfaceTest, AStretchMakesWhatItDrewOpaqueInTheTargetsAlphaPlane)
{
    Open();
    auto a = Plain(0, RKRect(0, 0, 4, 4));
    a->FillRect(a->GetRect(), 0x000000FF);
    RKGfxTransform t;
    t.Scale(2.0f, 2.0f, 1.0f);
    t.Offset(102.0f, 104.0f, 0.0f);
    RKGfxTransformChain chain;
    t.GetChain(chain);
    struct Case {
        const char* name;
        RKRect kept; // the layer-1 region, empty for none
    } cases[] = {{"plain", RKRect()}, {"left half kept", RKRect(100, 100, 106, 132)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKInterfacePtr<RKDXSurface> b;
        b.Attach(new RKDXSurface(nullptr, gfx.Get()));
        b->SetMemoryPlacement(1);
        b->SetAlphaMode(1);
        b->CreateWithPixelFormat(RKRect(100, 100, 132, 132), Format(32));
        RKInterfacePtr<IRKAlphaSurface> plane;
        b->GetAlphaPlane(plane);
        ASSERT_TRUE(plane);
        plane->FillRect(b->GetRect(), 0);
        RKGfxDrawRequest request(RKGfxRegion(b->GetRect()), 255);
        if (!c.kept.IsEmpty())
            request.layer1Region = RKGfxRegion(c.kept);
        a->Draw(static_cast<IRKGfxDrawTarget*>(b.Get()), a->GetRect(), chain, request, 0);
        for (int32_t y = 100; y < 132; ++y)
            for (int32_t x = 100; x < 132; ++x) {
                const bool drawn = x >= 102 && x < 110 && y >= 104 && y < 112;
                EXPECT_EQ(Pixel(b.Get(), b->GetRect(), x, y), drawn ? 0x000000FFu : 0u) << x << "," << y;
                const bool opaque = drawn && !c.kept.Contains(x, y);
                EXPECT_EQ(plane->GetAlphaAt(RKPoint(x, y)), opaque ? 255 : 0) << x << "," << y;
            }
        plane.Release();
        b->Close(); // an alpha plane's surface is closed to be freed
    }
}

// A memory picture drawn onto a YUY2 display surface is converted on the way:
// BT.601 studio range, checked against the real coefficients (the integer
// forms stay within 3), and nothing outside the clip is written.
TEST_F(DXSurfaceTest, MemoryPictureOntoAYuvDisplaySurfaceConverts)
{
    Open();
    auto target = Plain(0, RKRect(0, 0, 16, 4), Yuy2());
    RKSysDDSurface* dd = target->GetDirectDrawSurface();
    RKSysDDSurfaceDesc d;
    ASSERT_EQ(dd->Lock(nullptr, &d, 0, nullptr), RKSYS_DD_OK);
    for (int y = 0; y < 4; ++y)
        std::memset(static_cast<uint8_t*>(d.surface) + y * d.pitch, 0x55, 32);
    dd->Unlock(nullptr);
    RKInterfacePtr<RKDIBSurface> src;
    src.Attach(new RKDIBSurface(nullptr, gfx.Get()));
    ASSERT_TRUE(src->CreateWithDepth(RKRect(0, 0, 8, 2), 32));
    const uint32_t colours[4] = {0x00FFFFFF, 0x00000000, 0x000000FF, 0x00FF8000}; // COLORREF pairs
    {
        RKDibLockScope lock(src.Get(), src->GetRect(), 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
                lock.GetBuffer()->SetPixel(x, y, colours[x / 2]);
    }
    const RKRect clip(2, 1, 10, 3);
    src->DrawAt(static_cast<IRKGfxDrawTarget*>(target.Get()), src->GetRect(), RKPoint(2, 1), RKGfxRegion(clip), 255, 0);
    dd = target->GetDirectDrawSurface();
    ASSERT_EQ(dd->Lock(nullptr, &d, RKSYS_DDLOCK_READONLY, nullptr), RKSYS_DD_OK);
    auto luma = [](int r, int g, int b) { return int(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255)); };
    auto blue = [](int r, int g, int b) { return int(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255)); };
    auto red = [](int r, int g, int b) { return int(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255)); };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t* px = static_cast<uint8_t*>(d.surface) + y * d.pitch + x * 2;
            if (!clip.Contains(x, y)) {
                EXPECT_EQ(px[0], 0x55) << x << "," << y;
                EXPECT_EQ(px[1], 0x55) << x << "," << y;
                continue;
            }
            uint32_t c = colours[(x - 2) / 2];
            int r = int(c & 0xFF), g = int(c >> 8 & 0xFF), b = int(c >> 16 & 0xFF);
            EXPECT_NEAR(px[0], luma(r, g, b), 3) << x << "," << y;
            EXPECT_NEAR(px[1], (x & 1) ? red(r, g, b) : blue(r, g, b), 3) << x << "," << y;
        }
    dd->Unlock(nullptr);
}

TEST(DirectDrawCaps, StretchNeedsBothWaysInBothDirections)
{
    RKDirectDrawCaps c;
    const uint32_t all = RKSYS_DDFXCAPS_BLTSHRINKX | RKSYS_DDFXCAPS_BLTSHRINKY | RKSYS_DDFXCAPS_BLTSTRETCHX |
                         RKSYS_DDFXCAPS_BLTSTRETCHY;
    c.caps.caps = RKSYS_DDCAPS_BLTSTRETCH;
    c.caps.fxCaps = all;
    c.caps.svbCaps = RKSYS_DDCAPS_BLTSTRETCH;
    c.caps.svbFXCaps = all & ~RKSYS_DDFXCAPS_BLTSHRINKY;
    c.caps.ssbFXCaps = all; // no stretch bit in the blit word
    c.caps.nlvbCaps = RKSYS_DDCAPS_BLTSTRETCH;
    c.caps.nlvbFXCaps = all;
    struct {
        int32_t s, d;
        bool stretch;
    } cases[] = {{1, 1, true}, {0, 1, false}, {0, 0, false}, {1, 0, false}, {2, 1, true}, {1, 2, false}, {2, 2, false}};
    for (auto k : cases)
        EXPECT_EQ(c.GetStretchBltCaps(k.s, k.d), k.stretch) << k.s << "," << k.d;
    EXPECT_EQ(c.GetBltCaps(3, 1), 0u);
    EXPECT_EQ(c.GetFXCaps(0, 1), all & ~RKSYS_DDFXCAPS_BLTSHRINKY);
}

TEST_F(DXSurfaceTest, PrimaryCoversTheDisplayAndLocksAtTheClient)
{
    Open(1);
    RKInterfacePtr<RKDXPrimaryWindowedSurface> p;
    p.Attach(new RKDXPrimaryWindowedSurface(nullptr, gfx.Get()));
    p->Create(RKRect(0, 0, 32768, 32768));
    EXPECT_EQ(p->GetRect(), RKRect(0, 0, 1024, 768));
    RKInterfacePtr<IRKGfxSurface> clone;
    p->Clone(clone);
    EXPECT_TRUE(clone.IsNull());
    EXPECT_EQ(p->GetClipper(), nullptr) << "the window's clipper is the device surface's";
    EXPECT_EQ(p->LockDib(p->GetRect(), 0), nullptr) << "only while overlap clipping is on";
    p->SetOrigin(RKPoint(100, 50));
    RKGfxDC* dc = p->GetDC(false);
    ASSERT_NE(dc, nullptr);
    p->ReleaseDC();

    // The display-device primary fills through the window at the client origin.
    p->ColorFillRect(RKRect(100, 50, 101, 51), 0x000000FF);
    uint32_t store = 0;
    RKSysWindowAccess::With(window, [&](RKSysWindow& w) { store = w.store[0] & 0xFFFFFF; });
    EXPECT_EQ(store, 0xFF0000u);

    // Without video memory for it, the primary lives in system memory.
    RKSysDDInject::Refuse(RKSysDDInject::Refusal::NoHardware, 1);
    RKInterfacePtr<RKDXPrimaryWindowedSurface> q;
    q.Attach(new RKDXPrimaryWindowedSurface(nullptr, gfx.Get()));
    q->Create(RKRect(0, 0, 1, 1));
    EXPECT_TRUE(q->GetDirectDrawSurface()->GetCaps() & RKSYS_DDSCAPS_SYSTEMMEMORY);
}

TEST_F(DXSurfaceTest, TheEmulationDevicesPrimaryCoversTheDesktop)
{
    RKSysSetEnvironmentVariable("RK_SCREEN", "1024x768,1280x768");
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
    Open(1, 900, 100, 300, 200); // across both displays
    EXPECT_EQ(gfx->GetDeviceCount(), 2);
    EXPECT_TRUE(gfx->IsOnEmulationDevice());
    RKInterfacePtr<RKDXPrimaryWindowedSurface> p;
    p.Attach(new RKDXPrimaryWindowedSurface(nullptr, gfx.Get()));
    p->Create(RKRect(0, 0, 32768, 32768));
    EXPECT_EQ(p->GetRect(), RKRect(0, 0, 2304, 768));
    EXPECT_TRUE(p->GetDirectDrawSurface()->GetCaps() & RKSYS_DDSCAPS_SYSTEMMEMORY)
        << "the emulation device has no video memory";
}

TEST_F(DXSurfaceTest, FlipChainsWidenEachFrameByWhatTheBufferMissed)
{
    Open(2);
    RKInterfacePtr<RKDXFlipSurface> f;
    f.Attach(new RKDXFlipSurface(nullptr, gfx.Get()));
    f->Create(RKRect(0, 0, 1280, 1024));
    EXPECT_EQ(f->GetRect(), RKRect(0, 0, 1024, 768));
    ASSERT_EQ(f->GetBufferCount(), 3);
    const RKRect A(0, 0, 10, 10), B(100, 0, 110, 10), C(200, 0, 210, 10), D(300, 0, 310, 10);
    auto frame = [&](const RKRect& r) {
        RKGfxRectSet set;
        set.AddRect(r);
        f->PrepareFrame(set);
        f->Flip();
        return set.ToRegion();
    };
    frame(A);
    frame(B);
    RKGfxRegion c = frame(C);
    RKGfxRegion cWant(C);
    cWant.UnionRect(B);
    cWant.UnionRect(A);
    EXPECT_TRUE(c == cWant) << "C gets C + B + A";
    RKGfxRegion d = frame(D);
    RKGfxRegion dWant(D);
    dWant.UnionRect(C);
    dWant.UnionRect(B);
    EXPECT_TRUE(d == dWant) << "D gets D + C + B";

    // A lost chain that restores redraws everything.
    RKSysDDInject::LoseSurfaces(false);
    RKGfxRectSet set;
    set.AddRect(A);
    f->PrepareFrame(set);
    EXPECT_EQ(set.GetBounds(), RKRect(-134217727, -134217727, 134217727, 134217727));

    // Refused twice over: system memory, then one back buffer; never three.
    RKSysDDInject::Refuse(RKSysDDInject::Refusal::NoHardware, 1);
    RKSysDDInject::Refuse(RKSysDDInject::Refusal::ChainBackBuffers, 1);
    RKInterfacePtr<RKDXFlipSurface> g;
    f->Close();
    g.Attach(new RKDXFlipSurface(nullptr, gfx.Get()));
    g->Create(RKRect(0, 0, 1280, 1024));
    EXPECT_EQ(g->GetBufferCount(), 2);
    EXPECT_TRUE(g->GetDirectDrawSurface()->GetCaps() & RKSYS_DDSCAPS_SYSTEMMEMORY);
    RKGfxRectSet one, two;
    one.AddRect(A);
    g->PrepareFrame(one);
    g->Flip();
    two.AddRect(B);
    g->PrepareFrame(two);
    RKGfxRegion twoWant(A);
    twoWant.UnionRect(B);
    EXPECT_TRUE(two.ToRegion() == twoWant) << "double buffering: this frame's and the last";
    g->Close();
}

TEST_F(DXSurfaceTest, OverlaysOnePerProcessClippedToTheScreen)
{
    Open(1, 0, 0, 640, 480);
    gfx->OnWindowMoved();
    RKInterfacePtr<RKDXOverlaySurface> o;
    o.Attach(new RKDXOverlaySurface(nullptr, gfx.Get()));
    o->SetOwnPrimary(1);
    EXPECT_EQ(o->GetFormatCount(), 7);
    EXPECT_THROW(o->CreateWithFormat(RKRect(0, 0, 320, 240), 7), RKGfxSurfaceInitFailedException);
    EXPECT_EQ(RKDXOverlaySurface::GetOverlayCount(), 0);
    o->CreateWithFormat(RKRect(0, 0, 320, 240), 1);
    EXPECT_EQ(RKDXOverlaySurface::GetOverlayCount(), 1);

    RKInterfacePtr<RKDXOverlaySurface> second;
    second.Attach(new RKDXOverlaySurface(nullptr, gfx.Get()));
    EXPECT_THROW(second->CreateWithFormat(RKRect(0, 0, 32, 32), 0), RKGfxSurfaceInitFailedException);

    // (-50, 0, 590, 480) on a 1024 x 768 screen: the source loses 25 columns.
    o->SetDestinationRect(RKRect(-50, 0, 590, 480));
    EXPECT_EQ(o->UpdateOverlay(), RKSYS_DD_OK);
    EXPECT_FALSE(o->GetOverlaySurface()->IsOverlayVisible()) << "not shown until asked";
    EXPECT_EQ(o->GetLastSource(), RKRect(25, 0, 320, 240));
    EXPECT_EQ(o->GetLastDestination(), RKRect(0, 0, 590, 480));
    o->Show();
    EXPECT_FALSE(o->GetOverlaySurface()->IsOverlayVisible());
    EXPECT_EQ(o->UpdateOverlay(), RKSYS_DD_OK);
    EXPECT_TRUE(o->GetOverlaySurface()->IsOverlayVisible());
    RKSysDDInject::Refuse(RKSysDDInject::Refusal::OutOfCaps, 1);
    EXPECT_EQ(o->UpdateOverlay(), RKSYS_DDERR_OUTOFCAPS) << "the device's answer is passed on";

    // Made by Create, an overlay does not take the count; destroyed unclosed,
    // a counted one gives it back.
    o->Close();
    EXPECT_EQ(RKDXOverlaySurface::GetOverlayCount(), 0);
    second->Create(RKRect(0, 0, 32, 32));
    EXPECT_EQ(RKDXOverlaySurface::GetOverlayCount(), 0);
    second->Close();
    {
        RKInterfacePtr<RKDXOverlaySurface> lost;
        lost.Attach(new RKDXOverlaySurface(nullptr, gfx.Get()));
        lost->CreateWithFormat(RKRect(0, 0, 16, 16), 4);
        EXPECT_EQ(RKDXOverlaySurface::GetOverlayCount(), 1);
    }
    EXPECT_EQ(RKDXOverlaySurface::GetOverlayCount(), 0);
    RKInterfacePtr<RKDXOverlaySurface> zero;
    zero.Attach(new RKDXOverlaySurface(nullptr, gfx.Get()));
    EXPECT_THROW(zero->CreateWithFormat(RKRect(0, 0, 0, 16), 1), RKGfxSurfaceInitFailedException);
    EXPECT_EQ(zero->UpdateOverlay(), RKSYS_E_FAIL);
}

TEST_F(DXSurfaceTest, OverlayKeyBecomesTheScreensPixel)
{
    RKSysSetEnvironmentVariable("RK_SCREEN", "1024x768x16");
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
    Open(1, 0, 0, 64, 64);
    RKInterfacePtr<RKDXOverlaySurface> o;
    o.Attach(new RKDXOverlaySurface(nullptr, gfx.Get()));
    o->SetOwnPrimary(1);
    o->CreateWithFormat(RKRect(0, 0, 16, 16), 1);
    EXPECT_EQ(o->UpdateOverlay(), RKSYS_DD_OK) << "own primary: the destination is the source rectangle";
    o->SetDestinationRect(RKRect(0, 0, -1, -1));
    EXPECT_EQ(o->UpdateOverlay(), RKSYS_E_FAIL) << "no destination set";
    o->SetDestinationRect(RKRect(0, 0, 32, 32));
    o->SetOverlayColorKey(0x080008);
    o->Show();
    ASSERT_EQ(o->UpdateOverlay(), RKSYS_DD_OK);
    // The screen shows the overlay exactly where its 5-6-5 pixel is the key's.
    RKGfxPixelFormat f;
    f.SetFromDDPixelFormat(Format(16));
    uint32_t keyPixel = f.ColourToPixel(0x080008);
    EXPECT_EQ(keyPixel, 0x0801u);
    auto* primary = static_cast<RKDXPrimaryWindowedSurface*>(static_cast<RKDXSurface*>(
        dynamic_cast<RKDXPrimaryWindowedSurface*>(o->GetOwnPrimarySurface())));
    ASSERT_NE(primary, nullptr);
    o->ColorFillRect(o->GetRect(), 0xFFFFFF); // the back buffer
    o->Flip();
    primary->ColorFillRect(RKRect(0, 0, 8, 32), 0x080008);
    uint32_t keyed = 0, plain = 0;
    RKSysWindowAccess::With(window, [&](RKSysWindow& w) {
        keyed = w.store[size_t(4) * size_t(w.storeWidth) + 4] & 0xFFFFFF;
        plain = w.store[size_t(4) * size_t(w.storeWidth) + 12] & 0xFFFFFF;
    });
    EXPECT_EQ(keyed, 0xFFFFFFu) << "BT.601 white";
    EXPECT_EQ(plain, 0u);
    o->Close();
}

} // namespace
