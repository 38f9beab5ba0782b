#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "player/PLXPlayerViewWindow.h"

namespace {

// A run view whose handlers list what they were given; its session is a
// real one, never opened.
struct Seen : PLXRunView {
    std::vector<std::string> calls;
    Seen() : PLXRunView(PLXObjectCode(0, 3, 1)) { GiveSession(true); }
    void GiveSession(bool on)
    {
        if (!on) {
            ReleaseSession();
            return;
        }
        auto* session = new PLXPageGraphicsSession(static_cast<PLXView*>(this));
        AttachSession(session);
        session->Release();
    }
    void Add(const char* name, uint32_t l = 0)
    {
        calls.push_back(std::string(name) + " " + std::to_string(int16_t(l & 0xFFFF)) + "," +
                        std::to_string(int16_t(l >> 16)));
    }
    int32_t OnPaint() override
    {
        calls.push_back("paint");
        return 1;
    }
    int32_t OnSize(uint32_t, uint32_t l) override
    {
        Add("size", l);
        return 1;
    }
    bool OnMouseMove(uint32_t, uint32_t l) override
    {
        Add("move", l);
        return true;
    }
    bool OnLeftButtonDown(uint32_t, uint32_t l) override
    {
        Add("ldown", l);
        return true;
    }
    bool OnLeftButtonUp(uint32_t, uint32_t l) override
    {
        Add("lup", l);
        return true;
    }
    bool OnLeftDoubleClick(uint32_t, uint32_t l) override
    {
        Add("ldbl", l);
        return true;
    }
    bool OnRightButtonDown(uint32_t, uint32_t l) override
    {
        Add("rdown", l);
        return true;
    }
    bool OnRightButtonUp(uint32_t, uint32_t l) override
    {
        Add("rup", l);
        return true;
    }
    bool OnRightDoubleClick(uint32_t, uint32_t l) override
    {
        Add("rdbl", l);
        return true;
    }
    bool OnKeyDown(uint32_t, uint32_t) override
    {
        calls.push_back("keydown");
        return false;
    }
    int32_t OnMove() override { return 0; }
    int32_t OnSetFocus() override { return 0; }
    int32_t OnKillFocus() override { return 0; }
    int32_t OnEnable() override { return 0; }
    void UpdateCursor() override {}
    bool OnClose() override
    {
        calls.push_back("closeview");
        return true;
    }
    bool OnSystemClose() override
    {
        calls.push_back("sysclose");
        return true;
    }
};

// A child window owner that takes the right button.
struct TakesRightButton : PLXPlayerViewWindow::ChildCallback {
    bool OnMessage(uint32_t message, RKSysWPARAM, RKSysLPARAM) override { return message == RK_WM_RBUTTONDOWN; }
};

RKSysLPARAM At(int32_t x, int32_t y)
{
    return RKSysLPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
}

struct ViewWindowTest : ::testing::Test {
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 1000);
        ASSERT_NE(RKSysGetHeadlessBackend(), nullptr);
        RKSysWindowAccess::ResetForTests();
    }
    void TearDown() override
    {
        RKSysWindowAccess::ResetForTests();
        RKSysMSG msg;
        while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
        }
        RKSysUseVirtualClock(false);
    }
};

TEST_F(ViewWindowTest, CreatesItsWindowAndHandsItsMessagesToTheView)
{
    Seen view;
    {
        PLXPlayerViewWindow window(view);
        ASSERT_TRUE(window.Create(nullptr, 0, 0, 0));
        RKSysHWND w = window.GetWindow();
        EXPECT_EQ(RKSysGetWindowText(w), "PLX");
        uint32_t style = uint32_t(RKSysGetWindowLong(w, RK_GWL_STYLE));
        EXPECT_EQ(style & (RK_WS_POPUP | RK_WS_CLIPCHILDREN), RK_WS_POPUP | RK_WS_CLIPCHILDREN);
        view.calls.clear();
        RKSysSendMessage(w, RK_WM_SIZE, 0, At(640, 480));
        RKSysSendMessage(w, RK_WM_CLOSE, 0, 0);
        RKSysSendMessage(w, RK_WM_SYSCOMMAND, RK_SC_CLOSE, 0);
        EXPECT_EQ(view.calls, (std::vector<std::string>{"size 640,480", "closeview", "sysclose"}));
        // Before a page made the session, keys are the default procedure's.
        view.GiveSession(false);
        view.calls.clear();
        RKSysSendMessage(w, RK_WM_KEYDOWN, 0x41, 0);
        EXPECT_TRUE(view.calls.empty());
        EXPECT_TRUE(RKSysIsWindow(w));
    }
    EXPECT_TRUE(RKSysGetTopLevelWindows().empty());
    RKSysSize allowance = PLXPlayerViewWindow::GetNonClientAllowance();
    EXPECT_EQ(allowance.cx, 2 * RKSysGetSystemMetrics(RK_SM_CXBORDER));
    EXPECT_EQ(allowance.cy, RKSysGetSystemMetrics(RK_SM_CYCAPTION) + 2 * RKSysGetSystemMetrics(RK_SM_CYBORDER));
}

TEST_F(ViewWindowTest, AWindowItDidNotMakeOutlivesIt)
{
    RKSysWndClass wc;
    wc.className = "OtherHost";
    wc.proc = RKSysDefWindowProc;
    RKSysRegisterClass(wc);
    RKSysHWND host = RKSysCreateWindowEx(0, "OtherHost", "", RK_WS_POPUP, 0, 0, 50, 50, 0, 0);
    Seen view;
    {
        PLXPlayerViewWindow window(view, host);
        EXPECT_EQ(window.GetWindow(), host);
    }
    EXPECT_TRUE(RKSysIsWindow(host));
    EXPECT_EQ(RKSysGetWindowLong(host, RK_GWL_USERDATA), 0);
}

TEST_F(ViewWindowTest, ChildWindowsPassMouseInputOnInTheViewsCoordinates)
{
    Seen view;
    PLXPlayerViewWindow window(view);
    ASSERT_TRUE(window.Create(nullptr, 0, RK_WS_POPUP | RK_WS_VISIBLE, 0));
    RKSysMoveWindow(window.GetWindow(), 0, 0, 200, 150, false);
    TakesRightButton owner;
    RKSysHWND child = window.CreateChildWindow(RKSysRect{10, 20, 60, 50}, &owner);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(window.GetChildWindowCount(), 1u);
    RKSysRect r{};
    RKSysGetClientRect(child, r);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 30);
    view.calls.clear();
    RKSysSendMessage(child, RK_WM_LBUTTONDOWN, 1, At(5, 5));
    RKSysSendMessage(child, RK_WM_LBUTTONUP, 0, At(5, 5));
    RKSysSendMessage(child, RK_WM_LBUTTONDBLCLK, 1, At(5, 5)); // stays with the child
    RKSysSendMessage(child, RK_WM_RBUTTONDOWN, 2, At(5, 5));   // taken by its owner
    RKSysSendMessage(child, RK_WM_MOUSEMOVE, 0, At(7, 8));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"ldown 15,25", "lup 15,25", "move 17,28"}));
    EXPECT_FALSE(window.DestroyChildWindow(window.GetWindow()));
    EXPECT_TRUE(window.DestroyChildWindow(child));
    EXPECT_FALSE(RKSysIsWindow(child));
    EXPECT_EQ(window.GetChildWindowCount(), 0u);
}

} // namespace
