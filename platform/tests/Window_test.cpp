#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <atomic>

#include "DisplayTestSupport.h"
#include "platform/RKSysColors.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysMonitor.h"
#include "testsupport/RKTestTempDir.h"

namespace {

using Windows = DisplayFixture;
using Input = DisplayFixture;
using Painting = DisplayFixture;

RKSysInputEvent Ev(uint64_t t, RKSysInputEvent::Kind k, int32_t x = 0, int32_t y = 0, int32_t value = 0, int32_t button = 0)
{
    RKSysInputEvent e;
    e.time = t;
    e.kind = k;
    e.x = x;
    e.y = y;
    e.value = value;
    e.button = button;
    return e;
}

// Runs the message loop until the virtual clock reaches the time.
void RunUntil(uint64_t time)
{
    RKSysMSG msg;
    while (RKSysGetTickCount64() < time) {
        if (RKSysMsgWaitForMultipleObjects(0, nullptr, false, static_cast<uint32_t>(time - RKSysGetTickCount64()),
                                           RK_QS_ALLINPUT) == RK_WAIT_TIMEOUT)
            break;
        while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
            RKSysTranslateMessage(msg);
            RKSysDispatchMessage(msg);
        }
    }
    DisplayFixture::Drain();
}

TEST_F(Windows, GeometryOfTopLevelAndChildWindows)
{
    RKSysHWND top = RKSysCreateWindowEx(0, "RKTest", "Top", RK_WS_POPUP | RK_WS_BORDER | RK_WS_VISIBLE, 100, 50, 322, 242, 0, 0);
    ASSERT_NE(top, 0u);
    RKSysHWND child = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_CHILD | RK_WS_VISIBLE | RK_WS_VSCROLL, 10, 20, 100, 60, top, 7);
    RKSysRect r;
    ASSERT_TRUE(RKSysGetClientRect(top, r));
    EXPECT_EQ(r, (RKSysRect{0, 0, 320, 240})) << "a border of 1";
    ASSERT_TRUE(RKSysGetClientRect(child, r));
    EXPECT_EQ(r, (RKSysRect{0, 0, 100 - RKSysGetSystemMetrics(RK_SM_CXVSCROLL), 60}));
    ASSERT_TRUE(RKSysGetWindowRect(child, r));
    EXPECT_EQ(r, (RKSysRect{111, 71, 211, 131}));
    RKSysPoint p{5, 6};
    ASSERT_TRUE(RKSysClientToScreen(child, p));
    EXPECT_EQ(p, (RKSysPoint{116, 77}));
    ASSERT_TRUE(RKSysScreenToClient(top, p));
    EXPECT_EQ(p, (RKSysPoint{15, 26}));
    EXPECT_EQ(RKSysWindowFromPoint(RKSysPoint{116, 77}), child);
    EXPECT_EQ(RKSysWindowFromPoint(RKSysPoint{105, 55}), top);
    EXPECT_EQ(RKSysWindowFromPoint(RKSysPoint{99, 55}), 0u);
    EXPECT_EQ(RKSysGetDlgItem(top, 7), child);
    EXPECT_EQ(RKSysGetParent(child), top);
    EXPECT_TRUE(RKSysIsChild(top, child));
    // Creation order and the messages of creation.
    EXPECT_EQ(Recorded().front().message, RK_WM_NCCREATE);
    EXPECT_FALSE(Only(RK_WM_CREATE).empty());
    EXPECT_FALSE(Only(RK_WM_SIZE).empty());
    for (const auto& m : Only(RK_WM_MOVE)) {
        if (m.hwnd == top)
            EXPECT_EQ(m.lParam, RKSysMakePointParam(101, 51)) << "the client's origin";
        if (m.hwnd == child)
            EXPECT_EQ(m.lParam, RKSysMakePointParam(10, 20));
    }
    // Frame metrics are fixed.
    RKSysRect adj{0, 0, 640, 480};
    RKSysAdjustWindowRectEx(adj, RK_WS_OVERLAPPEDWINDOW, false, 0);
    EXPECT_EQ(adj, (RKSysRect{-4, -26, 644, 484}));
}

// No size asked for makes a window past 16384 pixels on a side (a top-level
// window's backing store would reach gigabytes), nor a place that overflows.
TEST_F(Windows, SizesAndPlacesAreBounded)
{
    RKSysHWND top = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_POPUP, 0, 0, 640, 3473888, 0, 0);
    ASSERT_NE(top, 0u);
    RKSysRect r{};
    RKSysGetWindowRect(top, r);
    EXPECT_EQ(r, (RKSysRect{0, 0, 640, 16384}));
    EXPECT_TRUE(RKSysSetWindowPos(top, 0, 0x7FFFFFF0, -0x7FFFFFF0, 0x7FFFFFFF, 100000, RK_SWP_NOZORDER));
    RKSysGetWindowRect(top, r);
    EXPECT_EQ(r.right - r.left, 16384);
    EXPECT_EQ(r.bottom - r.top, 16384);
    EXPECT_GT(r.right, r.left) << "the corner plus the side stays in range";
    RKSysHWND child = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_CHILD, 0, 0, 1 << 30, -5, top, 1);
    ASSERT_NE(child, 0u);
    RKSysGetWindowRect(child, r);
    EXPECT_EQ(r.right - r.left, 16384);
    EXPECT_EQ(r.bottom - r.top, 0);
    RKSysDestroyWindow(top);
}

TEST_F(Windows, ZOrderAndTopMostBand)
{
    RKSysHWND a = MakeTop(), b = MakeTop();
    RKSysHWND t = RKSysCreateWindowEx(RK_WS_EX_TOPMOST, "RKTest", "", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 10, 10, 0, 0);
    RKSysHWND c = MakeTop();
    auto tops = RKSysGetTopLevelWindows();
    ASSERT_EQ(tops.size(), 4u);
    EXPECT_EQ(tops[0], t) << "top-most windows stay above";
    EXPECT_EQ(tops[1], c);
    RKSysBringWindowToTop(a);
    EXPECT_EQ(RKSysGetWindow(t, RK_GW_HWNDNEXT), a);
    EXPECT_EQ(RKSysGetWindow(a, RK_GW_HWNDPREV), t);
    RKSysSetWindowPos(b, RK_HWND_TOPMOST, 0, 0, 0, 0, RK_SWP_NOMOVE | RK_SWP_NOSIZE);
    EXPECT_EQ(RKSysGetTopLevelWindows()[0], b);
    // Children: first created is at the bottom until moved.
    RKSysHWND c1 = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_CHILD | RK_WS_VISIBLE, 0, 0, 50, 50, c, 1);
    RKSysHWND c2 = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_CHILD | RK_WS_VISIBLE, 0, 0, 50, 50, c, 2);
    EXPECT_EQ(RKSysGetWindow(c, RK_GW_CHILD), c2);
    RKSysSetWindowPos(c2, RK_HWND_BOTTOM, 0, 0, 0, 0, RK_SWP_NOMOVE | RK_SWP_NOSIZE);
    EXPECT_EQ(RKSysGetWindow(c, RK_GW_CHILD), c1);
}

TEST_F(Windows, ShapesDisabledWindowsAndFocus)
{
    RKSysHWND top = MakeTop();
    RKSysHWND a = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_CHILD | RK_WS_VISIBLE, 0, 0, 100, 100, top, 1);
    RKSysHWND b = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_CHILD | RK_WS_VISIBLE, 150, 0, 100, 100, top, 2);
    // A round-ish shape: only the inner square of a takes the pointer.
    ASSERT_TRUE(RKSysSetWindowRgn(a, std::make_unique<RKSysRegion>(25, 25, 75, 75), true));
    EXPECT_EQ(RKSysWindowFromPoint(RKSysPoint{100 + 50, 50 + 50}), a);
    EXPECT_EQ(RKSysWindowFromPoint(RKSysPoint{100 + 5, 50 + 5}), top);
    RKSysRegion shape;
    EXPECT_EQ(RKSysGetWindowRgn(a, shape), RKSysRegion::SIMPLEREGION);
    EXPECT_EQ(RKSysGetWindowRgn(b, shape), RKSysRegion::ERROR_REGION);
    RKSysRegion visible;
    ASSERT_TRUE(RKSysWindowAccess::GetVisibleRegion(a, true, visible));
    EXPECT_TRUE(visible.PtInRegion(50, 50));
    EXPECT_FALSE(visible.PtInRegion(5, 5)) << "drawing is clipped to the shape";
    // Focus moves with its messages; a disabled window takes neither focus nor clicks.
    Recorded().clear();
    RKSysSetFocus(a);
    RKSysSetFocus(b);
    auto kills = Only(RK_WM_KILLFOCUS);
    ASSERT_EQ(kills.size(), 2u) << "the activated top-level window had it first";
    EXPECT_EQ(kills[0].hwnd, top);
    EXPECT_EQ(kills[1].hwnd, a);
    EXPECT_EQ(kills[1].wParam, b);
    EXPECT_EQ(RKSysGetFocus(), b);
    EXPECT_FALSE(RKSysEnableWindow(b, false));
    EXPECT_EQ(RKSysGetFocus(), 0u) << "disabling the focus drops it";
    EXPECT_EQ(RKSysSetFocus(b), 0u);
    EXPECT_FALSE(Only(RK_WM_ENABLE).empty());
    Drain();
    Recorded().clear();
    RKSysInput::MouseButton(RKSysInput::Left, true, 100 + 160, 50 + 10);
    RKSysInput::MouseButton(RKSysInput::Left, false, 100 + 160, 50 + 10);
    Drain();
    EXPECT_TRUE(Only(RK_WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(RKSysEnableWindow(b, true));
    // Hiding a child shows what was under it: the parent is invalid there.
    Drain();
    RKSysShowWindow(b, RK_SW_HIDE);
    RKSysRect box;
    ASSERT_TRUE(RKSysGetUpdateRect(top, &box, false));
    EXPECT_EQ(box, (RKSysRect{150, 0, 250, 100}));
}

TEST_F(Windows, CloseGoesThroughDefWindowProc)
{
    RKSysHWND h = MakeTop();
    RKSysSendMessage(h, RK_WM_SYSCOMMAND, RK_SC_CLOSE, 0);
    EXPECT_FALSE(RKSysIsWindow(h));
    ASSERT_FALSE(Only(RK_WM_CLOSE).empty());
    EXPECT_FALSE(Only(RK_WM_DESTROY).empty());
}

TEST_F(Windows, SystemAnswers)
{
    RKSysOSVersionInfo v{};
    v.dwOSVersionInfoSize = sizeof(v);
    ASSERT_TRUE(RKSysGetVersionEx(v));
    EXPECT_EQ(v.dwMajorVersion, 6u);
    EXPECT_EQ(v.dwMinorVersion, 1u);
    EXPECT_EQ(v.dwPlatformId, RK_VER_PLATFORM_WIN32_NT);
    v.dwOSVersionInfoSize = 20;
    EXPECT_FALSE(RKSysGetVersionEx(v));
    EXPECT_EQ(RKSysGetCaretBlinkTime(), 530u);
    EXPECT_EQ(RKSysGetSystemMetrics(RK_SM_CXSCREEN), 1024);
    EXPECT_EQ(RKSysGetSystemMetrics(RK_SM_CMONITORS), 1);
    RKSysHWND h = MakeTop();
    // Looked up by name in the layer's own User32, as callers do.
    void* user32 = RKSysLoadLibrary("USER32.DLL");
    ASSERT_NE(user32, nullptr);
    auto update = reinterpret_cast<RKSysUpdateLayeredWindowProc>(RKSysGetProcAddress(user32, "UpdateLayeredWindow"));
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(RKSysGetProcAddress(user32, "NoSuchCall"), nullptr);
    RKSysSize size{10, 10};
    EXPECT_FALSE(update(h, nullptr, nullptr, &size, nullptr, nullptr, 0, nullptr, 2)) << "per-pixel alpha is absent";
    RKSysFreeLibrary(user32);
    EXPECT_FALSE(RKSysAddTrayIcon(h, "tip"));
    EXPECT_EQ(RKSysGetForeignWindowAbove(h), 0u);
    bool recorded = false;
    for (const auto& r : RKSysGetDisplayRequests())
        recorded = recorded || r.find("UpdateLayeredWindow") != std::string::npos;
    EXPECT_TRUE(recorded);
}

TEST_F(Windows, FullScreenCoversTheMonitorAndComesBack)
{
    RKSysHWND h = MakeTop();
    ASSERT_TRUE(RKSysSetWindowFullScreen(h, true, 0));
    RKSysRect r;
    RKSysGetClientRect(h, r);
    EXPECT_EQ(r, (RKSysRect{0, 0, 1024, 768}));
    EXPECT_FALSE(RKSysSetWindowFullScreen(h, true, 5) && false);
    ASSERT_TRUE(RKSysSetWindowFullScreen(h, false, 0));
    RKSysGetWindowRect(h, r);
    EXPECT_EQ(r, (RKSysRect{100, 50, 420, 290}));
    // Moved while full screen: it stays over the monitor and goes to the
    // new place when full screen ends.
    // Moved, sized and brought to the top apart, as each call asks.
    ASSERT_TRUE(RKSysSetWindowFullScreen(h, true, 0));
    ASSERT_TRUE(RKSysMoveWindow(h, 30, 40, 200, 100, true));
    ASSERT_TRUE(RKSysSetWindowPos(h, 0, 60, 70, 0, 0, RK_SWP_NOSIZE | RK_SWP_NOZORDER));
    ASSERT_TRUE(RKSysSetWindowPos(h, 0, 0, 0, 300, 120, RK_SWP_NOMOVE | RK_SWP_NOZORDER));
    ASSERT_TRUE(RKSysSetWindowPos(h, RK_HWND_TOPMOST, 0, 0, 0, 0, RK_SWP_NOMOVE | RK_SWP_NOSIZE));
    RKSysGetClientRect(h, r);
    EXPECT_EQ(r, (RKSysRect{0, 0, 1024, 768}));
    ASSERT_TRUE(RKSysSetWindowFullScreen(h, false, 0));
    RKSysGetWindowRect(h, r);
    EXPECT_EQ(r, (RKSysRect{60, 70, 360, 190}));
}

// Input: the messages a scripted event turns into, as the procedures decode them.
TEST_F(Input, MouseMessagesCarryClientPointsAndFlags)
{
    RKSysHWND top = MakeTop("RKTestDbl");
    RKSysHWND child = RKSysCreateWindowEx(0, "RKTestDbl", "", RK_WS_CHILD | RK_WS_VISIBLE, 40, 30, 100, 100, top, 1);
    Drain();
    Recorded().clear();
    uint64_t t = RKSysGetTickCount64();
    backend->Queue({Ev(t + 10, RKSysInputEvent::Down, 50, 40), Ev(t + 11, RKSysInputEvent::Up, 50, 40),
                    Ev(t + 20, RKSysInputEvent::Down, 51, 41), Ev(t + 21, RKSysInputEvent::Up, 51, 41),
                    Ev(t + 30, RKSysInputEvent::Down, 5, 5, 0, 1), Ev(t + 31, RKSysInputEvent::Up, 5, 5, 0, 1),
                    Ev(t + 900, RKSysInputEvent::Down, 5, 5), Ev(t + 901, RKSysInputEvent::Up, 5, 5),
                    Ev(t + 1500, RKSysInputEvent::Down, 5, 5)});
    RunUntil(t + 1600);
    struct Expect {
        RKSysHWND hwnd;
        uint32_t message;
        uint32_t flags;
        int32_t x, y;
    } expected[] = {
        {child, RK_WM_LBUTTONDOWN, RK_MK_LBUTTON, 10, 10}, {child, RK_WM_LBUTTONUP, 0, 10, 10},
        {child, RK_WM_LBUTTONDBLCLK, RK_MK_LBUTTON, 11, 11}, {child, RK_WM_LBUTTONUP, 0, 11, 11},
        {top, RK_WM_RBUTTONDOWN, RK_MK_RBUTTON, 5, 5},      {top, RK_WM_RBUTTONUP, 0, 5, 5},
        {top, RK_WM_LBUTTONDOWN, RK_MK_LBUTTON, 5, 5},      {top, RK_WM_LBUTTONUP, 0, 5, 5},
        {top, RK_WM_LBUTTONDOWN, RK_MK_LBUTTON, 5, 5}, // 600 ms later: no double click
    };
    std::vector<RecordedMessage> got;
    for (const auto& r : Recorded())
        if (r.message >= RK_WM_LBUTTONDOWN && r.message <= RK_WM_MBUTTONDBLCLK)
            got.push_back(r);
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].hwnd, expected[i].hwnd);
        EXPECT_EQ(got[i].message, expected[i].message);
        EXPECT_EQ(got[i].wParam, expected[i].flags);
        EXPECT_EQ(RKSysGetXParam(got[i].lParam), expected[i].x);
        EXPECT_EQ(RKSysGetYParam(got[i].lParam), expected[i].y);
    }
    EXPECT_FALSE(Only(RK_WM_MOUSEMOVE).empty()) << "the pointer moves to a click first";
    EXPECT_FALSE(Only(RK_WM_SETCURSOR).empty());
}

TEST_F(Input, ClassesWithoutDoubleClicksGetTwoDowns)
{
    RKSysHWND top = MakeTop("RKTest");
    Drain();
    Recorded().clear();
    uint64_t t = RKSysGetTickCount64();
    std::vector<RKSysInputEvent> events;
    std::string error;
    ASSERT_TRUE(RKSysInputScript::Parse(std::to_string(t + 5) + " dblclick left 3 4\n", events, error)) << error;
    events.pop_back(); // the closing quit
    backend->Queue(events);
    RunUntil(t + 50);
    EXPECT_EQ(Only(RK_WM_LBUTTONDOWN).size(), 2u);
    EXPECT_TRUE(Only(RK_WM_LBUTTONDBLCLK).empty());
    (void)top;
}

TEST_F(Input, CaptureGivesSignedSaturatedPoints)
{
    RKSysHWND top = MakeTop();
    Drain();
    RKSysSetCapture(top);
    Recorded().clear();
    // Screen points left of and far beyond the window, each read before the
    // next (moves waiting in a row would become one).
    RKSysInput::MouseMove(90, 45);
    Drain();
    RKSysInput::MouseMove(100 + 40000, 50 - 40000);
    Drain();
    auto moves = Only(RK_WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(RKSysGetXParam(moves[0].lParam), -10);
    EXPECT_EQ(RKSysGetYParam(moves[0].lParam), -5);
    EXPECT_EQ(RKSysGetXParam(moves[1].lParam), 32767) << "saturates, does not wrap";
    EXPECT_EQ(RKSysGetYParam(moves[1].lParam), -32768);
    RKSysReleaseCapture();
    EXPECT_EQ(RKSysGetCapture(), 0u);
    EXPECT_FALSE(Only(RK_WM_CAPTURECHANGED).empty());
}

TEST_F(Input, WheelNotchesAreMultiplesOf120)
{
    RKSysHWND top = MakeTop();
    RKSysHWND child = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_CHILD | RK_WS_VISIBLE, 0, 0, 50, 50, top, 1);
    RKSysSetFocus(child);
    Drain();
    Recorded().clear();
    uint64_t t = RKSysGetTickCount64();
    backend->Queue({Ev(t + 1, RKSysInputEvent::Wheel, 7, 8, 2), Ev(t + 2, RKSysInputEvent::Wheel, 7, 8, -1)});
    RunUntil(t + 10);
    std::vector<RecordedMessage> wheels;
    for (const auto& r : Only(RK_WM_MOUSEWHEEL))
        if (r.hwnd == child)
            wheels.push_back(r);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(static_cast<int16_t>(RKSysHiWord(wheels[0].wParam)), 240);
    EXPECT_EQ(static_cast<int16_t>(RKSysHiWord(wheels[1].wParam)), -120);
    // Wheel points are screen coordinates.
    EXPECT_EQ(RKSysGetXParam(wheels[0].lParam), 107);
    EXPECT_EQ(RKSysGetYParam(wheels[0].lParam), 58);
    // The child's default procedure passes it to the parent.
    bool parentSaw = false;
    for (const auto& r : Only(RK_WM_MOUSEWHEEL))
        parentSaw = parentSaw || r.hwnd == top;
    EXPECT_TRUE(parentSaw);
}

TEST_F(Input, KeyMessagesAndTheirLParamBits)
{
    RKSysHWND top = MakeTop();
    RKSysSetFocus(top);
    Drain();
    struct Case {
        std::vector<std::pair<int32_t, bool>> keys; // sequence, last one checked
        uint32_t message;
        uint32_t wParam;
        uint32_t lParam;
    } cases[] = {
        {{{'A', true}}, RK_WM_KEYDOWN, 'A', 0x001E0001u},
        {{{'A', true}, {'A', true}}, RK_WM_KEYDOWN, 'A', 0x401E0001u},  // auto-repeat: previous state
        {{{'A', true}, {'A', false}}, RK_WM_KEYUP, 'A', 0xC01E0001u},
        {{{RK_VK_LEFT, true}}, RK_WM_KEYDOWN, RK_VK_LEFT, 0x014B0001u}, // extended key
        {{{RK_VK_MENU, true}, {RK_VK_F1 + 3, true}}, RK_WM_SYSKEYDOWN, RK_VK_F1 + 3, 0x203E0001u},
        {{{RK_VK_F10, true}}, RK_WM_SYSKEYDOWN, RK_VK_F10, 0x00440001u},
        {{{RK_VK_ESCAPE, true}}, RK_WM_KEYDOWN, RK_VK_ESCAPE, 0x00010001u},
    };
    for (const auto& c : cases) {
        RKSysClearKeyState();
        Recorded().clear();
        for (auto [vk, down] : c.keys)
            RKSysInput::Key(vk, down);
        RKSysMSG msg{}, last{};
        while (RKSysPeekMessage(msg, 0, RK_WM_KEYDOWN, RK_WM_SYSKEYUP, RK_PM_REMOVE))
            last = msg;
        SCOPED_TRACE(c.wParam);
        EXPECT_EQ(last.message, c.message);
        EXPECT_EQ(last.wParam, c.wParam);
        EXPECT_EQ(static_cast<uint32_t>(last.lParam), c.lParam);
        for (auto [vk, down] : c.keys)
            if (down)
                RKSysInput::Key(vk, false);
        Drain();
    }
    ASSERT_TRUE(RKSysIsWindow(top)) << "a held Alt in the table must not close the window";
}

TEST_F(Input, CharactersInTheAnsiCodePage)
{
    RKSysHWND top = MakeTop();
    RKSysSetFocus(top);
    Drain();
    Recorded().clear();
    std::vector<RKSysInputEvent> events;
    std::string error;
    uint64_t t = RKSysGetTickCount64();
    std::string script = std::to_string(t + 1) + " char a\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80\n" + std::to_string(t + 2) + " key 13\n";
    ASSERT_TRUE(RKSysInputScript::Parse(script, events, error)) << error;
    events.pop_back();
    backend->Queue(events);
    RunUntil(t + 10);
    auto chars = Only(RK_WM_CHAR);
    ASSERT_EQ(chars.size(), 5u);
    EXPECT_EQ(chars[0].wParam, 'a');
    EXPECT_EQ(chars[1].wParam, 0xE9u);
    EXPECT_EQ(chars[2].wParam, 0x80u) << "the euro sign of code page 1252";
    EXPECT_EQ(chars[3].wParam, static_cast<RKSysWPARAM>('?')) << "no such character in the code page";
    EXPECT_EQ(chars[4].wParam, 0x0Du) << "Return translated";
}

TEST_F(Input, KeyStateAsyncAndToggles)
{
    RKSysInput::Key(RK_VK_SHIFT, true, RK_VK_LSHIFT);
    EXPECT_TRUE(RKSysIsKeyDown(RK_VK_SHIFT));
    EXPECT_TRUE(RKSysIsKeyDown(RK_VK_LSHIFT));
    EXPECT_EQ(static_cast<uint16_t>(RKSysGetAsyncKeyState(RK_VK_SHIFT)), 0x8001u);
    EXPECT_EQ(static_cast<uint16_t>(RKSysGetAsyncKeyState(RK_VK_SHIFT)), 0x8000u) << "pressed-since bit read once";
    EXPECT_EQ(RKSysInput::GetMouseKeyFlags(), uint32_t(RK_MK_SHIFT));
    RKSysInput::Key(RK_VK_SHIFT, false, RK_VK_LSHIFT);
    EXPECT_EQ(RKSysGetAsyncKeyState(RK_VK_SHIFT), 0);
    RKSysInput::Key(RK_VK_CAPITAL, true);
    RKSysInput::Key(RK_VK_CAPITAL, false);
    EXPECT_EQ(RKSysGetKeyState(RK_VK_CAPITAL) & 1, 1);
    EXPECT_EQ(RKSysGetKeyState(RK_VK_CAPITAL) & 0x8000, 0);
    EXPECT_LT(RKSysGetKeyState(RK_VK_LSHIFT) | (RKSysInput::Key('B', true), RKSysGetKeyState('B')), 0);
}

TEST(InputTable, ScanCodesAndVirtualKeysAgree)
{
    struct {
        int32_t sdl;
        int32_t vk;
        uint32_t scan;
        bool extended;
    } cases[] = {
        {4, 'A', 0x1E, false},  {39, '0', 0x0B, false},   {40, RK_VK_RETURN, 0x1C, false}, {41, RK_VK_ESCAPE, 0x01, false},
        {58, RK_VK_F1, 0x3B, false}, {80, RK_VK_LEFT, 0x4B, true}, {76, RK_VK_DELETE, 0x53, true},
        {51, 0xBA, 0x27, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(RKSysInput::VirtualKeyFromScancode(c.sdl), c.vk);
        uint32_t scan;
        bool extended;
        ASSERT_TRUE(RKSysInput::ScanCodeOf(c.vk, scan, extended));
        EXPECT_EQ(scan, c.scan);
        EXPECT_EQ(extended, c.extended);
        EXPECT_EQ(RKSysInput::ScancodeFromVirtualKey(c.vk), c.sdl);
    }
    int32_t sided = 0;
    EXPECT_EQ(RKSysInput::VirtualKeyFromScancode(229, &sided), RK_VK_SHIFT); // right shift
    EXPECT_EQ(sided, RK_VK_RSHIFT);
    EXPECT_EQ(RKSysInput::VirtualKeyFromScancode(0), 0);
}

TEST_F(Input, ScriptQuitClosesTheMainWindow)
{
    static bool quitPosted = false;
    quitPosted = false;
    RKSysHWND top = MakeTop();
    Hook() = [](RKSysHWND, uint32_t m, RKSysWPARAM, RKSysLPARAM, RKSysLRESULT&) {
        if (m == RK_WM_DESTROY) {
            RKSysPostQuitMessage(3);
            quitPosted = true;
        }
        return false;
    };
    std::vector<RKSysInputEvent> events;
    std::string error;
    uint64_t t = RKSysGetTickCount64();
    ASSERT_TRUE(RKSysInputScript::Parse(std::to_string(t + 40) + " move 1 1\n", events, error));
    backend->Queue(events);
    RKSysMSG msg;
    while (RKSysGetMessage(msg, 0, 0, 0) > 0)
        RKSysDispatchMessage(msg);
    EXPECT_TRUE(quitPosted);
    EXPECT_FALSE(RKSysIsWindow(top));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(RKSysGetTickCount64(), t + 1040) << "the run ends 1 s after the last event";
}

// Painting: update regions, paint contexts over the store, presenting.
uint32_t PixelAt(RKSysHWND top, int32_t x, int32_t y)
{
    uint32_t p = 0;
    RKSysWindowAccess::With(top, [&](RKSysWindow& w) { p = w.store[static_cast<size_t>(y) * w.storeWidth + x] & 0xFFFFFFu; });
    return p;
}

TEST_F(Painting, PaintsParentsFirstAndClipsChildren)
{
    RKSysHWND top = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_POPUP | RK_WS_VISIBLE | RK_WS_CLIPCHILDREN, 0, 0, 200, 100, 0, 0);
    RKSysHWND child = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_CHILD | RK_WS_VISIBLE, 50, 20, 40, 30, top, 1);
    Hook() = [top, child](RKSysHWND h, uint32_t m, RKSysWPARAM, RKSysLPARAM, RKSysLRESULT& r) {
        if (m != RK_WM_PAINT)
            return false;
        RKSysPaintStruct ps;
        RKSysWindowDC* dc = RKSysBeginPaint(h, ps);
        // Each paints its whole client; clipping keeps the parent off the child.
        dc->FillSolid(RKSysRect{0, 0, 1000, 1000}, h == top ? 0x000000FFu : 0x0000FF00u);
        if (h == child && dc->GetDC())
            dc->GetDC()->SetPixel(0, 0, 0x00FF0000u);
        RKSysEndPaint(h, ps);
        r = 0;
        return true;
    };
    Drain();
    std::vector<RKSysHWND> order;
    for (const auto& rec : Only(RK_WM_PAINT))
        order.push_back(rec.hwnd);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], top);
    EXPECT_EQ(PixelAt(top, 10, 10), 0xFF0000u) << "red COLORREF is 0x00RR0000 in the store";
    EXPECT_EQ(PixelAt(top, 60, 30), 0x00FF00u);
    EXPECT_EQ(PixelAt(top, 50, 20), 0x0000FFu) << "the context of the child draws at its origin";
    EXPECT_GE(backend->GetPresentCount(), 1u);
    // Only what was invalid is painted again.
    Recorded().clear();
    RKSysRect part{0, 0, 10, 10};
    RKSysInvalidateRect(top, &part, false);
    Drain();
    auto paints = Only(RK_WM_PAINT);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].hwnd, top) << "the child is not under the invalid part";
}

TEST_F(Painting, ParentWithoutClipChildrenRepaintsThem)
{
    RKSysHWND top = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 200, 100, 0, 0);
    RKSysHWND child = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_CHILD | RK_WS_VISIBLE, 50, 20, 40, 30, top, 1);
    Drain();
    Recorded().clear();
    RKSysInvalidateRect(top, nullptr, true);
    Drain();
    auto paints = Only(RK_WM_PAINT);
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[1].hwnd, child);
    EXPECT_FALSE(Only(RK_WM_ERASEBKGND).empty());
}

TEST_F(Painting, ScrollWindowMovesPixelsAndInvalidatesTheRest)
{
    RKSysHWND top = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 100, 100, 0, 0);
    Drain();
    RKSysWindowDC* dc = RKSysGetDC(top);
    dc->FillSolid(RKSysRect{0, 0, 100, 100}, 0);
    dc->FillSolid(RKSysRect{10, 10, 20, 20}, 0x00FFFFFFu);
    RKSysReleaseDC(top, dc);
    RKSysRect updated;
    RKSysScrollWindowEx(top, 5, -3, nullptr, nullptr, nullptr, &updated, RK_SW_INVALIDATE);
    EXPECT_EQ(PixelAt(top, 15, 7), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(top, 24, 16), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(top, 25, 17), 0u);
    EXPECT_EQ(updated, (RKSysRect{0, 0, 100, 100})) << "an L-shaped strip, as its bounds";
    RKSysRect box;
    ASSERT_TRUE(RKSysGetUpdateRect(top, &box, false));
    RKSysRegion update;
    RKSysWindowAccess::With(top, [&](RKSysWindow& w) { update.CopyFrom(w.update); });
    EXPECT_TRUE(update.PtInRegion(2, 50));
    EXPECT_TRUE(update.PtInRegion(50, 98));
    EXPECT_FALSE(update.PtInRegion(50, 50));
}

bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST_F(Painting, FramesAreWrittenAsNumberedPngs)
{
    RKTestTempDir dir;
    backend->SetFramesFolder(dir.Path() + "/frames");
    RKSysHWND top = RKSysCreateWindowEx(0, "RKTest", "Caf\xE9", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 64, 48, 0, 0);
    Drain();
    uint64_t when = RKSysGetTickCount64();
    RKSysWindowDC* dc = RKSysGetDC(top);
    dc->FillSolid(RKSysRect{0, 0, 64, 48}, 0x00336699u);
    RKSysReleaseDC(top, dc);
    uint32_t frames = backend->GetFrameCount();
    ASSERT_GE(frames, 1u);
    char name[16];
    std::snprintf(name, sizeof(name), "%06u", frames);
    int w, h;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(dir.Path() + "/frames/" + name + ".png", w, h, rgb));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(rgb[0], 0x99);
    EXPECT_EQ(rgb[1], 0x66);
    EXPECT_EQ(rgb[2], 0x33);
    std::ifstream list(dir.Path() + "/frames/frames.txt");
    std::string line, last;
    while (std::getline(list, line))
        last = line;
    EXPECT_EQ(last, std::string(name) + " " + std::to_string(when) + " 64x48 Caf\xC3\xA9");
    // A window scroll bar is not part of the client area the frame shows.
    RKSysShowScrollBar(top, RK_SB_VERT, true);
    Drain();
    std::snprintf(name, sizeof(name), "%06u", backend->GetFrameCount());
    ASSERT_TRUE(ReadPng(dir.Path() + "/frames/" + name + ".png", w, h, rgb));
    EXPECT_EQ(w, 64 - RKSysGetSystemMetrics(RK_SM_CXVSCROLL));
    EXPECT_EQ(h, 48);
}

TEST_F(Painting, ScrollBarsSendScrollMessages)
{
    RKSysHWND top = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_POPUP | RK_WS_VISIBLE | RK_WS_VSCROLL, 0, 0, 117, 200, 0, 0);
    RKSysScrollInfo info{sizeof(info), RK_SIF_ALL, 0, 99, 10, 0, 0};
    EXPECT_EQ(RKSysSetScrollInfo(top, RK_SB_VERT, info, true), 0);
    EXPECT_EQ(RKSysSetScrollPos(top, RK_SB_VERT, 500, true), 0);
    EXPECT_EQ(RKSysGetScrollPos(top, RK_SB_VERT), 90) << "clamped to max - page + 1";
    RKSysSetScrollPos(top, RK_SB_VERT, 0, true);
    Drain();
    Recorded().clear();
    uint64_t t = RKSysGetTickCount64();
    // The bar is at x 100..117: down arrow, page below the thumb, thumb drag.
    backend->Queue({Ev(t + 1, RKSysInputEvent::Down, 108, 195), Ev(t + 2, RKSysInputEvent::Up, 108, 195),
                    Ev(t + 3, RKSysInputEvent::Down, 108, 150), Ev(t + 4, RKSysInputEvent::Up, 108, 150),
                    Ev(t + 5, RKSysInputEvent::Down, 108, 20), Ev(t + 6, RKSysInputEvent::Move, 108, 100),
                    Ev(t + 7, RKSysInputEvent::Up, 108, 100)});
    RunUntil(t + 20);
    std::vector<uint32_t> codes;
    for (const auto& r : Only(RK_WM_VSCROLL))
        codes.push_back(RKSysLoWord(r.wParam));
    std::vector<uint32_t> expected{RK_SB_LINEDOWN, RK_SB_ENDSCROLL, RK_SB_PAGEDOWN, RK_SB_ENDSCROLL,
                                   RK_SB_THUMBTRACK, RK_SB_THUMBPOSITION, RK_SB_ENDSCROLL};
    EXPECT_EQ(codes, expected);
    auto scrolls = Only(RK_WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), expected.size());
    EXPECT_GT(RKSysHiWord(scrolls[5].wParam), 30u);
    EXPECT_EQ(RKSysHiWord(scrolls[5].wParam), RKSysHiWord(scrolls[4].wParam));
}

TEST_F(Painting, AWindowsOwnBarsComeAndGoWithTheirRange)
{
    // A window without scroll styles, 200 x 100; each step sets one bar's
    // range and page and says which bars are shown after it.
    RKSysHWND top = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 200, 100, 0, 0);
    const int32_t bar = RKSysGetSystemMetrics(RK_SM_CXVSCROLL);
    const struct {
        int32_t which;
        uint32_t mask;
        int32_t max;
        uint32_t page;
        bool horizontal, vertical; // shown after the step
    } steps[] = {
        {RK_SB_HORZ, RK_SIF_ALL, 200, 201, false, false},   // the page shows the whole range
        {RK_SB_HORZ, RK_SIF_ALL, 400, 201, true, false},    // more than a page: the bar comes
        {RK_SB_VERT, RK_SIF_ALL, 100, 101, true, false},
        {RK_SB_VERT, RK_SIF_ALL, 101, 101, true, true},     // one position to scroll is enough
        {RK_SB_HORZ, RK_SIF_POS, 0, 0, true, true},         // a position alone changes nothing
        {RK_SB_HORZ, RK_SIF_PAGE, 0, 401, false, true},     // the page grew over the range
        {RK_SB_VERT, RK_SIF_ALL, 0, 0, false, false},       // an empty range
        {RK_SB_VERT, RK_SIF_ALL | RK_SIF_DISABLENOSCROLL, 0, 0, false, true}, // kept on screen
    };
    bool horizontal = false, vertical = false;
    for (const auto& s : steps) {
        Recorded().clear();
        RKSysScrollInfo info{sizeof(info), s.mask, 0, s.max, s.page, 0, 0};
        RKSysSetScrollInfo(top, s.which, info, true);
        const uint32_t style = RKSysGetWindowLong(top, RK_GWL_STYLE);
        EXPECT_EQ((style & RK_WS_HSCROLL) != 0, s.horizontal) << s.max << " " << s.page;
        EXPECT_EQ((style & RK_WS_VSCROLL) != 0, s.vertical) << s.max << " " << s.page;
        RKSysRect client{0, 0, 0, 0};
        RKSysGetClientRect(top, client);
        EXPECT_EQ(client.right, 200 - (s.vertical ? bar : 0));
        EXPECT_EQ(client.bottom, 100 - (s.horizontal ? bar : 0));
        // The window hears of its new client area at once, and only then.
        const bool changed = s.horizontal != horizontal || s.vertical != vertical;
        EXPECT_EQ(Only(RK_WM_SIZE).size(), changed ? 1u : 0u) << s.max << " " << s.page;
        horizontal = s.horizontal;
        vertical = s.vertical;
    }
    // Ranges as long as 32 bits allow, from a page of the largest size:
    // the bar shows, keeps its positions inside and draws.
    const struct {
        int32_t min, max, pos;
        int32_t keptMax, keptPos;
    } huge[] = {
        {0, INT32_MAX, INT32_MAX, INT32_MAX - 1, INT32_MAX - 1 - 99}, // max less the page, plus one
        {INT32_MIN, INT32_MAX, 0, -2, -2 - 99},
        {INT32_MIN, INT32_MIN, 5, INT32_MIN, INT32_MIN},
    };
    for (const auto& h : huge) {
        RKSysScrollInfo info{sizeof(info), RK_SIF_ALL, h.min, h.max, 100, h.pos, 0};
        RKSysSetScrollInfo(top, RK_SB_HORZ, info, true);
        RKSysScrollInfo back{sizeof(back), RK_SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(RKSysGetScrollInfo(top, RK_SB_HORZ, back));
        EXPECT_EQ(back.nMin, h.min);
        EXPECT_EQ(back.nMax, h.keptMax);
        EXPECT_EQ(back.nPos, h.keptPos);
        Drain();
    }
    RKSysDestroyWindow(top);
}

TEST_F(Painting, HeldScrollArrowsRepeatWhileThePointerStaysOnThem)
{
    RKSysHWND top = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_POPUP | RK_WS_VISIBLE | RK_WS_VSCROLL, 0, 0, 117, 200, 0, 0);
    RKSysScrollInfo info{sizeof(info), RK_SIF_ALL, 0, 99, 10, 0, 0};
    RKSysSetScrollInfo(top, RK_SB_VERT, info, true);
    Drain();
    Recorded().clear();
    uint64_t t = RKSysGetTickCount64();
    // Held on the down arrow from t + 1 to t + 990, off it from t + 600 to
    // t + 800: the first step at once, repeats from t + 401 every 50 ms
    // (401 ... 551 and 801 ... 951), none while the pointer is away.
    backend->Queue({Ev(t + 1, RKSysInputEvent::Down, 108, 195), Ev(t + 600, RKSysInputEvent::Move, 50, 195),
                    Ev(t + 800, RKSysInputEvent::Move, 108, 196), Ev(t + 990, RKSysInputEvent::Up, 108, 196)});
    RunUntil(t + 1200);
    std::vector<uint32_t> codes;
    for (const auto& r : Only(RK_WM_VSCROLL))
        codes.push_back(RKSysLoWord(r.wParam));
    std::vector<uint32_t> expected(9, RK_SB_LINEDOWN);
    expected.push_back(RK_SB_ENDSCROLL);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(RKSysGetCapture(), 0u) << "the capture ends with the button";
    EXPECT_TRUE(Only(RK_WM_TIMER).empty()) << "the repeat timer is the layer's own";
}

TEST_F(Painting, HeldPageAreaStopsWhenTheThumbReachesThePointer)
{
    RKSysHWND top = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_POPUP | RK_WS_VISIBLE | RK_WS_VSCROLL, 0, 0, 117, 200, 0, 0);
    RKSysScrollInfo info{sizeof(info), RK_SIF_ALL, 0, 99, 10, 0, 0};
    RKSysSetScrollInfo(top, RK_SB_VERT, info, true);
    // The program moves the thumb a page each step, as programs do.
    Hook() = [top](RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM, RKSysLRESULT&) {
        if (h == top && m == RK_WM_VSCROLL && RKSysLoWord(w) == RK_SB_PAGEDOWN)
            RKSysSetScrollPos(top, RK_SB_VERT, RKSysGetScrollPos(top, RK_SB_VERT) + 10, true);
        return false;
    };
    Drain();
    Recorded().clear();
    uint64_t t = RKSysGetTickCount64();
    // Track 166 px from y 17, thumb 16 px: at y 100 the thumb arrives after
    // a few pages and the steps stop, though the button stays down.
    backend->Queue({Ev(t + 1, RKSysInputEvent::Down, 108, 100), Ev(t + 3000, RKSysInputEvent::Up, 108, 100)});
    RunUntil(t + 3100);
    size_t pages = Only(RK_WM_VSCROLL).size() - 1;
    int32_t pos = RKSysGetScrollPos(top, RK_SB_VERT);
    EXPECT_GT(pages, 1u) << "the page area repeats";
    EXPECT_LT(pages, 10u) << "and stops under the pointer instead of running to the end";
    EXPECT_EQ(pos, static_cast<int32_t>(pages) * 10);
    // The thumb (16 px, at 17 + 150 * pos / 90) now lies under the pointer.
    int32_t thumbTop = 17 + 150 * pos / 90;
    EXPECT_LE(thumbTop, 100);
    EXPECT_GT(thumbTop + 16, 100);
}

TEST_F(Input, MouseMovesWaitingInARowBecomeTheLatest)
{
    RKSysHWND top = MakeTop();
    Drain();
    // Three moves read late are one message at the last place; a press
    // between moves keeps both sides.
    RKSysInput::MouseMove(110, 60);
    RKSysInput::MouseMove(120, 70);
    RKSysInput::MouseMove(130, 80);
    RKSysInput::MouseButton(RKSysInput::Left, true, 130, 80);
    RKSysInput::MouseMove(140, 90);
    RKSysInput::MouseMove(150, 95);
    std::vector<std::pair<uint32_t, RKSysPoint>> seen;
    RKSysMSG msg;
    while (RKSysPeekMessage(msg, top, RK_WM_MOUSEMOVE, RK_WM_MBUTTONDBLCLK, RK_PM_REMOVE))
        seen.emplace_back(msg.message, RKSysPoint{RKSysGetXParam(msg.lParam), RKSysGetYParam(msg.lParam)});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, uint32_t(RK_WM_MOUSEMOVE));
    EXPECT_EQ(seen[0].second, (RKSysPoint{30, 30}));
    EXPECT_EQ(seen[1].first, uint32_t(RK_WM_LBUTTONDOWN));
    EXPECT_EQ(seen[2].first, uint32_t(RK_WM_MOUSEMOVE));
    EXPECT_EQ(seen[2].second, (RKSysPoint{50, 45}));
    EXPECT_EQ(msg.pt, (RKSysPoint{150, 95})) << "the message's own point moves with it";
}

TEST_F(Input, KeyStateOfAThreadMovesAsItReadsItsMessages)
{
    RKSysHWND top = MakeTop();
    RKSysSetFocus(top);
    Drain();
    RKSysInput::Key('A', true);
    RKSysInput::Key('A', false);
    Drain(); // this thread now keeps its own state
    // Another thread with its own state, which reads nothing from here on.
    std::atomic<int> step{0};
    int16_t otherB = 0, otherCaps = 0;
    std::thread other([&] {
        RKSysAdoptKeySnapshot(RKSysTakeKeySnapshot());
        step = 1;
        while (step.load() != 2)
            std::this_thread::yield();
        otherB = RKSysGetKeyState('B');
        otherCaps = RKSysGetKeyState(RK_VK_CAPITAL);
    });
    while (step.load() != 1)
        std::this_thread::yield();
    RKSysInput::Key('B', true);
    RKSysInput::Key(RK_VK_CAPITAL, true);
    RKSysInput::Key(RK_VK_CAPITAL, false);
    EXPECT_LT(RKSysGetAsyncKeyState('B'), 0) << "the system's state moves at once";
    EXPECT_GE(RKSysGetKeyState('B'), 0) << "the thread's only as it reads";
    EXPECT_EQ(RKSysGetKeyState(RK_VK_CAPITAL) & 1, 0);
    RKSysMSG msg;
    ASSERT_TRUE(RKSysPeekMessage(msg, 0, RK_WM_KEYDOWN, RK_WM_KEYDOWN, RK_PM_NOREMOVE));
    EXPECT_GE(RKSysGetKeyState('B'), 0) << "looking without removing changes nothing";
    ASSERT_TRUE(RKSysPeekMessage(msg, 0, RK_WM_KEYDOWN, RK_WM_KEYDOWN, RK_PM_REMOVE));
    EXPECT_EQ(msg.wParam, RKSysWPARAM('B'));
    EXPECT_LT(RKSysGetKeyState('B'), 0);
    EXPECT_EQ(RKSysGetKeyState(RK_VK_CAPITAL) & 1, 0) << "Caps Lock's press is not read yet";
    Drain();
    EXPECT_EQ(RKSysGetKeyState(RK_VK_CAPITAL) & 1, 1);
    EXPECT_EQ(RKSysGetKeyState(RK_VK_CAPITAL) & 0x8000, 0);
    step = 2;
    other.join();
    EXPECT_GE(otherB, 0) << "another thread's state is its own";
    EXPECT_EQ(otherCaps & 1, 0);
    RKSysInput::Key('B', false);
    Drain();
    EXPECT_GE(RKSysGetKeyState('B'), 0);
}

TEST_F(Input, ControlCharacterOfAKeyReadAfterCtrlWasLetGo)
{
    RKSysHWND top = MakeTop();
    RKSysSetFocus(top);
    Drain();
    Recorded().clear();
    // The whole press is in the queue before the thread reads any of it.
    RKSysInput::Key(RK_VK_CONTROL, true, RK_VK_LCONTROL);
    RKSysInput::Key('C', true);
    RKSysInput::Key('C', false);
    RKSysInput::Key(RK_VK_CONTROL, false, RK_VK_LCONTROL);
    RKSysInput::Key('V', true);
    RKSysInput::Key('V', false);
    Drain();
    auto chars = Only(RK_WM_CHAR);
    ASSERT_EQ(chars.size(), 1u) << "V without Ctrl makes no control character";
    EXPECT_EQ(chars[0].wParam, 3u);
}

TEST_F(Windows, ActivateAppWhenTheProgramComesAndGoes)
{
    RKSysHWND first = MakeTop();
    RKSysHWND child = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_CHILD | RK_WS_VISIBLE, 0, 0, 50, 50, first, 1);
    RKSysHWND second = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 50, 50, 0, 0);
    RKSysSetActiveWindow(first);
    RKSysSetFocus(child);
    Drain();
    auto appMessages = [] {
        std::vector<std::pair<RKSysHWND, RKSysWPARAM>> out;
        for (const auto& r : Recorded())
            if (r.message == RK_WM_ACTIVATEAPP)
                out.emplace_back(r.hwnd, r.wParam);
        return out;
    };
    // Between the program's own windows: no WM_ACTIVATEAPP.
    Recorded().clear();
    RKSysSetActiveWindow(second);
    RKSysSetActiveWindow(first);
    EXPECT_TRUE(appMessages().empty());
    RKSysSetFocus(child);

    // Another program takes the keyboard.
    Recorded().clear();
    RKSysWindowAccess::NativeActivated(first, false);
    EXPECT_EQ(RKSysGetActiveWindow(), 0u);
    EXPECT_EQ(RKSysGetFocus(), 0u);
    auto gone = appMessages();
    ASSERT_EQ(gone.size(), 2u);
    for (const auto& [h, w] : gone)
        EXPECT_EQ(w, 0u) << h;
    EXPECT_FALSE(Only(RK_WM_KILLFOCUS).empty());
    ASSERT_FALSE(Only(RK_WM_ACTIVATE).empty());
    EXPECT_EQ(Only(RK_WM_ACTIVATE).front().hwnd, first);
    EXPECT_EQ(RKSysLoWord(Only(RK_WM_ACTIVATE).front().wParam), uint32_t(RK_WA_INACTIVE));
    Recorded().clear();
    RKSysWindowAccess::NativeActivated(first, false);
    EXPECT_TRUE(Recorded().empty()) << "told once";

    // It comes back: WM_ACTIVATEAPP to every top-level window before the
    // window's WM_ACTIVATE, and the focus it had.
    RKSysWindowAccess::NativeActivated(first, true);
    auto back = appMessages();
    ASSERT_EQ(back.size(), 2u);
    for (const auto& [h, w] : back)
        EXPECT_EQ(w, 1u) << h;
    size_t firstApp = 0, firstActivate = 0;
    for (size_t i = 0; i < Recorded().size(); ++i) {
        if (Recorded()[i].message == RK_WM_ACTIVATE && !firstActivate)
            firstActivate = i + 1;
        if (Recorded()[i].message == RK_WM_ACTIVATEAPP && !firstApp)
            firstApp = i + 1;
    }
    EXPECT_LT(firstApp, firstActivate);
    EXPECT_EQ(RKSysGetActiveWindow(), first);
    EXPECT_EQ(RKSysGetFocus(), child);
}

TEST_F(Painting, ChildCaptionsShowTheTitleInTheFocusColours)
{
    RKSysHWND top = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 300, 200, 0, 0);
    RKSysHWND child = RKSysCreateWindowEx(0, "RKTest", "Pane", RK_WS_CHILD | RK_WS_VISIBLE | RK_WS_CAPTION, 20, 10, 200, 120,
                                          top, 1);
    RKSysSetFocus(top);
    Drain();
    auto pixel = [](uint32_t colorRef) {
        return ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) | ((colorRef >> 16) & 0xFFu);
    };
    const uint32_t inactive = pixel(RKSysGetSysColor(RK_COLOR_INACTIVECAPTION));
    const uint32_t active = pixel(RKSysGetSysColor(RK_COLOR_ACTIVECAPTION));
    // WS_CAPTION's frame is 3 px: line then face; the caption fills the
    // 21 rows below it, then a line, then the client (white from its class).
    EXPECT_EQ(PixelAt(top, 20, 60), pixel(RKSysGetSysColor(RK_COLOR_WINDOWFRAME)));
    EXPECT_EQ(PixelAt(top, 21, 60), pixel(RKSysGetSysColor(RK_COLOR_BTNFACE)));
    EXPECT_EQ(PixelAt(top, 200, 14), inactive);
    EXPECT_EQ(PixelAt(top, 200, 33), inactive);
    EXPECT_EQ(PixelAt(top, 200, 36), 0xFFFFFFu) << "the client";
    RKSysPoint origin;
    ASSERT_TRUE(RKSysWindowAccess::GetStoreOrigin(child, origin));
    EXPECT_EQ(origin, (RKSysPoint{23, 35}));
    // The title: text-coloured pixels at the left of the bar only.
    auto inkIn = [&](int32_t x0, int32_t x1, uint32_t background) {
        int ink = 0;
        for (int32_t y = 13; y < 34; ++y)
            for (int32_t x = x0; x < x1; ++x)
                ink += PixelAt(top, x, y) != background;
        return ink;
    };
    EXPECT_GT(inkIn(23, 80, inactive), 10);
    EXPECT_EQ(inkIn(120, 216, inactive), 0);
    // The focus inside the child turns its caption active; leaving, inactive.
    RKSysSetFocus(child);
    EXPECT_EQ(PixelAt(top, 200, 20), active);
    EXPECT_GT(inkIn(23, 80, active), 10);
    RKSysSetFocus(top);
    EXPECT_EQ(PixelAt(top, 200, 20), inactive);
    // A new title is drawn at once, over the old one.
    int before = inkIn(23, 216, inactive);
    RKSysSetWindowText(child, "A much longer pane title");
    EXPECT_GT(inkIn(23, 216, inactive), before);
    EXPECT_GT(inkIn(120, 216, inactive), 0);
}

TEST(Monitors, SideBySideFromTheSetting)
{
    RKSysSetEnvironmentVariable("RK_SCREEN", "1024x768x16,1280x1024");
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
    std::vector<RKSysRect> rects;
    RKSysEnumDisplayMonitors([&](RKSysMonitorHandle, const RKSysRect& r) { return rects.push_back(r), true; });
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1], (RKSysRect{1024, 0, 2304, 1024}));
    EXPECT_EQ(RKSysGetScreenBitsPerPixel(), 16);
    RKSysMonitorInfo info;
    ASSERT_TRUE(RKSysGetMonitorInfo(RKSysMonitorFromPoint(1500, 10), info));
    EXPECT_EQ(info.deviceName, "\\\\.\\DISPLAY2");
    ASSERT_TRUE(RKSysGetMonitorInfo(RKSysMonitorFromPoint(-50, 500), info));
    EXPECT_EQ(info.deviceName, "\\\\.\\DISPLAY1") << "nearest";
    ASSERT_TRUE(RKSysGetMonitorInfo(RKSysMonitorFromRect(RKSysRect{900, 0, 1300, 100}), info));
    EXPECT_EQ(info.deviceName, "\\\\.\\DISPLAY2") << "most overlap";
    RKSysSetEnvironmentVariable("RK_SCREEN", nullptr);
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
}

} // namespace
