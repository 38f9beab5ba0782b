#include <gtest/gtest.h>

#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "player/PLXPlayerOuterWindow.h"
#include "player/PLXPlayerPaneLayout.h"

namespace {

// Two panes side by side with a splitter at x 48..52.
struct TwoPanes : PLXPlayerPaneLayout {
    std::vector<std::string> calls;
    bool HitTestSplitter(int32_t x, int32_t) override { return x >= 48 && x < 52; }
    bool BeginSplitterDrag(int32_t x, int32_t y) override
    {
        calls.push_back("begin");
        return HitTestSplitter(x, y);
    }
    void DragSplitter(int32_t x, int32_t) override { calls.push_back("drag " + std::to_string(x)); }
    void EndSplitterDrag(int32_t, int32_t) override { calls.push_back("end"); }
    void NotifyMoved() override { calls.push_back("moved"); }
    void LayOutPanes() override { calls.push_back("layout"); }
    RKSysRect GetPanesRect() override { return RKSysRect{10, 10, 90, 70}; }
    void DrawSplitters(RKSysDC&) override { calls.push_back("splitters"); }
};

RKSysLPARAM Point(int32_t x, int32_t y)
{
    return RKSysLPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
}

struct OuterWindowTest : ::testing::Test {
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 1000);
        ASSERT_NE(RKSysGetHeadlessBackend(), nullptr);
        RKSysWindowAccess::ResetForTests();
        Drain();
    }
    void TearDown() override
    {
        RKSysWindowAccess::ResetForTests();
        Drain();
        RKSysUseVirtualClock(false);
    }
    static bool Drain()
    {
        bool quit = false;
        RKSysMSG msg;
        while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
            if (msg.message == RK_WM_QUIT)
                quit = true;
            else
                RKSysDispatchMessage(msg);
        }
        return quit;
    }
};

TEST_F(OuterWindowTest, StyleGetsPopupUnlessItHasAWholeCaption)
{
    struct Case {
        uint32_t style, expected;
    } cases[] = {
        {RK_WS_CAPTION | RK_WS_SYSMENU, RK_WS_CAPTION | RK_WS_SYSMENU | RK_WS_CLIPCHILDREN},
        {RK_WS_BORDER, RK_WS_BORDER | RK_WS_POPUP | RK_WS_CLIPCHILDREN},
        {0, RK_WS_POPUP | RK_WS_CLIPCHILDREN},
    };
    for (const Case& c : cases) {
        PLXPlayerOuterWindow outer(0x00336699);
        ASSERT_TRUE(outer.Create(nullptr, 0, c.style));
        uint32_t style = uint32_t(RKSysGetWindowLong(outer.GetWindow(), RK_GWL_STYLE));
        EXPECT_EQ(style & (RK_WS_CAPTION | RK_WS_SYSMENU | RK_WS_POPUP | RK_WS_CLIPCHILDREN), c.expected) << c.style;
    }
}

TEST_F(OuterWindowTest, ClosingEndsTheLoopAndDestroysWithTheObject)
{
    RKSysHWND hwnd;
    {
        PLXPlayerOuterWindow outer(0);
        ASSERT_TRUE(outer.Create(nullptr, 0, RK_WS_CAPTION));
        hwnd = outer.GetWindow();
        RKSysSendMessage(hwnd, RK_WM_CLOSE, 0, 0);
        EXPECT_TRUE(Drain());
    }
    EXPECT_FALSE(RKSysIsWindow(hwnd));
}

TEST_F(OuterWindowTest, SplittersCaptureHoverAndDrag)
{
    TwoPanes panes;
    PLXPlayerOuterWindow outer(0);
    outer.SetPaneLayout(&panes);
    ASSERT_TRUE(outer.Create(nullptr, 0, RK_WS_CAPTION));
    RKSysHWND w = outer.GetWindow();
    RKSysSendMessage(w, RK_WM_MOUSEMOVE, 0, Point(49, 5));
    EXPECT_TRUE(outer.IsHovering());
    EXPECT_EQ(RKSysGetCapture(), w);
    RKSysSendMessage(w, RK_WM_MOUSEMOVE, 0, Point(20, 5));
    EXPECT_FALSE(outer.IsHovering());
    EXPECT_EQ(RKSysGetCapture(), 0u);
    RKSysSendMessage(w, RK_WM_LBUTTONDOWN, 0, Point(50, 5));
    EXPECT_TRUE(outer.IsDragging());
    RKSysSendMessage(w, RK_WM_MOUSEMOVE, 0, Point(60, 5));
    RKSysSendMessage(w, RK_WM_LBUTTONUP, 0, Point(60, 5));
    EXPECT_FALSE(outer.IsDragging());
    EXPECT_EQ(RKSysGetCapture(), 0u);
    EXPECT_EQ(panes.calls, (std::vector<std::string>{"begin", "drag 60", "end"}));
}

TEST_F(OuterWindowTest, PaintsTheBackgroundAroundThePanes)
{
    TwoPanes panes;
    PLXPlayerOuterWindow outer(0x00336699); // red 0x99, green 0x66, blue 0x33
    outer.SetPaneLayout(&panes);
    ASSERT_TRUE(outer.Create(nullptr, 0, RK_WS_POPUP | RK_WS_VISIBLE));
    outer.MoveTo(RKRect(0, 0, 100, 80));
    panes.calls.clear();
    Drain();
    EXPECT_NE(std::find(panes.calls.begin(), panes.calls.end(), "splitters"), panes.calls.end());
    uint32_t corner = 0, inside = 0;
    RKSysWindowAccess::With(outer.GetWindow(), [&](RKSysWindow& w) {
        ASSERT_GE(w.storeWidth, 100);
        corner = w.store[size_t(5) * size_t(w.storeWidth) + 5] & 0xFFFFFF;
        inside = w.store[size_t(40) * size_t(w.storeWidth) + 30] & 0xFFFFFF;
    });
    EXPECT_EQ(corner, 0x00996633u);
    EXPECT_NE(inside, 0x00996633u);
}

} // namespace
