// The software display device, headless: devices per display, surfaces,
// blits, the primary over the window, flip chains, overlays and injected
// faults. Overlay colours are checked against SDL2's own YUY2/UYVY textures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "DisplayTestSupport.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysRegion.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace {

using Ref = RKSysDDRef<RKSysDDSurface>;

RKSysDDPixelFormat Rgb(int bits)
{
    RKSysDDPixelFormat f{};
    f.dwSize = 32;
    f.dwFlags = RKSYS_DDPF_RGB;
    f.dwRGBBitCount = static_cast<uint32_t>(bits == 15 ? 16 : bits);
    if (bits == 16) {
        f.dwRBitMask = 0xF800, f.dwGBitMask = 0x07E0, f.dwBBitMask = 0x001F;
    } else if (bits == 15) {
        f.dwRBitMask = 0x7C00, f.dwGBitMask = 0x03E0, f.dwBBitMask = 0x001F;
    } else {
        f.dwRBitMask = 0xFF0000, f.dwGBitMask = 0xFF00, f.dwBBitMask = 0xFF;
    }
    return f;
}

RKSysDDPixelFormat FourCC(uint32_t code)
{
    RKSysDDPixelFormat f{};
    f.dwSize = 32;
    f.dwFlags = RKSYS_DDPF_FOURCC;
    f.dwFourCC = code;
    return f;
}

RKSysDDSurfaceDesc Plain(uint32_t w, uint32_t h, const RKSysDDPixelFormat& f, uint32_t memory)
{
    RKSysDDSurfaceDesc d;
    d.flags = RKSYS_DDSD_CAPS | RKSYS_DDSD_WIDTH | RKSYS_DDSD_HEIGHT | RKSYS_DDSD_PIXELFORMAT;
    d.width = w;
    d.height = h;
    d.pixelFormat = f;
    d.caps = RKSYS_DDSCAPS_OFFSCREENPLAIN | memory;
    return d;
}

struct DirectDrawTest : DisplayFixture {
    void SetUp() override
    {
        DisplayFixture::SetUp();
        RKSysDDInject::Reset();
        ASSERT_EQ(RKSysDirectDrawCreate(nullptr, dd.Out(), nullptr), RKSYS_DD_OK);
    }
    void TearDown() override
    {
        dd.Reset();
        RKSysDDInject::Reset();
        RKSysSetEnvironmentVariable("RK_SCREEN", nullptr);
        RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
        DisplayFixture::TearDown();
    }
    // The description of the primary surface: its capability alone.
    static RKSysDDSurfaceDesc PrimaryDesc()
    {
        RKSysDDSurfaceDesc d;
        d.flags = RKSYS_DDSD_CAPS;
        d.caps = RKSYS_DDSCAPS_PRIMARYSURFACE;
        return d;
    }
    Ref Make(const RKSysDDSurfaceDesc& d, RKSysHRESULT expect = RKSYS_DD_OK)
    {
        Ref s;
        EXPECT_EQ(dd->CreateSurface(&d, s.Out(), nullptr), expect);
        return s;
    }
    static void Put32(RKSysDDSurface* s, int x, int y, uint32_t v)
    {
        RKSysDDSurfaceDesc d;
        ASSERT_EQ(s->Lock(nullptr, &d, RKSYS_DDLOCK_WAIT, nullptr), RKSYS_DD_OK);
        std::memcpy(static_cast<uint8_t*>(d.surface) + y * d.pitch + x * 4, &v, 4);
        s->Unlock(d.surface);
    }
    static uint32_t Get32(RKSysDDSurface* s, int x, int y)
    {
        RKSysDDSurfaceDesc d;
        uint32_t v = 0xDEADBEEF;
        if (s->Lock(nullptr, &d, RKSYS_DDLOCK_READONLY, nullptr) != RKSYS_DD_OK)
            return v;
        std::memcpy(&v, static_cast<uint8_t*>(d.surface) + y * d.pitch + x * 4, 4);
        s->Unlock(d.surface);
        return v;
    }
    uint32_t StorePixel(RKSysHWND w, int x, int y)
    {
        uint32_t p = 0;
        RKSysWindowAccess::With(w, [&](RKSysWindow& win) {
            p = win.store[size_t(y) * size_t(win.storeWidth) + size_t(x)] & 0xFFFFFFu;
        });
        return p;
    }
    RKSysHWND Window(int x, int y, int w, int h)
    {
        return RKSysCreateWindowEx(0, "RKTest", "dd", RK_WS_POPUP | RK_WS_VISIBLE, x, y, w, h, 0, 0);
    }
    static void TwoDisplays()
    {
        RKSysSetEnvironmentVariable("RK_SCREEN", "1024x768,1280x1024");
        RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
    }

    RKSysDDRef<RKSysDirectDraw> dd;
};

bool Collect(const RKSysDDGuid* guid, const char*, const char*, void* context, RKSysMonitorHandle monitor)
{
    auto* list = static_cast<std::vector<std::pair<bool, RKSysMonitorHandle>>*>(context);
    list->emplace_back(guid != nullptr, monitor);
    if (guid) {
        RKSysDDRef<RKSysDirectDraw> device;
        EXPECT_EQ(RKSysDirectDrawCreate(guid, device.Out(), nullptr), RKSYS_DD_OK);
        EXPECT_EQ(device->GetMonitorIndex(), static_cast<int32_t>(list->size()) - 2);
    }
    return true;
}

TEST_F(DirectDrawTest, TheLibraryAndOneDevicePerDisplay)
{
    void* library = RKSysLoadLibrary("ddraw.dll");
    ASSERT_NE(library, nullptr);
    auto create = reinterpret_cast<RKSysDirectDrawCreateProc>(RKSysGetProcAddress(library, "DirectDrawCreate"));
    auto enumerate =
        reinterpret_cast<RKSysDirectDrawEnumerateExProc>(RKSysGetProcAddress(library, "DirectDrawEnumerateExA"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(enumerate, nullptr);

    std::vector<std::pair<bool, RKSysMonitorHandle>> seen;
    enumerate(&Collect, &seen, RKSYS_DDENUM_ATTACHEDSECONDARYDEVICES);
    ASSERT_EQ(seen.size(), 1u) << "one display: the null entry alone";
    EXPECT_FALSE(seen[0].first);

    TwoDisplays();
    seen.clear();
    enumerate(&Collect, &seen, RKSYS_DDENUM_ATTACHEDSECONDARYDEVICES);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].second, RKSysMonitorFromPoint(0, 0));
    EXPECT_EQ(seen[2].second, RKSysMonitorFromPoint(1100, 0));
    seen.clear();
    enumerate(&Collect, &seen, 0);
    EXPECT_EQ(seen.size(), 1u) << "secondary devices only when asked";

    RKSysDDGuid unknown{};
    RKSysDDRef<RKSysDirectDraw> device;
    EXPECT_EQ(create(&unknown, device.Out(), nullptr), RKSYS_DDERR_INVALIDDIRECTDRAWGUID);
    ASSERT_EQ(create(RKSysDDCreateEmulationOnly(), device.Out(), nullptr), RKSYS_DD_OK);
    EXPECT_TRUE(device->IsEmulationOnly());
    EXPECT_EQ(device->GetArea(), (RKSysRect{0, 0, 2304, 1024})) << "the emulation device spans the desktop";

    RKSysDDInject::Refuse(RKSysDDInject::Refusal::DeviceCreate, 1);
    EXPECT_EQ(create(nullptr, device.Out(), nullptr), RKSYS_E_FAIL);
    EXPECT_EQ(create(nullptr, device.Out(), nullptr), RKSYS_DD_OK) << "a refusal counts down";
}

TEST_F(DirectDrawTest, CapabilitiesDescribeTheSoftwareDevice)
{
    RKSysDDCaps driver, emulation;
    ASSERT_EQ(dd->GetCaps(&driver, &emulation), RKSYS_DD_OK);
    const uint32_t blits = RKSYS_DDCAPS_BLT | RKSYS_DDCAPS_BLTSTRETCH | RKSYS_DDCAPS_COLORKEY | RKSYS_DDCAPS_BLTCOLORFILL;
    const uint32_t stretch = RKSYS_DDFXCAPS_BLTSHRINKX | RKSYS_DDFXCAPS_BLTSHRINKY | RKSYS_DDFXCAPS_BLTSTRETCHX |
                             RKSYS_DDFXCAPS_BLTSTRETCHY;
    for (auto [c, k, fx] : {std::tuple{driver.caps, driver.cKeyCaps, driver.fxCaps},
                            std::tuple{driver.svbCaps, driver.svbCKeyCaps, driver.svbFXCaps},
                            std::tuple{driver.vsbCaps, driver.vsbCKeyCaps, driver.vsbFXCaps},
                            std::tuple{driver.ssbCaps, driver.ssbCKeyCaps, driver.ssbFXCaps}}) {
        EXPECT_EQ(c & blits, blits);
        EXPECT_TRUE(k & RKSYS_DDCKEYCAPS_SRCBLT);
        EXPECT_EQ(fx & stretch, stretch);
    }
    EXPECT_TRUE(driver.caps & RKSYS_DDCAPS_OVERLAY);
    EXPECT_TRUE(driver.caps & RKSYS_DDCAPS_OVERLAYSTRETCH);
    EXPECT_TRUE(driver.cKeyCaps & RKSYS_DDCKEYCAPS_DESTOVERLAY);
    EXPECT_EQ(driver.maxVisibleOverlays, 1u);
    EXPECT_EQ(driver.currVisibleOverlays, 0u);

    RKSysDDInject::SetVideoMemoryBudget(1 << 20);
    RKSysDDRef<RKSysDirectDraw> emu;
    ASSERT_EQ(RKSysDirectDrawCreate(RKSysDDCreateEmulationOnly(), emu.Out(), nullptr), RKSYS_DD_OK);
    RKSysDDCaps e;
    emu->GetCaps(&e, nullptr);
    EXPECT_FALSE(e.caps & RKSYS_DDCAPS_OVERLAY);
    EXPECT_EQ(e.vidMemTotal, 0u);
    dd->GetCaps(&driver, nullptr);
    EXPECT_EQ(driver.vidMemTotal, 1u << 20);
    Ref s = Make(Plain(256, 256, Rgb(32), RKSYS_DDSCAPS_VIDEOMEMORY));
    dd->GetCaps(&driver, nullptr);
    EXPECT_EQ(driver.vidMemFree, (1u << 20) - 256 * 256 * 4) << "video memory is a pool of its own";
}

TEST_F(DirectDrawTest, SurfacesAreCheckedBeforeTheyAreMade)
{
    RKSysDDInject::SetVideoMemoryBudget(1 << 20);
    RKSysDDRef<RKSysDirectDraw> emu;
    RKSysDirectDrawCreate(RKSysDDCreateEmulationOnly(), emu.Out(), nullptr);
    RKSysDDPixelFormat bad = Rgb(32);
    bad.dwGBitMask = 0xFF0F00; // overlaps red
    struct Case {
        RKSysDirectDraw* device;
        RKSysDDSurfaceDesc desc;
        RKSysHRESULT expect;
        uint32_t memory; // the memory it lands in
    } cases[] = {
        {dd.Get(), Plain(0, 10, Rgb(32), 0), RKSYS_E_INVALIDARG, 0},
        {dd.Get(), Plain(10, 20000, Rgb(32), 0), RKSYS_E_INVALIDARG, 0},
        {dd.Get(), Plain(10, 10, bad, 0), RKSYS_DDERR_INVALIDPIXELFORMAT, 0},
        {dd.Get(), Plain(10, 10, FourCC(RKSysMakeFourCC('I', '4', '2', '0')), 0), RKSYS_DDERR_INVALIDPIXELFORMAT, 0},
        {dd.Get(), Plain(10, 10, FourCC(RKSYS_FOURCC_YUY2), RKSYS_DDSCAPS_SYSTEMMEMORY), RKSYS_DD_OK,
         RKSYS_DDSCAPS_SYSTEMMEMORY},
        {dd.Get(), Plain(600, 600, Rgb(32), RKSYS_DDSCAPS_VIDEOMEMORY), RKSYS_DDERR_OUTOFVIDEOMEMORY, 0},
        {dd.Get(), Plain(600, 600, Rgb(32), 0), RKSYS_DD_OK, RKSYS_DDSCAPS_SYSTEMMEMORY},
        {dd.Get(), Plain(100, 100, Rgb(16), 0), RKSYS_DD_OK, RKSYS_DDSCAPS_VIDEOMEMORY},
        {dd.Get(), Plain(10, 10, Rgb(32), RKSYS_DDSCAPS_VIDEOMEMORY | RKSYS_DDSCAPS_SYSTEMMEMORY),
         RKSYS_DDERR_INVALIDCAPS, 0},
        {emu.Get(), Plain(10, 10, Rgb(32), RKSYS_DDSCAPS_VIDEOMEMORY), RKSYS_DDERR_NODIRECTDRAWHW, 0},
    };
    for (const Case& c : cases) {
        Ref s;
        EXPECT_EQ(c.device->CreateSurface(&c.desc, s.Out(), nullptr), c.expect) << c.desc.width << "x" << c.desc.height;
        EXPECT_EQ(bool(s), c.expect == RKSYS_DD_OK);
        if (s)
            EXPECT_TRUE(s->GetCaps() & c.memory);
    }
    for (auto [what, expect] : {std::pair{RKSysDDInject::Refusal::VideoMemory, RKSYS_DDERR_OUTOFVIDEOMEMORY},
                                std::pair{RKSysDDInject::Refusal::NoHardware, RKSYS_DDERR_NODIRECTDRAWHW}}) {
        RKSysDDInject::Refuse(what, 1);
        Make(Plain(8, 8, Rgb(32), RKSYS_DDSCAPS_VIDEOMEMORY), expect);
        Make(Plain(8, 8, Rgb(32), RKSYS_DDSCAPS_VIDEOMEMORY));
    }
}

TEST_F(DirectDrawTest, RowsAlignedForAConverterWithRoomAfterTheLast)
{
    Ref s = Make(Plain(506, 3, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY));
    ASSERT_TRUE(s);
    RKSysDDSurfaceDesc d;
    s->GetSurfaceDesc(&d);
    EXPECT_EQ(d.pitch, 2024);
    EXPECT_EQ(s->GetTailBytes(), RKSysDDSurface::kTailBytes);
    Put32(s.Get(), 505, 2, 0x123456);
    for (int32_t bad : {0, 3, 12, 8192})
        EXPECT_FALSE(s->SetRowAlignment(bad)) << bad;
    ASSERT_EQ(s->Lock(nullptr, &d, RKSYS_DDLOCK_WAIT, nullptr), RKSYS_DD_OK);
    EXPECT_FALSE(s->SetRowAlignment(64)) << "while locked";
    s->Unlock(d.surface);
    ASSERT_TRUE(s->SetRowAlignment(64));
    s->GetSurfaceDesc(&d);
    EXPECT_EQ(d.pitch, 2048);
    EXPECT_EQ(Get32(s.Get(), 505, 2), 0u) << "the pixels start again as zeros";
    // Copies and fills follow the new step between rows.
    Ref t = Make(Plain(506, 3, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY));
    Put32(t.Get(), 505, 2, 0xABCDEF);
    Put32(t.Get(), 0, 1, 0x010203);
    RKSysRect whole{0, 0, 506, 3};
    ASSERT_EQ(s->Blt(&whole, t.Get(), &whole, RKSYS_DDBLT_WAIT, nullptr), RKSYS_DD_OK);
    EXPECT_EQ(Get32(s.Get(), 505, 2), 0xABCDEFu);
    EXPECT_EQ(Get32(s.Get(), 0, 1), 0x010203u);
    EXPECT_EQ(Get32(s.Get(), 505, 0), 0u);
    EXPECT_EQ(s->GetTailBytes(), RKSysDDSurface::kTailBytes);
    // The screen's own primary has no memory of its own to move.
    RKSysHWND w = Window(0, 0, 200, 100);
    ASSERT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
    RKSysDDSurfaceDesc pd = PrimaryDesc();
    Ref primary = Make(pd);
    ASSERT_TRUE(primary);
    EXPECT_FALSE(primary->SetRowAlignment(64));
    EXPECT_EQ(primary->GetTailBytes(), 0u);
}

TEST_F(DirectDrawTest, BlitsFillCopyKeyAndStretch)
{
    Ref a = Make(Plain(8, 8, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY));
    Ref b = Make(Plain(16, 16, Rgb(32), RKSYS_DDSCAPS_VIDEOMEMORY));
    RKSysDDBltFx fx;
    fx.fillColor = 0x00112233;
    RKSysRect all8{0, 0, 8, 8};
    ASSERT_EQ(a->Blt(&all8, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK);
    Put32(a.Get(), 3, 3, 0x00FF00FF); // the key colour
    Put32(a.Get(), 4, 4, 0x00ABCDEF);
    fx.fillColor = 0x00777777;
    ASSERT_EQ(b->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK);

    // Source key: the key colour leaves the destination as it was.
    RKSysDDColorKey key{0x00FF00FF, 0x00FF00FF};
    EXPECT_EQ(b->Blt(&all8, a.Get(), &all8, RKSYS_DDBLT_KEYSRC, nullptr), RKSYS_DDERR_NOCOLORKEY);
    a->SetColorKey(RKSYS_DDCKEY_SRCBLT, &key);
    ASSERT_EQ(b->Blt(&all8, a.Get(), &all8, RKSYS_DDBLT_KEYSRC | RKSYS_DDBLT_ASYNC, nullptr), RKSYS_DD_OK);
    EXPECT_EQ(Get32(b.Get(), 3, 3), 0x00777777u);
    EXPECT_EQ(Get32(b.Get(), 4, 4), 0x00ABCDEFu);
    EXPECT_EQ(Get32(b.Get(), 0, 0), 0x00112233u);

    // Stretch by two: every source pixel becomes a 2x2 block.
    RKSysRect all16{0, 0, 16, 16};
    ASSERT_EQ(b->Blt(&all16, a.Get(), &all8, RKSYS_DDBLT_WAIT, nullptr), RKSYS_DD_OK);
    for (int y = 8; y < 10; ++y)
        for (int x = 8; x < 10; ++x)
            EXPECT_EQ(Get32(b.Get(), x, y), 0x00ABCDEFu);
    EXPECT_EQ(Get32(b.Get(), 7, 7), 0x00FF00FFu);

    // Rectangles outside either surface; no clipper to cut them.
    RKSysRect outside{10, 10, 20, 20};
    EXPECT_EQ(b->Blt(&outside, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DDERR_INVALIDRECT);
    EXPECT_EQ(b->Blt(&all8, a.Get(), &outside, 0, nullptr), RKSYS_DDERR_INVALIDRECT);

    // A clip list of one rectangle bounds a blit; the list reads back.
    RKSysDDRef<RKSysDDClipper> clipper;
    ASSERT_EQ(dd->CreateClipper(0, clipper.Out(), nullptr), RKSYS_DD_OK);
    struct {
        RKSysRgnDataHeader rdh;
        RKSysRect r;
    } list{{32, 1, 1, 16, {2, 2, 5, 5}}, {2, 2, 5, 5}};
    ASSERT_EQ(clipper->SetClipList(reinterpret_cast<RKSysRgnData*>(&list), 0), RKSYS_DD_OK);
    b->SetClipper(clipper.Get());
    fx.fillColor = 0x00010203;
    ASSERT_EQ(b->Blt(&outside, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK) << "clipped, not refused";
    ASSERT_EQ(b->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK);
    EXPECT_EQ(Get32(b.Get(), 2, 2), 0x00010203u);
    EXPECT_EQ(Get32(b.Get(), 8, 8), 0x00ABCDEFu) << "outside the list";
    alignas(8) uint8_t buffer[64];
    uint32_t size = 40;
    EXPECT_EQ(clipper->GetClipList(nullptr, reinterpret_cast<RKSysRgnData*>(buffer), &size),
              RKSYS_DDERR_REGIONTOOSMALL);
    EXPECT_EQ(size, 48u);
    ASSERT_EQ(clipper->GetClipList(nullptr, reinterpret_cast<RKSysRgnData*>(buffer), &size), RKSYS_DD_OK);
    EXPECT_EQ(reinterpret_cast<RKSysRgnData*>(buffer)->rdh.rcBound, (RKSysRect{2, 2, 5, 5}));

    // One busy answer, then done at once.
    RKSysDDInject::Refuse(RKSysDDInject::Refusal::WasStillDrawing, 1);
    EXPECT_EQ(b->GetBltStatus(RKSYS_DDGBS_ISBLTDONE), RKSYS_DDERR_WASSTILLDRAWING);
    EXPECT_EQ(b->GetBltStatus(RKSYS_DDGBS_ISBLTDONE), RKSYS_DD_OK);
}

// Plain same-format copies, row by row or as one block, against the
// pixel-by-pixel path (a key no pixel matches sends a blit there) and a
// copy worked out here from the pixels before; overlaps within one surface
// read every source pixel as it was.
TEST_F(DirectDrawTest, PlainCopiesMatchThePixelPath)
{
    std::mt19937 rng(20261220);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    struct Shape {
        int bits;
        int32_t w, h, alignment;
    };
    const Shape shapes[] = {{32, 16, 12, 4}, {32, 13, 9, 64}, {24, 16, 10, 4}, {24, 5, 7, 4}, {16, 6, 11, 4},
                            {16, 21, 5, 32}, {15, 9, 9, 4}};
    auto randomise = [&](RKSysDDSurface* s) {
        RKSysDDSurfaceDesc d;
        ASSERT_EQ(s->Lock(nullptr, &d, RKSYS_DDLOCK_WAIT, nullptr), RKSYS_DD_OK);
        auto* p = static_cast<uint8_t*>(d.surface);
        for (size_t i = 0; i < size_t(d.pitch) * d.height; ++i)
            p[i] = static_cast<uint8_t>(rng());
        s->Unlock(d.surface);
    };
    // The pixel bytes of every row, padding left out.
    auto rows = [](RKSysDDSurface* s, int bytes) {
        RKSysDDSurfaceDesc d;
        std::vector<uint8_t> out;
        if (s->Lock(nullptr, &d, RKSYS_DDLOCK_READONLY, nullptr) != RKSYS_DD_OK)
            return out;
        for (uint32_t y = 0; y < d.height; ++y) {
            const uint8_t* r = static_cast<uint8_t*>(d.surface) + size_t(y) * d.pitch;
            out.insert(out.end(), r, r + size_t(d.width) * bytes);
        }
        s->Unlock(d.surface);
        return out;
    };
    auto rect = [&](int32_t w, int32_t h, int32_t rw, int32_t rh) {
        int32_t x = pick(0, w - rw), y = pick(0, h - rh);
        return RKSysRect{x, y, x + rw, y + rh};
    };
    // A colour key that no raw value lies within.
    const RKSysDDColorKey none{1, 0};
    for (const Shape& sh : shapes) {
        const int bytes = sh.bits == 15 ? 2 : sh.bits / 8;
        auto make = [&](int32_t w, int32_t h) {
            Ref s = Make(Plain(uint32_t(w), uint32_t(h), Rgb(sh.bits), RKSYS_DDSCAPS_SYSTEMMEMORY));
            EXPECT_TRUE(s && s->SetRowAlignment(sh.alignment));
            return s;
        };
        for (int round = 0; round < 24; ++round) {
            const bool within = round % 3 == 2;
            const int32_t sw = within ? sh.w : sh.w + pick(-2, 3), shh = within ? sh.h : sh.h + pick(-2, 2);
            Ref dst = make(sh.w, sh.h), src = within ? dst : make(sw, shh);
            Ref dst2 = make(sh.w, sh.h), src2 = within ? dst2 : make(sw, shh);
            ASSERT_TRUE(dst && src && dst2 && src2);
            randomise(dst.Get());
            if (!within)
                randomise(src.Get());
            // Full rows now and then: one block when both pitches allow it.
            const int32_t rw = round % 4 == 0 ? std::min(sw, sh.w) : pick(1, std::min(sw, sh.w));
            const int32_t rh = pick(1, std::min(shh, sh.h));
            const RKSysRect s = rect(sw, shh, rw, rh), d = rect(sh.w, sh.h, rw, rh);
            // The twins start as copies; their blit takes the keyed path.
            const std::vector<uint8_t> before = rows(dst.Get(), bytes), from = rows(src.Get(), bytes);
            RKSysRect dw{0, 0, sh.w, sh.h}, sw2{0, 0, sw, shh};
            ASSERT_EQ(dst2->Blt(&dw, dst.Get(), &dw, 0, nullptr), RKSYS_DD_OK);
            if (!within)
                ASSERT_EQ(src2->Blt(&sw2, src.Get(), &sw2, 0, nullptr), RKSYS_DD_OK);
            ASSERT_EQ(rows(dst2.Get(), bytes), before);
            src2->SetColorKey(RKSYS_DDCKEY_SRCBLT, &none);

            RKSysRect dd1 = d, ss1 = s, dd2 = d, ss2 = s;
            ASSERT_EQ(dst->Blt(&dd1, src.Get(), &ss1, RKSYS_DDBLT_WAIT, nullptr), RKSYS_DD_OK);
            ASSERT_EQ(dst2->Blt(&dd2, src2.Get(), &ss2, RKSYS_DDBLT_KEYSRC, nullptr), RKSYS_DD_OK);
            std::vector<uint8_t> expect = before;
            const size_t dRow = size_t(sh.w) * bytes, sRow = size_t(sw) * bytes;
            for (int32_t y = 0; y < rh; ++y)
                std::memcpy(&expect[size_t(d.top + y) * dRow + size_t(d.left) * bytes],
                            &from[size_t(s.top + y) * sRow + size_t(s.left) * bytes], size_t(rw) * bytes);
            const std::vector<uint8_t> got = rows(dst.Get(), bytes);
            EXPECT_EQ(got, expect) << sh.bits << " bits " << sh.w << "x" << sh.h << " round " << round;
            EXPECT_EQ(got, rows(dst2.Get(), bytes)) << sh.bits << " bits round " << round;
        }
    }
}

// A fill of zeros onto memory as it was given may be left out; after any
// way of writing the surface it is done whole.
TEST_F(DirectDrawTest, ZeroFillsAfterEveryWayOfWriting)
{
    const RKSysDDSurfaceDesc desc = Plain(300, 260, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY);
    Ref other = Make(desc);
    RKSysDDBltFx colour;
    colour.fillColor = 0x00405060;
    ASSERT_EQ(other->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &colour), RKSYS_DD_OK);
    using Writer = std::function<void(RKSysDDSurface*)>;
    const std::pair<const char*, Writer> writers[] = {
        {"nothing", [](RKSysDDSurface*) {}},
        {"lock", [](RKSysDDSurface* s) { Put32(s, 299, 259, 0x00ABCDEF); }},
        {"context",
         [](RKSysDDSurface* s) {
             RKSysDC* dc = nullptr;
             ASSERT_EQ(s->GetDC(&dc), RKSYS_DD_OK);
             dc->SetPixel(7, 9, 0x00FF00FF);
             s->ReleaseDC(dc);
         }},
        {"copy", [&](RKSysDDSurface* s) { ASSERT_EQ(s->Blt(nullptr, other.Get(), nullptr, 0, nullptr), RKSYS_DD_OK); }},
        {"colour fill",
         [&](RKSysDDSurface* s) {
             ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &colour), RKSYS_DD_OK);
         }},
        {"new row step",
         [](RKSysDDSurface* s) {
             ASSERT_TRUE(s->SetRowAlignment(64));
             Put32(s, 0, 0, 0x00010101);
         }},
        {"lost and restored",
         [&](RKSysDDSurface* s) {
             Put32(s, 1, 1, 0x00020202);
             RKSysDDInject::LoseSurfaces(true);
             ASSERT_EQ(s->Restore(), RKSYS_DD_OK);
             Put32(s, 2, 2, 0x00030303);
         }},
    };
    RKSysDDBltFx zero;
    zero.fillColor = 0;
    for (const auto& [name, write] : writers) {
        Ref s = Make(desc);
        ASSERT_TRUE(s);
        write(s.Get());
        ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &zero), RKSYS_DD_OK) << name;
        RKSysDDSurfaceDesc d;
        ASSERT_EQ(s->Lock(nullptr, &d, RKSYS_DDLOCK_READONLY, nullptr), RKSYS_DD_OK) << name;
        const auto* p = static_cast<const uint8_t*>(d.surface);
        bool zeros = true;
        for (uint32_t y = 0; y < d.height; ++y)
            zeros = zeros && std::all_of(p + size_t(y) * d.pitch, p + size_t(y) * d.pitch + d.width * 4,
                                         [](uint8_t v) { return v == 0; });
        s->Unlock(d.surface);
        EXPECT_TRUE(zeros) << name;
    }
}

TEST_F(DirectDrawTest, ConversionsBetweenFormats)
{
    // 5-6-5 to 32 bits through a blit, and back: channels widen by repetition.
    Ref s16 = Make(Plain(4, 1, Rgb(16), 0));
    Ref s32 = Make(Plain(4, 1, Rgb(32), 0));
    RKSysDDSurfaceDesc d;
    ASSERT_EQ(s16->Lock(nullptr, &d, 0, nullptr), RKSYS_DD_OK);
    uint16_t px[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::memcpy(d.surface, px, sizeof px);
    s16->Unlock(nullptr);
    ASSERT_EQ(s32->Blt(nullptr, s16.Get(), nullptr, 0, nullptr), RKSYS_DD_OK);
    EXPECT_EQ(Get32(s32.Get(), 0, 0), 0xFF0000u);
    EXPECT_EQ(Get32(s32.Get(), 1, 0), 0x00FF00u);
    EXPECT_EQ(Get32(s32.Get(), 2, 0), 0x0000FFu);
    EXPECT_EQ(Get32(s32.Get(), 3, 0), 0xFFFFFFu);
    // A device context draws into 16-bit memory.
    RKSysDC* dc = nullptr;
    ASSERT_EQ(s16->GetDC(&dc), RKSYS_DD_OK);
    EXPECT_EQ(s16->Lock(nullptr, &d, 0, nullptr), RKSYS_DDERR_SURFACEBUSY);
    dc->SetPixel(1, 0, 0x0000FF); // red
    ASSERT_EQ(s16->ReleaseDC(dc), RKSYS_DD_OK);
    ASSERT_EQ(s16->Lock(nullptr, &d, RKSYS_DDLOCK_READONLY, nullptr), RKSYS_DD_OK);
    uint16_t got;
    std::memcpy(&got, static_cast<uint8_t*>(d.surface) + 2, 2);
    s16->Unlock(nullptr);
    EXPECT_EQ(got, 0xF800);
    Ref yuv = Make(Plain(4, 1, FourCC(RKSYS_FOURCC_YUY2), 0));
    EXPECT_EQ(yuv->GetDC(&dc), RKSYS_DDERR_UNSUPPORTED) << "no context over YUV memory";
}

TEST_F(DirectDrawTest, LossReachesEveryCallUntilRestored)
{
    Ref v = Make(Plain(4, 4, Rgb(32), RKSYS_DDSCAPS_VIDEOMEMORY));
    Ref s = Make(Plain(4, 4, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY));
    Put32(v.Get(), 0, 0, 0x123456);
    RKSysDDInject::LoseSurfaces(false);
    EXPECT_EQ(s->IsLost(), RKSYS_DD_OK) << "system memory stays";
    EXPECT_EQ(v->IsLost(), RKSYS_DDERR_SURFACELOST);
    RKSysDDSurfaceDesc d;
    RKSysDC* dc = nullptr;
    EXPECT_EQ(v->Lock(nullptr, &d, 0, nullptr), RKSYS_DDERR_SURFACELOST);
    EXPECT_EQ(v->GetDC(&dc), RKSYS_DDERR_SURFACELOST);
    EXPECT_EQ(v->Blt(nullptr, s.Get(), nullptr, 0, nullptr), RKSYS_DDERR_SURFACELOST);
    EXPECT_EQ(s->Blt(nullptr, v.Get(), nullptr, 0, nullptr), RKSYS_DDERR_SURFACELOST);
    RKSysDDInject::Refuse(RKSysDDInject::Refusal::Restore, 1);
    EXPECT_EQ(v->Restore(), RKSYS_DDERR_WRONGMODE);
    ASSERT_EQ(v->Restore(), RKSYS_DD_OK);
    EXPECT_EQ(Get32(v.Get(), 0, 0), 0u) << "restored memory holds nothing";

    // A display-mode change loses the display's memory; the primary made for
    // the old mode cannot come back.
    RKSysHWND w = Window(0, 0, 200, 100);
    ASSERT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
    RKSysDDSurfaceDesc pd = PrimaryDesc();
    Ref primary = Make(pd);
    setenv("RK_DISPLAY_MODES", "1024x768x32@60,800x600x16@60", 1);
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), RKSYS_DDERR_UNSUPPORTED) << "not a mode of the display";
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), RKSYS_DD_OK);
    unsetenv("RK_DISPLAY_MODES");
    EXPECT_EQ(primary->IsLost(), RKSYS_DDERR_SURFACELOST);
    EXPECT_EQ(primary->Restore(), RKSYS_DDERR_WRONGMODE);
    Ref again = Make(pd);
    EXPECT_EQ(again->GetWidth(), 800);
    RKSysDDPixelFormat f;
    again->GetPixelFormat(&f);
    EXPECT_EQ(f.dwRBitMask, 0xF800u);
    EXPECT_EQ(dd->SetDisplayMode(0, 600, 16, 0, 0), RKSYS_E_INVALIDARG);
}

TEST_F(DirectDrawTest, ThePrimaryShowsThroughTheWindowAtItsPlace)
{
    RKSysHWND w = Window(100, 50, 64, 32);
    ASSERT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
    RKSysDDSurfaceDesc pd = PrimaryDesc();
    Ref primary = Make(pd);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->GetWidth(), 1024);
    EXPECT_EQ(primary->GetHeight(), 768);
    pd.flags |= RKSYS_DDSD_WIDTH;
    Make(pd, RKSYS_E_INVALIDARG);

    RKSysDDRef<RKSysDDClipper> clipper;
    dd->CreateClipper(0, clipper.Out(), nullptr);
    ASSERT_EQ(clipper->SetHWnd(0, w), RKSYS_DD_OK);
    primary->SetClipper(clipper.Get());
    RKSysDDBltFx fx;
    fx.fillColor = 0x00FF8000;
    uint32_t presents = backend->GetPresentCount();
    // The whole screen is asked for; the window's clipper keeps it to the client.
    ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK);
    EXPECT_GT(backend->GetPresentCount(), presents);
    EXPECT_EQ(StorePixel(w, 0, 0), 0xFF8000u);
    EXPECT_EQ(Get32(primary.Get(), 99, 49), 0u) << "outside the window's client";
    EXPECT_EQ(Get32(primary.Get(), 100, 50), 0xFF8000u);

    // Screen pixel (110, 60) is client pixel (10, 10).
    RKSysRect one{110, 60, 111, 61};
    fx.fillColor = 0x000000FF;
    primary->Blt(&one, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx);
    EXPECT_EQ(StorePixel(w, 10, 10), 0x0000FFu);
    EXPECT_EQ(StorePixel(w, 9, 10), 0xFF8000u);

    // Moved: the same screen pixels now land elsewhere in the client.
    RKSysMoveWindow(w, 105, 50, 64, 32, false);
    primary->Blt(&one, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx);
    EXPECT_EQ(StorePixel(w, 5, 10), 0x0000FFu);

    uint32_t listSize = 0;
    clipper->GetClipList(nullptr, nullptr, &listSize);
    alignas(8) uint8_t buffer[64];
    ASSERT_EQ(clipper->GetClipList(nullptr, reinterpret_cast<RKSysRgnData*>(buffer), &listSize), RKSYS_DD_OK);
    EXPECT_EQ(reinterpret_cast<RKSysRgnData*>(buffer)->rdh.rcBound, (RKSysRect{105, 50, 169, 82}));
}

// The first present into a window's store shows what it wrote; the rest of
// the store stays white, as a store nothing has drawn into is: past the
// rectangle written, outside the clip list, or off the edge of the screen.
TEST_F(DirectDrawTest, AFirstPresentLeavesWhiteWhatItDoesNotShow)
{
    RKSysDDRef<RKSysDDClipper> byList;
    dd->CreateClipper(0, byList.Out(), nullptr);
    struct {
        RKSysRgnDataHeader rdh;
        RKSysRect r[2];
    } list{{32, 1, 2, 32, {1000, 50, 1024, 90}}, {{1000, 50, 1010, 60}, {1012, 70, 1024, 90}}};
    ASSERT_EQ(byList->SetClipList(reinterpret_cast<RKSysRgnData*>(&list), 0), RKSYS_DD_OK);
    // The area a present shows is the bound of what the fill wrote.
    struct Case {
        const char* name;
        int x;
        RKSysRect fill, shown;
        bool list;
    };
    const Case cases[] = {
        {"a part of the client", 100, {110, 60, 130, 75}, {110, 60, 130, 75}, false},
        {"the whole client", 100, {100, 50, 164, 90}, {100, 50, 164, 90}, false},
        {"past the screen's right edge", 1000, {990, 40, 1030, 100}, {1000, 50, 1024, 90}, false},
        {"two clip rectangles", 1000, {1004, 52, 1024, 90}, {1004, 52, 1024, 90}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKSysHWND w = Window(c.x, 50, 64, 40);
        ASSERT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
        Ref primary = Make(PrimaryDesc());
        ASSERT_TRUE(primary);
        RKSysDDRef<RKSysDDClipper> byWindow;
        dd->CreateClipper(0, byWindow.Out(), nullptr);
        ASSERT_EQ(byWindow->SetHWnd(0, w), RKSYS_DD_OK);
        primary->SetClipper(c.list ? byList.Get() : byWindow.Get());
        RKSysDDBltFx fx;
        fx.fillColor = 0x00FF0000;
        ASSERT_EQ(primary->Blt(&c.fill, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK);
        int red = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x) {
                const int sx = c.x + x, sy = 50 + y;
                const bool shown = sx >= c.shown.left && sx < c.shown.right && sy >= c.shown.top && sy < c.shown.bottom;
                const uint32_t want = shown ? Get32(primary.Get(), sx, sy) & 0xFFFFFF : 0xFFFFFFu;
                ASSERT_EQ(StorePixel(w, x, y), want) << x << "," << y;
                red += want == 0xFF0000u;
            }
        EXPECT_GT(red, 0);
        primary.Reset();
        RKSysDestroyWindow(w);
    }
}

// A device's screen first written by a copy holds the copy there and zeros
// everywhere else, as a screen nothing has written to does, though its
// memory held another device's picture before.
TEST_F(DirectDrawTest, AScreenFirstWrittenByACopyIsZeroElsewhere)
{
    RKSysHWND w = Window(100, 50, 64, 40);
    Ref source = Make(Plain(40, 30, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            Put32(source.Get(), x, y, 0x00010000u | (uint32_t(x * 7919 + y * 104729) & 0xFFFF));
    struct Case {
        const char* name;
        RKSysRect dest;
        uint32_t flags;
        bool list;
    };
    const Case cases[] = {
        {"a plain copy", {110, 60, 150, 90}, 0, false},
        {"stretched", {104, 52, 160, 88}, 0, false},
        {"keyed", {110, 60, 150, 90}, RKSYS_DDBLT_KEYSRC, false},
        {"two clip rectangles", {100, 50, 164, 90}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen memory given back by a device whose screen was all white.
        {
            RKSysDDRef<RKSysDirectDraw> before;
            ASSERT_EQ(RKSysDirectDrawCreate(nullptr, before.Out(), nullptr), RKSYS_DD_OK);
            ASSERT_EQ(before->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
            Ref white;
            RKSysDDSurfaceDesc pd = PrimaryDesc();
            ASSERT_EQ(before->CreateSurface(&pd, white.Out(), nullptr), RKSYS_DD_OK);
            RKSysDDBltFx fx;
            fx.fillColor = 0x00FFFFFF;
            ASSERT_EQ(white->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK);
        }
        RKSysDDRef<RKSysDirectDraw> device;
        ASSERT_EQ(RKSysDirectDrawCreate(nullptr, device.Out(), nullptr), RKSYS_DD_OK);
        ASSERT_EQ(device->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
        Ref primary;
        RKSysDDSurfaceDesc pd = PrimaryDesc();
        ASSERT_EQ(device->CreateSurface(&pd, primary.Out(), nullptr), RKSYS_DD_OK);
        RKSysDDRef<RKSysDDClipper> clipper;
        device->CreateClipper(0, clipper.Out(), nullptr);
        struct {
            RKSysRgnDataHeader rdh;
            RKSysRect r[2];
        } list{{32, 1, 2, 32, {100, 50, 164, 90}}, {{100, 50, 120, 70}, {130, 60, 164, 90}}};
        if (c.list)
            ASSERT_EQ(clipper->SetClipList(reinterpret_cast<RKSysRgnData*>(&list), 0), RKSYS_DD_OK);
        else
            ASSERT_EQ(clipper->SetHWnd(0, w), RKSYS_DD_OK);
        primary->SetClipper(clipper.Get());
        RKSysDDColorKey key{0x00010000, 0x00010FFF};
        source->SetColorKey(RKSYS_DDCKEY_SRCBLT, &key);
        ASSERT_EQ(primary->Blt(&c.dest, source.Get(), nullptr, c.flags, nullptr), RKSYS_DD_OK);
        // The same copy onto a plain surface of zeros.
        Ref expect = Make(Plain(1024, 768, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY));
        RKSysDDRef<RKSysDDClipper> same;
        dd->CreateClipper(0, same.Out(), nullptr);
        if (c.list) {
            ASSERT_EQ(same->SetClipList(reinterpret_cast<RKSysRgnData*>(&list), 0), RKSYS_DD_OK);
            expect->SetClipper(same.Get());
        }
        ASSERT_EQ(expect->Blt(&c.dest, source.Get(), nullptr, c.flags, nullptr), RKSYS_DD_OK);
        int written = 0;
        for (int y = 0; y < 768; y += (y >= 40 && y < 100) ? 1 : 37)
            for (int x = 0; x < 1024; x += (x >= 90 && x < 170) ? 1 : 29) {
                const uint32_t want = Get32(expect.Get(), x, y);
                ASSERT_EQ(Get32(primary.Get(), x, y), want) << x << "," << y;
                written += want != 0;
            }
        EXPECT_GT(written, 100);
    }
}

// A copy onto the primary leaves the screen as the same copy onto a plain
// surface does, and the window shows the screen at every client pixel,
// whatever the rows, the stretch, the key or the clip list.
TEST_F(DirectDrawTest, CopiesOntoThePrimaryShowWhatTheyWrote)
{
    RKSysHWND w = Window(100, 50, 64, 40);
    const RKSysRect client{100, 50, 164, 90};
    ASSERT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
    RKSysDDSurfaceDesc pd = PrimaryDesc();
    Ref primary = Make(pd);
    ASSERT_TRUE(primary);
    RKSysDDRef<RKSysDDClipper> byWindow, byList;
    dd->CreateClipper(0, byWindow.Out(), nullptr);
    ASSERT_EQ(byWindow->SetHWnd(0, w), RKSYS_DD_OK);
    dd->CreateClipper(0, byList.Out(), nullptr);
    struct {
        RKSysRgnDataHeader rdh;
        RKSysRect r[2];
    } list{{32, 1, 2, 32, {100, 50, 164, 90}}, {{100, 50, 120, 70}, {130, 60, 164, 90}}};
    ASSERT_EQ(byList->SetClipList(reinterpret_cast<RKSysRgnData*>(&list), 0), RKSYS_DD_OK);

    Ref source = Make(Plain(80, 60, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            Put32(source.Get(), x, y, (x + y) % 5 == 0 ? 0x00FF00FFu : uint32_t(x * 7919 + y * 104729) & 0xFFFFFF);
    RKSysDDColorKey key{0x00FF00FF, 0x00FF00FF};
    source->SetColorKey(RKSYS_DDCKEY_SRCBLT, &key);

    struct Case {
        const char* name;
        RKSysRect dest, from;
        uint32_t flags;
        bool list;
    };
    const Case cases[] = {
        {"over the client and beyond", {90, 40, 170, 100}, {0, 0, 80, 60}, 0, false},
        {"stretched", {100, 50, 164, 90}, {10, 5, 30, 15}, 0, false},
        {"keyed", {100, 50, 164, 90}, {8, 8, 72, 48}, RKSYS_DDBLT_KEYSRC, false},
        {"a few rows across bands", {120, 63, 140, 81}, {0, 0, 20, 18}, 0, false},
        {"two clip rectangles", {100, 50, 164, 90}, {0, 0, 64, 40}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        primary->SetClipper(byWindow.Get());
        RKSysDDBltFx fx;
        fx.fillColor = 0x00101010;
        ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK);
        Ref expect = Make(Plain(1024, 768, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY));
        ASSERT_EQ(expect->Blt(&client, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK);
        ASSERT_EQ(expect->Blt(&c.dest, source.Get(), &c.from, c.flags, nullptr), RKSYS_DD_OK);
        if (c.list)
            primary->SetClipper(byList.Get());
        uint32_t presents = backend->GetPresentCount();
        ASSERT_EQ(primary->Blt(&c.dest, source.Get(), &c.from, c.flags, nullptr), RKSYS_DD_OK);
        EXPECT_EQ(backend->GetPresentCount(), presents + 1) << "one picture for one copy";
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = client.left; x < client.right; ++x) {
                bool clipped = c.list && !((x < 120 && y < 70) || (x >= 130 && y >= 60));
                uint32_t want = clipped ? 0x00101010u : Get32(expect.Get(), x, y);
                ASSERT_EQ(Get32(primary.Get(), x, y), want) << "screen " << x << "," << y;
                ASSERT_EQ(StorePixel(w, x - client.left, y - client.top), want) << "window " << x << "," << y;
            }
        EXPECT_EQ(Get32(primary.Get(), 99, 49), 0u) << "outside the window";
    }

    // From the screen onto itself: moved right by three pixels.
    primary->SetClipper(byWindow.Get());
    std::vector<uint32_t> before;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x)
            before.push_back(Get32(primary.Get(), x, y));
    RKSysRect to{103, 50, 164, 90}, from{100, 50, 161, 90};
    ASSERT_EQ(primary->Blt(&to, primary.Get(), &from, 0, nullptr), RKSYS_DD_OK);
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = to.left; x < to.right; ++x) {
            uint32_t want = before[size_t(y - client.top) * 64 + size_t(x - 3 - client.left)];
            ASSERT_EQ(Get32(primary.Get(), x, y), want) << x << "," << y;
            ASSERT_EQ(StorePixel(w, x - client.left, y - client.top), want) << x << "," << y;
        }
}

// A copy onto the screen goes in bands of rows; wide and narrow areas,
// starting and ending inside bands, show every pixel once in one picture.
TEST_F(DirectDrawTest, WideCopiesOntoThePrimaryShowEveryBand)
{
    RKSysHWND w = Window(0, 0, 1000, 90);
    ASSERT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
    Ref primary = Make(PrimaryDesc());
    ASSERT_TRUE(primary);
    RKSysDDRef<RKSysDDClipper> clipper;
    dd->CreateClipper(0, clipper.Out(), nullptr);
    ASSERT_EQ(clipper->SetHWnd(0, w), RKSYS_DD_OK);
    primary->SetClipper(clipper.Get());
    Ref source = Make(Plain(1000, 90, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY));
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 1000; ++x)
            Put32(source.Get(), x, y, uint32_t(x * 7919 + y * 104729) & 0xFFFFFF);
    const RKSysRect areas[] = {{0, 0, 1000, 90}, {3, 5, 997, 86}, {200, 17, 1000, 49}, {10, 1, 30, 89}};
    for (const RKSysRect& a : areas) {
        SCOPED_TRACE(testing::Message() << a.left << "," << a.top << "," << a.right << "," << a.bottom);
        RKSysDDBltFx fx;
        fx.fillColor = 0x00101010;
        ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK);
        const uint32_t presents = backend->GetPresentCount();
        ASSERT_EQ(primary->Blt(&a, source.Get(), &a, 0, nullptr), RKSYS_DD_OK);
        EXPECT_EQ(backend->GetPresentCount(), presents + 1) << "one picture for one copy";
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 1000; ++x) {
                const bool inside = x >= a.left && x < a.right && y >= a.top && y < a.bottom;
                const uint32_t want = inside ? Get32(source.Get(), x, y) : 0x00101010u;
                ASSERT_EQ(Get32(primary.Get(), x, y), want) << "screen " << x << "," << y;
                ASSERT_EQ(StorePixel(w, x, y), want) << "window " << x << "," << y;
            }
    }
}

// The same copy onto the primary a second time shows the source as it is
// then, whatever was written in between, on either side and by any route:
// into the source, the screen or the window's own pixels.
TEST_F(DirectDrawTest, ACopyMadeAgainShowsWhatChangedSince)
{
    RKSysHWND w = Window(100, 50, 64, 40);
    const RKSysRect client{100, 50, 164, 90};
    ASSERT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
    RKSysDDSurfaceDesc pd;
    pd.flags = RKSYS_DDSD_CAPS;
    pd.caps = RKSYS_DDSCAPS_PRIMARYSURFACE;
    Ref primary = Make(pd), other = Make(pd);
    ASSERT_TRUE(primary && other);
    RKSysDDRef<RKSysDDClipper> clipper;
    dd->CreateClipper(0, clipper.Out(), nullptr);
    ASSERT_EQ(clipper->SetHWnd(0, w), RKSYS_DD_OK);
    primary->SetClipper(clipper.Get());
    Ref source = Make(Plain(64, 40, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY));
    Ref second = Make(Plain(64, 40, Rgb(32), RKSYS_DDSCAPS_SYSTEMMEMORY));
    RKSysDDBltFx grey;
    grey.fillColor = 0x00404040;
    ASSERT_EQ(second->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &grey), RKSYS_DD_OK);
    auto paint = [&](uint32_t seed) {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x)
                Put32(source.Get(), x, y, uint32_t(x * 7919 + y * 104729 + seed) & 0xFFFFFF);
    };
    RKSysDDBltFx red;
    red.fillColor = 0x00FF0000;
    const RKSysRect spot{10, 12, 20, 30}, screenSpot{110, 62, 120, 80};
    struct Case {
        const char* name;
        std::function<void()> between;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"the source locked and written", [&] { Put32(source.Get(), 15, 20, 0x00123456); }},
        {"the source filled", [&] { source->Blt(&spot, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &red); }},
        {"the source drawn through its context",
         [&] {
             RKSysDC* dc = nullptr;
             ASSERT_EQ(source->GetDC(&dc), RKSYS_DD_OK);
             dc->SetPixel(15, 20, 0x00654321);
             source->ReleaseDC(dc);
         }},
        {"the source copied into", [&] { source->Blt(&spot, second.Get(), &spot, 0, nullptr); }},
        {"the screen locked and written", [&] { Put32(primary.Get(), 115, 70, 0x00ABCDEF); }},
        {"the screen filled", [&] { primary->Blt(&screenSpot, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &red); }},
        {"the screen written through another primary",
         [&] { other->Blt(&screenSpot, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &red); }},
        {"another source copied onto the screen", [&] { primary->Blt(&client, second.Get(), nullptr, 0, nullptr); }},
        // The window's side: the second copy must write the rows again.
        {"the window drawn through its context",
         [&] {
             RKSysWindowDC* dc = RKSysGetDC(w);
             ASSERT_TRUE(dc && dc->GetDC());
             dc->GetDC()->SetPixel(15, 20, 0x00654321);
             RKSysReleaseDC(w, dc);
         }},
        {"the window filled through its context",
         [&] {
             RKSysWindowDC* dc = RKSysGetDC(w);
             ASSERT_TRUE(dc);
             dc->FillSolid(spot, 0x000000FF);
             RKSysReleaseDC(w, dc);
         }},
        {"the window's pixels written as handed out",
         [&] {
             RKSysWindowDC* dc = RKSysGetDC(w);
             ASSERT_TRUE(dc && dc->GetPixels());
             dc->GetPixels()[20 * dc->GetStoreWidth() + 15] = 0x00ABCDEF;
             dc->MarkChanged(RKSysRect{15, 20, 16, 21});
             RKSysReleaseDC(w, dc);
         }},
        {"the window's store written in place",
         [&] { RKSysWindowAccess::With(w, [](RKSysWindow& win) { win.store[20 * size_t(win.storeWidth) + 15] = 0; }); }},
        {"the window painted with its background",
         [&] {
             RKSysInvalidateRect(w, nullptr, true);
             RKSysPaintStruct ps;
             RKSysWindowDC* dc = RKSysBeginPaint(w, ps);
             ASSERT_TRUE(dc);
             dc->FillSolid(spot, 0x0000FF00);
             RKSysEndPaint(w, ps);
         }},
        {"the window moved away and back",
         [&] {
             RKSysMoveWindow(w, 120, 50, 64, 40, false);
             RKSysMoveWindow(w, 100, 50, 64, 40, false);
         }},
    };
    uint32_t seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paint(++seed);
        ASSERT_EQ(primary->Blt(&client, source.Get(), nullptr, 0, nullptr), RKSYS_DD_OK);
        c.between();
        const uint32_t presents = backend->GetPresentCount();
        ASSERT_EQ(primary->Blt(&client, source.Get(), nullptr, 0, nullptr), RKSYS_DD_OK);
        EXPECT_EQ(backend->GetPresentCount(), presents + 1) << "the copy made again is shown again";
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t want = Get32(source.Get(), x, y) & 0xFFFFFF;
                ASSERT_EQ(Get32(primary.Get(), client.left + x, client.top + y) & 0xFFFFFF, want) << x << "," << y;
                ASSERT_EQ(StorePixel(w, x, y), want) << x << "," << y;
            }
    }
}

TEST_F(DirectDrawTest, FlipChainsNeedExclusiveModeAndRotate)
{
    RKSysHWND w = Window(0, 0, 320, 200);
    RKSysDDSurfaceDesc fd;
    fd.flags = RKSYS_DDSD_CAPS | RKSYS_DDSD_BACKBUFFERCOUNT;
    fd.caps = RKSYS_DDSCAPS_PRIMARYSURFACE | RKSYS_DDSCAPS_FLIP | RKSYS_DDSCAPS_COMPLEX;
    fd.backBufferCount = 2;
    ASSERT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
    Make(fd, RKSYS_DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_EXCLUSIVE), RKSYS_E_INVALIDARG);
    ASSERT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_EXCLUSIVE | RKSYS_DDSCL_FULLSCREEN), RKSYS_DD_OK);
    RKSysRect client;
    RKSysGetClientRect(w, client);
    EXPECT_EQ(client, (RKSysRect{0, 0, 1024, 768})) << "exclusive mode fills the display";

    RKSysDDInject::Refuse(RKSysDDInject::Refusal::ChainBackBuffers, 1);
    Make(fd, RKSYS_DDERR_OUTOFVIDEOMEMORY);
    Ref front = Make(fd);
    ASSERT_TRUE(front);
    Ref back1, back2, none;
    ASSERT_EQ(front->GetAttachedSurface(RKSYS_DDSCAPS_BACKBUFFER, back1.Out()), RKSYS_DD_OK);
    ASSERT_EQ(back1->GetAttachedSurface(RKSYS_DDSCAPS_BACKBUFFER, back2.Out()), RKSYS_DD_OK);
    EXPECT_EQ(back2->GetAttachedSurface(RKSYS_DDSCAPS_BACKBUFFER, none.Out()), RKSYS_DDERR_NOTFOUND);
    EXPECT_EQ(back1->Flip(nullptr, 0), RKSYS_DDERR_NOTFLIPPABLE);
    RKSysDDSurfaceDesc desc;
    front->GetSurfaceDesc(&desc);
    EXPECT_EQ(desc.backBufferCount, 2u);

    RKSysDDBltFx fx;
    fx.fillColor = 0x0000FF00;
    back1->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx);
    fx.fillColor = 0x000000FF;
    back2->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx);
    EXPECT_EQ(StorePixel(w, 5, 5), 0xFFFFFFu) << "back buffers are not seen";
    ASSERT_EQ(front->Flip(nullptr, RKSYS_DDFLIP_WAIT), RKSYS_DD_OK);
    EXPECT_EQ(StorePixel(w, 5, 5), 0x00FF00u);
    EXPECT_EQ(Get32(back1.Get(), 0, 0), 0x0000FFu) << "the pictures move forward";
    ASSERT_EQ(front->Flip(nullptr, RKSYS_DDFLIP_WAIT), RKSYS_DD_OK);
    EXPECT_EQ(StorePixel(w, 5, 5), 0x0000FFu);
    RKSysDDInject::Refuse(RKSysDDInject::Refusal::WasStillDrawing, 1);
    EXPECT_EQ(front->Flip(nullptr, RKSYS_DDFLIP_WAIT), RKSYS_DDERR_WASSTILLDRAWING);
    EXPECT_EQ(dd->FlipToGDISurface(), RKSYS_DD_OK);

    RKSysDDInject::LoseSurfaces(false);
    EXPECT_EQ(front->Flip(nullptr, 0), RKSYS_DDERR_SURFACELOST);
    ASSERT_EQ(back1->Restore(), RKSYS_DD_OK);
    EXPECT_EQ(front->IsLost(), RKSYS_DD_OK) << "a chain is restored whole";

    ASSERT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
    RKSysGetClientRect(w, client);
    EXPECT_EQ(client, (RKSysRect{0, 0, 320, 200}));
}

// What SDL2's software renderer shows for a YUV picture scaled into a target.
std::vector<uint32_t> SdlYuv(uint32_t sdlFormat, const std::vector<uint8_t>& bytes, int w, int h, int dw, int dh)
{
    SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_BT601);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* t = SDL_CreateTexture(r, sdlFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
    SDL_UpdateTexture(t, nullptr, bytes.data(), w * 2);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    std::vector<uint32_t> out(size_t(dw) * size_t(dh));
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_XRGB8888, out.data(), dw * 4);
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    for (auto& p : out)
        p &= 0xFFFFFF;
    return out;
}

TEST_F(DirectDrawTest, OverlaysAreComposedWhereTheKeyIs)
{
    RKSysHWND w = Window(0, 0, 64, 48);
    ASSERT_EQ(dd->SetCooperativeLevel(w, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
    RKSysDDSurfaceDesc pd = PrimaryDesc();
    Ref primary = Make(pd);
    // The screen: key colour in the left half, grey in the right.
    RKSysDDBltFx fx;
    fx.fillColor = 0x00808080;
    primary->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx);
    RKSysRect left{0, 0, 16, 48};
    fx.fillColor = 0x00FF00FF;
    primary->Blt(&left, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx);

    std::mt19937 rng(17);
    for (uint32_t code : {RKSYS_FOURCC_YUY2, RKSYS_FOURCC_UYVY}) {
        const int W = 16, H = 12;
        RKSysDDSurfaceDesc od = Plain(W, H, FourCC(code), 0);
        od.flags |= RKSYS_DDSD_BACKBUFFERCOUNT;
        od.caps = RKSYS_DDSCAPS_OVERLAY | RKSYS_DDSCAPS_FLIP | RKSYS_DDSCAPS_COMPLEX | RKSYS_DDSCAPS_VIDEOMEMORY;
        od.backBufferCount = 1;
        Ref overlay = Make(od);
        ASSERT_TRUE(overlay);
        Ref back;
        ASSERT_EQ(overlay->GetAttachedSurface(RKSYS_DDSCAPS_BACKBUFFER, back.Out()), RKSYS_DD_OK);
        // Samples inside the RGB gamut: SDL's converter wraps outside it,
        // where the device clamps.
        std::vector<uint8_t> bytes(W * H * 2);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bool luma = code == RKSYS_FOURCC_YUY2 ? (i % 2 == 0) : (i % 2 == 1);
            bytes[i] = uint8_t(luma ? 60 + rng() % 121 : 104 + rng() % 49);
        }
        RKSysDDSurfaceDesc d;
        ASSERT_EQ(back->Lock(nullptr, &d, RKSYS_DDLOCK_WAIT, nullptr), RKSYS_DD_OK);
        for (int y = 0; y < H; ++y)
            std::memcpy(static_cast<uint8_t*>(d.surface) + y * d.pitch, bytes.data() + y * W * 2, W * 2);
        back->Unlock(nullptr);
        ASSERT_EQ(overlay->Flip(nullptr, RKSYS_DDFLIP_WAIT), RKSYS_DD_OK);

        RKSysRect src{0, 0, W, H}, dst{0, 0, 2 * W, 2 * H};
        RKSysDDOverlayFx ofx;
        ofx.ckDestColorkey = RKSysDDColorKey{0x00FF00FF, 0x00FF00FF};
        EXPECT_EQ(back->UpdateOverlay(&src, primary.Get(), &dst, RKSYS_DDOVER_SHOW, &ofx),
                  RKSYS_DDERR_NOTFLIPPABLE);
        ASSERT_EQ(overlay->UpdateOverlay(&src, primary.Get(), &dst, RKSYS_DDOVER_SHOW | RKSYS_DDOVER_KEYDESTOVERRIDE,
                                         &ofx),
                  RKSYS_DD_OK);
        EXPECT_TRUE(overlay->IsOverlayVisible());
        RKSysDDCaps caps;
        dd->GetCaps(&caps, nullptr);
        EXPECT_EQ(caps.currVisibleOverlays, 1u);

        auto expect = SdlYuv(code == RKSYS_FOURCC_YUY2 ? SDL_PIXELFORMAT_YUY2 : SDL_PIXELFORMAT_UYVY, bytes, W, H,
                             2 * W, 2 * H);
        int worst = 0;
        for (int y = 0; y < 2 * H; ++y) {
            for (int x = 0; x < 2 * W; ++x) {
                uint32_t got = StorePixel(w, x, y);
                if (x >= 16) {
                    EXPECT_EQ(got, 0x808080u) << "no key there: the screen shows";
                    continue;
                }
                uint32_t e = expect[size_t(y) * size_t(2 * W) + size_t(x)];
                for (int sh : {0, 8, 16})
                    worst = std::max(worst, std::abs(int((got >> sh) & 0xFF) - int((e >> sh) & 0xFF)));
            }
        }
        EXPECT_LE(worst, 2) << "BT.601 as SDL converts it";

        // A second overlay cannot be seen at the same time.
        Ref other = Make(od);
        EXPECT_EQ(other->UpdateOverlay(&src, primary.Get(), &dst, RKSYS_DDOVER_SHOW, nullptr), RKSYS_DDERR_OUTOFCAPS);
        RKSysRect zero{0, 0, 0, 4}, tooBig{0, 0, 2000, 10};
        EXPECT_EQ(overlay->UpdateOverlay(&zero, primary.Get(), &dst, RKSYS_DDOVER_SHOW, nullptr),
                  RKSYS_DDERR_INVALIDRECT);
        EXPECT_EQ(overlay->UpdateOverlay(&src, primary.Get(), &tooBig, RKSYS_DDOVER_SHOW, nullptr),
                  RKSYS_DDERR_INVALIDRECT);
        for (auto [what, expectHr] : {std::pair{RKSysDDInject::Refusal::OutOfCaps, RKSYS_DDERR_OUTOFCAPS},
                                      std::pair{RKSysDDInject::Refusal::InvalidRect, RKSYS_DDERR_INVALIDRECT}}) {
            RKSysDDInject::Refuse(what, 1);
            EXPECT_EQ(overlay->UpdateOverlay(&src, primary.Get(), &dst, RKSYS_DDOVER_SHOW, nullptr), expectHr);
        }
        ASSERT_EQ(overlay->UpdateOverlay(nullptr, primary.Get(), nullptr, RKSYS_DDOVER_HIDE, nullptr), RKSYS_DD_OK);
        EXPECT_EQ(StorePixel(w, 1, 1), 0xFF00FFu) << "hidden: the key colour shows again";
    }
}

} // namespace

namespace {

uint8_t ClampByte(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Pixel x of a YUV row by the BT.601 studio-range integer forms, alone.
uint32_t YuvPixel(const uint8_t* row, int32_t x, bool yuy2)
{
    const uint8_t* q = row + (x & ~1) * 2;
    const int32_t y = yuy2 ? q[(x & 1) ? 2 : 0] : q[(x & 1) ? 3 : 1];
    const int32_t c = y - 16, d = (yuy2 ? q[1] : q[0]) - 128, e = (yuy2 ? q[3] : q[2]) - 128;
    return uint32_t(ClampByte((298 * c + 409 * e + 128) >> 8)) << 16 |
           uint32_t(ClampByte((298 * c - 100 * d - 208 * e + 128) >> 8)) << 8 |
           ClampByte((298 * c + 516 * d + 128) >> 8);
}

} // namespace

// Rows read a pair at a time give each pixel as it reads alone, from any
// first column, odd or even, over whole and partial pairs.
TEST(DirectDrawRows, YuvRowsReadAsTheirPixelsAlone)
{
    std::mt19937 rng(41);
    for (bool yuy2 : {true, false}) {
        const RKSysDDPixelFormat format = FourCC(yuy2 ? RKSYS_FOURCC_YUY2 : RKSYS_FOURCC_UYVY);
        for (int round = 0; round < 200; ++round) {
            std::vector<uint8_t> row(2 * 40);
            for (uint8_t& b : row)
                b = uint8_t(rng());
            const int32_t first = int32_t(rng() % 20), count = int32_t(rng() % (40 - first + 1));
            std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEF);
            RKSysDDReadRow(format, row.data(), first, count, out.data());
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(out[size_t(i)], YuvPixel(row.data(), first + i, yuy2)) << first << "+" << i;
            EXPECT_EQ(out[size_t(count)], 0xDEADBEEFu); // nothing past the row
        }
    }
}

// The keyed blend of a row writes the overlay exactly where the primary's
// pixel lies in the key range, as the one-pixel rule does, for ranges that
// hold nothing, one value, everything, and that wrap (low above high); a
// whole blend writes the primary's pixel everywhere else.
TEST(DirectDrawRows, KeyedBlendMatchesThePixelRule)
{
    std::mt19937 rng(43);
    const uint32_t ranges[][2] = {{0x00FF00FF, 0x00FF00FF}, {0x00000010, 0x00000020}, {0, 0xFFFFFFFF},
                                  {0x80000000, 0x80000001}, {0x00000020, 0x00000010}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (int pass = 0; pass < 2 * 6; ++pass) {
        const bool whole = pass >= 6;
        const auto& range = ranges[pass % 6];
        for (int round = 0; round < 100; ++round) {
            const int32_t count = int32_t(rng() % 37), skew = int32_t(rng() % 4);
            std::vector<uint8_t> primary(size_t(count) * 4 + 8);
            std::vector<uint32_t> overlay(size_t(count) + 1), out(size_t(count) + 2), expected;
            for (int32_t x = 0; x < count; ++x) {
                // Pixels on the range's ends and just past them, and others.
                const uint32_t picks[] = {range[0], range[1], range[0] - 1, range[1] + 1, uint32_t(rng())};
                const uint32_t v = picks[rng() % 5];
                std::memcpy(primary.data() + skew + size_t(x) * 4, &v, 4);
                overlay[size_t(x)] = uint32_t(rng());
            }
            for (uint32_t& o : out)
                o = uint32_t(rng());
            expected = out;
            for (int32_t x = 0; x < count; ++x) {
                uint32_t raw;
                std::memcpy(&raw, primary.data() + skew + size_t(x) * 4, 4);
                if (raw - range[0] <= range[1] - range[0])
                    expected[size_t(x) + 1] = overlay[size_t(x)];
                else if (whole)
                    expected[size_t(x) + 1] = raw;
            }
            RKSysDDBlendKeyedRow(primary.data() + skew, overlay.data(), out.data() + 1, count, range[0], range[1],
                                 whole);
            ASSERT_EQ(out, expected) << std::hex << range[0] << ".." << range[1] << " count " << std::dec << count;
        }
    }
}

// Pixel memory small and big: zeros when given, zeros again when cleared,
// and a swap (a flip) moves what was written with the memory.
TEST(DirectDrawMemory, StartsAndClearsAsZeros)
{
    const size_t big = RKSysDDZeroedBytes::kMapFrom;
    for (size_t n : {size_t(1), size_t(4099), big - 1, big, size_t(1024) * 768 * 4 + 512}) {
        RKSysDDZeroedBytes a, b;
        ASSERT_TRUE(a.Assign(n) && b.Assign(n)) << n;
        auto zeros = [n](const RKSysDDZeroedBytes& m) {
            return m.size() == n && std::all_of(m.data(), m.data() + n, [](uint8_t v) { return v == 0; });
        };
        EXPECT_TRUE(zeros(a)) << n;
        for (size_t i = 0; i < n; i += 997)
            a.data()[i] = static_cast<uint8_t>(i | 1);
        a.data()[n - 1] = 0x5A;
        swap(a, b);
        EXPECT_TRUE(zeros(a)) << n;
        EXPECT_EQ(b.data()[n - 1], 0x5A) << n;
        EXPECT_EQ(b.data()[0], n > 1 ? 1 : 0x5A) << n;
        b.Clear();
        EXPECT_TRUE(zeros(b)) << n;
        b.data()[n / 2] = 7;
        ASSERT_TRUE(b.Assign(n));
        EXPECT_TRUE(zeros(b)) << n;
        b.clear();
        EXPECT_EQ(b.data(), nullptr);
    }
}
