#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "player/PLXPlayerViewHandlers.h"
#include "player/PLXPlayerViewWindow.h"

namespace {

// The view's handlers as a list of what they were given.
struct Seen : PLXPlayerViewHandlers {
    bool session = true;
    std::vector<std::string> calls;
    void Add(const char* name, RKSysLPARAM l = 0)
    {
        calls.push_back(std::string(name) + " " + std::to_string(int16_t(uint32_t(l) & 0xFFFF)) + "," +
                        std::to_string(int16_t(uint32_t(l) >> 16)));
    }
    bool HasSession() override { return session; }
    void OnPaint() override
    {
        calls.push_back("paint");
    }
    void OnMove(RKSysWPARAM, RKSysLPARAM) override {}
    void OnSize(RKSysWPARAM, RKSysLPARAM l) override { Add("size", l); }
    void OnSetFocus(RKSysWPARAM, RKSysLPARAM) override {}
    void OnKillFocus(RKSysWPARAM, RKSysLPARAM) override {}
    void OnEnable(RKSysWPARAM, RKSysLPARAM) override {}
    void OnTimer(RKSysWPARAM, RKSysLPARAM) override {}
    void OnHScroll(RKSysWPARAM, RKSysLPARAM) override {}
    void OnVScroll(RKSysWPARAM, RKSysLPARAM) override {}
    void OnMouseWheel(RKSysWPARAM, RKSysLPARAM) override {}
    void OnMouseMove(RKSysWPARAM, RKSysLPARAM l) override { Add("move", l); }
    void OnLeftButtonDown(RKSysWPARAM, RKSysLPARAM l) override { Add("ldown", l); }
    void OnLeftButtonUp(RKSysWPARAM, RKSysLPARAM l) override { Add("lup", l); }
    void OnLeftDoubleClick(RKSysWPARAM, RKSysLPARAM l) override { Add("ldbl", l); }
    void OnRightButtonDown(RKSysWPARAM, RKSysLPARAM l) override { Add("rdown", l); }
    void OnRightButtonUp(RKSysWPARAM, RKSysLPARAM l) override { Add("rup", l); }
    void OnRightDoubleClick(RKSysWPARAM, RKSysLPARAM l) override { Add("rdbl", l); }
    bool OnKeyDown(RKSysWPARAM, RKSysLPARAM) override
    {
        calls.push_back("keydown");
        return false;
    }
    void OnKeyUp(RKSysWPARAM, RKSysLPARAM) override {}
    void OnCharacter(RKSysWPARAM, RKSysLPARAM) override {}
    void OnDisplayChange(RKSysWPARAM, RKSysLPARAM) override {}
    void UpdateCursor() override {}
    void CloseView() override { calls.push_back("closeview"); }
    void OnSystemClose() override { calls.push_back("sysclose"); }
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
        view.session = false;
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
