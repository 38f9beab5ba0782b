// A real window on the private Xvfb of the smoke-test fixture: painted
// through the layer, read back from Xvfb's framebuffer file, driven by
// xdotool. Skipped outside that fixture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/RKSysClipboard.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestXvfb.h"

namespace {

std::vector<RKSysMSG> g_smokeSeen;

RKSysLRESULT SmokeProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    if (m == RK_WM_PAINT) {
        RKSysPaintStruct ps;
        RKSysWindowDC* dc = RKSysBeginPaint(h, ps);
        bool child = (static_cast<uint32_t>(RKSysGetWindowLong(h, RK_GWL_STYLE)) & RK_WS_CHILD) != 0;
        if (dc)
            dc->FillSolid(RKSysRect{0, 0, 1000, 1000}, child ? 0x000000FFu : 0x00FF0000u);
        RKSysEndPaint(h, ps);
        return 0;
    }
    if ((m >= RK_WM_KEYDOWN && m <= RK_WM_CHAR) || (m >= RK_WM_MOUSEMOVE && m <= RK_WM_MBUTTONDBLCLK))
        g_smokeSeen.push_back(RKSysMSG{h, m, w, l, 0, {0, 0}});
    return RKSysDefWindowProc(h, m, w, l);
}

// Pumps messages for up to the time, or until done answers true.
template <class Done>
bool PumpUntil(uint32_t milliseconds, Done done)
{
    uint64_t end = RKSysGetTickCount64() + milliseconds;
    RKSysMSG msg;
    while (RKSysGetTickCount64() < end) {
        while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
            RKSysTranslateMessage(msg);
            RKSysDispatchMessage(msg);
        }
        if (done())
            return true;
        RKSysMsgWaitForMultipleObjects(0, nullptr, false, 20, RK_QS_ALLINPUT);
    }
    return done();
}

uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The screen pixel as 0xRRGGBB from Xvfb's XWD framebuffer file.
bool ScreenPixel(const std::string& folder, int32_t x, int32_t y, uint32_t& rgb)
{
    std::ifstream in(folder + "/Xvfb_screen0", std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 100)
        return false;
    uint32_t headerSize = Be32(b, 0), width = Be32(b, 16), height = Be32(b, 20), byteOrder = Be32(b, 28);
    uint32_t bits = Be32(b, 44), stride = Be32(b, 48), ncolors = Be32(b, 76);
    if (bits != 32 || x < 0 || y < 0 || uint32_t(x) >= width || uint32_t(y) >= height)
        return false;
    size_t at = headerSize + size_t(ncolors) * 12 + size_t(y) * stride + size_t(x) * 4;
    if (at + 4 > b.size())
        return false;
    uint32_t p = byteOrder == 0 ? (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) : ((b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
    rgb = p & 0xFFFFFFu;
    return true;
}

bool Saw(RKSysHWND h, uint32_t message, RKSysWPARAM w = ~RKSysWPARAM(0))
{
    for (const auto& m : g_smokeSeen)
        if (m.hwnd == h && m.message == message && (w == ~RKSysWPARAM(0) || m.wParam == w))
            return true;
    return false;
}

TEST(XvfbSmoke, RealWindowPaintsAndTakesInput)
{
    const char* fb = std::getenv("RK_XVFB_FBDIR");
    if (!fb)
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    ASSERT_FALSE(RKSysGetDisplayBackend().IsHeadless());
    RKSysWndClass wc;
    wc.className = "RKSmoke";
    wc.proc = SmokeProc;
    ASSERT_TRUE(RKSysRegisterClass(wc));
    RKSysHWND top = RKSysCreateWindowEx(0, "RKSmoke", "Smoke", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 200, 150, 0, 0);
    ASSERT_NE(top, 0u);
    RKSysHWND child = RKSysCreateWindowEx(0, "RKSmoke", "", RK_WS_CHILD | RK_WS_VISIBLE, 50, 40, 60, 40, top, 1);
    ASSERT_NE(child, 0u);
    uint32_t outside = 0, inside = 0;
    bool painted = PumpUntil(RKTestXvfbBoundMs(), [&] {
        return ScreenPixel(fb, 10, 10, outside) && ScreenPixel(fb, 70, 55, inside) && outside == 0x0000FFu && inside == 0xFF0000u;
    });
    EXPECT_TRUE(painted) << std::hex << "outside " << outside << " inside " << inside;

    RKSysSetFocus(child);
    // Painted means mapped; the keys below go where the X focus is.
    ASSERT_EQ(std::system("xdotool search --onlyvisible --name '^Smoke$' windowfocus --sync"), 0);
    ASSERT_EQ(std::system("xdotool mousemove 70 55 click 1"), 0);
    EXPECT_TRUE(PumpUntil(RKTestXvfbBoundMs(), [&] { return Saw(child, RK_WM_LBUTTONUP); }));
    bool clientPoint = false;
    for (const auto& m : g_smokeSeen)
        if (m.hwnd == child && m.message == RK_WM_LBUTTONDOWN)
            clientPoint = RKSysGetXParam(m.lParam) == 20 && RKSysGetYParam(m.lParam) == 15 && (m.wParam & RK_MK_LBUTTON);
    EXPECT_TRUE(clientPoint);

    ASSERT_EQ(std::system("xdotool key Escape type Hi"), 0);
    EXPECT_TRUE(PumpUntil(RKTestXvfbBoundMs(), [&] { return Saw(child, RK_WM_CHAR, 'i'); }));
    EXPECT_TRUE(Saw(child, RK_WM_KEYDOWN, RK_VK_ESCAPE));
    EXPECT_TRUE(Saw(child, RK_WM_CHAR, 0x1B)) << "Escape translated";
    EXPECT_TRUE(Saw(child, RK_WM_CHAR, 'H'));
    RKSysDestroyWindow(top);
}

// A reset of the window's renderer takes the device's display memory, as a
// mode change does; system memory stays.
TEST(XvfbSmoke, RendererResetLosesDisplayMemory)
{
    if (!std::getenv("RK_XVFB_FBDIR"))
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    RKSysWndClass wc;
    wc.className = "RKReset";
    wc.proc = RKSysDefWindowProc;
    RKSysRegisterClass(wc);
    RKSysHWND top = RKSysCreateWindowEx(0, "RKReset", "Reset", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 64, 48, 0, 0);
    ASSERT_NE(top, 0u);
    RKSysDDRef<RKSysDirectDraw> dd;
    ASSERT_EQ(RKSysDirectDrawCreate(nullptr, dd.Out(), nullptr), RKSYS_DD_OK);
    auto make = [&](uint32_t memory) {
        RKSysDDSurfaceDesc d;
        d.flags = RKSYS_DDSD_CAPS | RKSYS_DDSD_WIDTH | RKSYS_DDSD_HEIGHT;
        d.width = 8;
        d.height = 8;
        d.caps = RKSYS_DDSCAPS_OFFSCREENPLAIN | memory;
        RKSysDDRef<RKSysDDSurface> s;
        EXPECT_EQ(dd->CreateSurface(&d, s.Out(), nullptr), RKSYS_DD_OK);
        return s;
    };
    for (uint32_t type : {uint32_t(SDL_RENDER_TARGETS_RESET), uint32_t(SDL_RENDER_DEVICE_RESET)}) {
        auto video = make(RKSYS_DDSCAPS_VIDEOMEMORY);
        auto system = make(RKSYS_DDSCAPS_SYSTEMMEMORY);
        ASSERT_TRUE(video && system);
        EXPECT_EQ(video->IsLost(), RKSYS_DD_OK);
        SDL_Event e{};
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        EXPECT_TRUE(PumpUntil(RKTestXvfbBoundMs(), [&] { return video->IsLost() == RKSYS_DDERR_SURFACELOST; })) << type;
        EXPECT_EQ(system->IsLost(), RKSYS_DD_OK) << type;
        EXPECT_EQ(video->Restore(), RKSYS_DD_OK);
        EXPECT_EQ(video->IsLost(), RKSYS_DD_OK);
    }
    dd.Reset();
    RKSysDestroyWindow(top);
}

// The primary's pixels reach the real screen through the window and the SDL
// renderer, at the window's place; outside the window the screen is untouched.
TEST(XvfbSmoke, PrimaryFillShowsOnTheScreen)
{
    const char* fb = std::getenv("RK_XVFB_FBDIR");
    if (!fb)
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    RKSysWndClass wc;
    wc.className = "RKPrimary";
    wc.proc = RKSysDefWindowProc;
    RKSysRegisterClass(wc);
    RKSysHWND top = RKSysCreateWindowEx(0, "RKPrimary", "Primary", RK_WS_POPUP | RK_WS_VISIBLE, 300, 200, 64, 48, 0, 0);
    ASSERT_NE(top, 0u);
    // The window is mapped and has taken its first paint before the device
    // draws: a later paint would cover the fill.
    const std::string mapped = "timeout " + std::to_string(RKTestXvfbBoundMs() / 1000) +
                               " xdotool search --sync --onlyvisible --name '^Primary$' >/dev/null";
    ASSERT_EQ(std::system(mapped.c_str()), 0)
        << "the window was never mapped";
    EXPECT_TRUE(PumpUntil(RKTestXvfbBoundMs(), [&] { return !RKSysGetUpdateRect(top, nullptr, false); }))
        << "the window's first paint never came";
    RKSysDDRef<RKSysDirectDraw> dd;
    ASSERT_EQ(RKSysDirectDrawCreate(nullptr, dd.Out(), nullptr), RKSYS_DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(top, RKSYS_DDSCL_NORMAL), RKSYS_DD_OK);
    RKSysDDSurfaceDesc pd;
    pd.flags = RKSYS_DDSD_CAPS;
    pd.caps = RKSYS_DDSCAPS_PRIMARYSURFACE;
    RKSysDDRef<RKSysDDSurface> primary;
    ASSERT_EQ(dd->CreateSurface(&pd, primary.Out(), nullptr), RKSYS_DD_OK);
    RKSysDDRef<RKSysDDClipper> clipper;
    ASSERT_EQ(dd->CreateClipper(0, clipper.Out(), nullptr), RKSYS_DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, top), RKSYS_DD_OK);
    primary->SetClipper(clipper.Get());
    RKSysDDBltFx fx;
    fx.fillColor = 0x0000C040;
    ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK);
    RKSysRect one{310, 210, 320, 220};
    fx.fillColor = 0x00FF0000;
    ASSERT_EQ(primary->Blt(&one, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx), RKSYS_DD_OK);
    uint32_t inside = 0, spot = 0, outside = 0;
    bool shown = PumpUntil(RKTestXvfbBoundMs(), [&] {
        return ScreenPixel(fb, 340, 240, inside) && ScreenPixel(fb, 315, 215, spot) && inside == 0x00C040u && spot == 0xFF0000u;
    });
    EXPECT_TRUE(shown) << std::hex << "inside " << inside << " spot " << spot;
    ASSERT_TRUE(ScreenPixel(fb, 290, 190, outside));
    EXPECT_NE(outside, 0x00C040u) << "the fill stays inside the window";
    primary.Reset();
    clipper.Reset();
    dd.Reset();
    RKSysDestroyWindow(top);
}

// Full screen asked while the window is hidden, and a move meanwhile: once
// shown it covers the screen, with no window manager to size it; back from
// full screen it lies where it was moved.
TEST(XvfbSmoke, FullScreenWhileHiddenCoversTheScreenWhenShown)
{
    const char* fb = std::getenv("RK_XVFB_FBDIR");
    if (!fb)
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    RKSysWndClass wc;
    wc.className = "RKFullHidden";
    wc.proc = SmokeProc;
    RKSysRegisterClass(wc);
    RKSysHWND top = RKSysCreateWindowEx(0, "RKFullHidden", "Full", RK_WS_POPUP, 0, 0, 120, 90, 0, 0);
    ASSERT_NE(top, 0u);
    ASSERT_TRUE(RKSysSetWindowFullScreen(top, true, 0));
    RKSysMoveWindow(top, 30, 20, 200, 100, true);
    RKSysRect client{};
    RKSysGetClientRect(top, client);
    EXPECT_EQ(client, (RKSysRect{0, 0, 640, 480}));
    RKSysShowWindow(top, RK_SW_SHOW);
    // SmokeProc paints a top-level window blue (0x00FF0000 as COLORREF);
    // each try paints it again.
    uint32_t corner = 0;
    EXPECT_TRUE(PumpUntil(RKTestXvfbBoundMs(), [&] {
        RKSysInvalidateRect(top, nullptr, false);
        return ScreenPixel(fb, 630, 470, corner) && corner == 0x0000FFu;
    })) << std::hex << corner;
    // Back from full screen it is where it was moved meanwhile.
    ASSERT_TRUE(RKSysSetWindowFullScreen(top, false, 0));
    uint32_t inside = 0;
    EXPECT_TRUE(PumpUntil(RKTestXvfbBoundMs(), [&] {
        RKSysInvalidateRect(top, nullptr, false);
        return ScreenPixel(fb, 630, 470, corner) && corner != 0x0000FFu && ScreenPixel(fb, 225, 115, inside) &&
               inside == 0x0000FFu;
    })) << std::hex << corner << " " << inside;
    RKSysDestroyWindow(top);
}

} // namespace

namespace XvfbClipboard {

// A bottom-up 24-bit bitmap block of the pixels (top row first).
RKSysHGLOBAL DibBlock(int32_t w, int32_t h, const std::vector<uint32_t>& pixels)
{
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, 40 + stride * size_t(h));
    auto* p = static_cast<uint8_t*>(RKSysGlobalLock(block));
    std::memset(p, 0, 40 + stride * size_t(h));
    const auto put32 = [](uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); };
    put32(p, 40), put32(p + 4, uint32_t(w)), put32(p + 8, uint32_t(h)), p[12] = 1, p[14] = 24;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = pixels[size_t(y) * size_t(w) + size_t(x)];
            uint8_t* px = p + 40 + size_t(h - 1 - y) * stride + size_t(x) * 3;
            px[0] = uint8_t(c), px[1] = uint8_t(c >> 8), px[2] = uint8_t(c >> 16);
        }
    RKSysGlobalUnlock(block);
    return block;
}

RKSysHGLOBAL TextBlock(const std::string& ansi)
{
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, ansi.size() + 1);
    std::memcpy(RKSysGlobalLock(block), ansi.c_str(), ansi.size() + 1);
    RKSysGlobalUnlock(block);
    return block;
}

std::string Targets()
{
    // Bounded, in case the owner cannot answer.
    return RKTestCommandOutput("timeout 2 xclip -o -selection clipboard -t TARGETS 2>/dev/null");
}

// The owner's thread takes the selection: asked until the targets agree.
bool TargetsUntil(bool wanted, const char* target)
{
    bool seen = false;
    for (int i = 0; i < 500; ++i) {
        if ((seen = Targets().find(target) != std::string::npos) == wanted)
            return true;
        SDL_Delay(10);
    }
    return false;
}

std::vector<uint32_t> PngPixels(const std::string& target, const std::string& file, int32_t& w, int32_t& h)
{
    RKTestCommandOutput("timeout 20 xclip -o -selection clipboard -t " + target + " > '" + file + "'");
    std::vector<uint32_t> rgb;
    w = h = 0;
    if (!RKTestReadPng(file, w, h, rgb))
        rgb.clear();
    return rgb;
}

} // namespace XvfbClipboard

TEST(XvfbSmoke, ClipboardTextAndPictureReachOtherProgramsTogether)
{
    if (!std::getenv("RK_XVFB_FBDIR"))
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    namespace C = XvfbClipboard;
    const std::vector<uint32_t> small{0x102030, 0x405060, 0x708090, 0xFF0000, 0x00FF00, 0x0000FF};
    ASSERT_TRUE(RKSysOpenClipboard(0));
    RKSysEmptyClipboard();
    ASSERT_NE(RKSysSetClipboardData(RK_CF_TEXT, C::TextBlock("Gr\xFC\xDF" "e 45")), nullptr);
    ASSERT_NE(RKSysSetClipboardData(RK_CF_DIB, C::DibBlock(3, 2, small)), nullptr);
    RKSysCloseClipboard();
    ASSERT_TRUE(C::TargetsUntil(true, "image/png"));
    const std::string targets = C::Targets();
    EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
    EXPECT_NE(targets.find("STRING"), std::string::npos) << targets;
    // The text is the one placed, in UTF-8 and in Latin-1.
    EXPECT_EQ(RKTestCommandOutput("timeout 5 xclip -o -selection clipboard -t UTF8_STRING"), "Gr\xC3\xBC\xC3\x9F" "e 45");
    EXPECT_EQ(RKTestCommandOutput("timeout 5 xclip -o -selection clipboard -t STRING"), "Gr\xFC\xDF" "e 45");
    RKTestTempDir dir;
    int32_t w = 0, h = 0;
    EXPECT_EQ(C::PngPixels("image/png", dir / "small.png", w, h), small);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // The process reads its own text back through the server.
    ASSERT_TRUE(RKSysOpenClipboard(0));
    const char* own = static_cast<const char*>(RKSysGlobalLock(RKSysGetClipboardData(RK_CF_TEXT)));
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own, "Gr\xFC\xDF" "e 45");
    RKSysCloseClipboard();

    // A picture larger than one piece goes in pieces, whole and in order.
    const int32_t big = 640;
    std::vector<uint32_t> noise(size_t(big) * big);
    uint32_t state = 12345;
    for (auto& c : noise)
        c = (state = state * 1664525u + 1013904223u) >> 8;
    ASSERT_TRUE(RKSysOpenClipboard(0));
    RKSysEmptyClipboard();
    ASSERT_NE(RKSysSetClipboardData(RK_CF_DIB, C::DibBlock(big, big, noise)), nullptr);
    RKSysCloseClipboard();
    ASSERT_TRUE(C::TargetsUntil(true, "image/png"));
    EXPECT_EQ(C::Targets().find("UTF8_STRING"), std::string::npos);
    const std::string file = dir / "big.png";
    const std::vector<uint32_t> got = C::PngPixels("image/png", file, w, h);
    EXPECT_GT(std::ifstream(file, std::ios::binary | std::ios::ate).tellg(), 4 * 256 * 1024);
    EXPECT_EQ(w, big);
    EXPECT_EQ(h, big);
    EXPECT_TRUE(got == noise);

    // Emptied, nothing is offered.
    ASSERT_TRUE(RKSysOpenClipboard(0));
    RKSysEmptyClipboard();
    RKSysCloseClipboard();
    EXPECT_TRUE(C::TargetsUntil(false, "image/png"));
    EXPECT_EQ(RKTestCommandOutput("timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null"), "");
}

// The lock keys the layer switches are the server's own: xset, another
// client, reads them back.
TEST(XvfbSmoke, LockKeysSwitchOnTheServersKeyboard)
{
    if (!std::getenv("RK_XVFB_FBDIR"))
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    RKSysWndClass wc;
    wc.className = "RKSmokeLocks";
    wc.proc = SmokeProc;
    RKSysRegisterClass(wc);
    RKSysHWND top = RKSysCreateWindowEx(0, "RKSmokeLocks", "Locks", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 80, 60, 0, 0);
    ASSERT_NE(top, 0u);
    auto state = [](const char* name) {
        const std::string q = RKTestCommandOutput("timeout 5 xset q");
        const size_t at = q.find(name);
        return at == std::string::npos ? std::string("?") : q.substr(at + std::strlen(name), 8);
    };
    struct Step {
        int32_t key;
        const char* name;
        bool on;
    } steps[] = {{RK_VK_CAPITAL, "Caps Lock:", true},
                 {RK_VK_CAPITAL, "Caps Lock:", false},
                 {RK_VK_NUMLOCK, "Num Lock:", true},
                 {RK_VK_NUMLOCK, "Num Lock:", false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.name) + (s.on ? " on" : " off"));
        ASSERT_TRUE(RKSysGetDisplayBackend().SetLockKey(s.key, s.on));
        EXPECT_NE(state(s.name).find(s.on ? "on" : "off"), std::string::npos) << state(s.name);
    }
    RKSysDestroyWindow(top);
}
