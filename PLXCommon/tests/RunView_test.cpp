// The run view on a real headless window and page graphics session: the
// size rule with the window margins, presses on the margin, the start and
// hide triggers, and the run-view manager's list rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/View/PLXRunViewManager.h"
#include "PLXCommon/tests/PLXTestSessionView.h"
#include "PLXTestPlayer.h"
#include "platform/RKSysClock.h"
#include "PLXCommon/tests/PLXServicesPlayer.h"
#include "PLXCommon/Resources/PLXImageRequest.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindowDC.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace {

RKSysLRESULT RunViewTestProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    return RKSysDefWindowProc(h, m, w, l);
}

// A run view over a window the test made, with its session opened.
class RunViewTestView : public PLXTestSessionView {
public:
    RunViewTestView(int32_t number, RKSysHWND window) : PLXTestSessionView(window, RKRect(0, 0, 640, 480), number) {}
    bool HasSession() const { return GetSession() != nullptr; }
    using PLXRunView::SetWindow;
};

class RunView : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(player);
        RKSysUseVirtualClock(true, 1000);
        if (RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend())
            backend->SetFramesFolder("");
        RKSysWndClass wc;
        wc.className = "PLXRunViewTest";
        wc.proc = RunViewTestProc;
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "PLXRunViewTest", "View", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 1024, 768, 0, 0);
        ASSERT_NE(window, 0u);
        player.SetRunViewManager(&views);
    }
    void TearDown() override
    {
        player.SetRunViewManager(nullptr);
        RKSysDestroyWindow(window);
    }
    static std::string Triggers(PLXTestPage& page)
    {
        std::string all;
        for (const std::string& t : page.triggers)
            all += t + ";";
        page.triggers.clear();
        return all;
    }
    static uint32_t Point(int32_t x, int32_t y) { return uint32_t(x & 0xFFFF) | (uint32_t(y & 0xFFFF) << 16); }

    PLXTestPlayer player;
    PLXTestRunViews views;
    RKSysHWND window = 0;
};

TEST_F(RunView, AChapterLimitCentresThePageAndPressesOnTheMarginReachNobody)
{
    RunViewTestView view(1, window);
    ASSERT_TRUE(view.HasSession());
    PLXTestPage page(1);
    page.Props()->rect = RKRect(0, 0, 640, 480);
    view.SetMaximumRect(RKRect(0, 0, 640, 480));
    ASSERT_TRUE(view.ShowPageInstance(&page));
    ASSERT_TRUE(view.Resize(1024, 768, true, true));
    EXPECT_EQ(view.GetLayout().GetPageRect(), RKRect(0, 0, 640, 480));
    EXPECT_EQ(view.GetLayout().GetOffsetX(), 192);
    EXPECT_EQ(view.GetLayout().GetOffsetY(), 144);
    RKPoint p(300, 300);
    view.OffsetPointToPage(p);
    EXPECT_EQ(p, RKPoint(108, 156));
    // A page just shown gets one mouse move where the mouse rests.
    view.ProcessPendingUpdates();
    EXPECT_EQ(Triggers(page), "mouse 11;");
    view.ProcessPendingUpdates();
    EXPECT_EQ(Triggers(page), "");

    const struct {
        int32_t x, y;
        const char* triggers; // down then up
    } cases[] = {
        {300, 300, "mouse 1;mouse 2;"}, // on the page: a click
        {100, 100, "mouse 9;"},         // on the margin: only the release goes out
        {191, 500, "mouse 9;"},         // one pixel left of the page
        {192, 144, "mouse 1;mouse 2;"}, // the page's top-left pixel
        {831, 623, "mouse 1;mouse 2;"}, // its bottom-right pixel
        {832, 623, "mouse 9;"},
    };
    for (const auto& c : cases) {
        view.OnLeftButtonDown(0, Point(c.x, c.y));
        view.OnLeftButtonUp(0, Point(c.x, c.y));
        EXPECT_EQ(Triggers(page), c.triggers) << c.x << "," << c.y;
    }
    // A move is offered once per position.
    view.OnMouseMove(0, Point(400, 400));
    view.OnMouseMove(0, Point(400, 400));
    EXPECT_EQ(Triggers(page), "mouse 11;");
    // A key reaches the page instance as a keyboard event.
    view.OnKeyDown('A', 0);
    EXPECT_NE(Triggers(page).find("key"), std::string::npos);
    view.HidePageInstance(&page);
}

TEST_F(RunView, ScaleToFitCutsTheLongerSideAndConversionsFollowTheDisplayedSize)
{
    RunViewTestView view(1, window);
    PLXTestPage page(1);
    page.Props()->rect = RKRect(0, 0, 800, 600);
    view.SetScaleToFit(true);
    view.ShowPageInstance(&page);
    view.Resize(1000, 500, true, true);
    EXPECT_EQ(view.GetLayout().GetPageRect(), RKRect(0, 0, 666, 500));
    EXPECT_EQ(view.GetLayout().GetOffsetX(), 167);
    RKPoint p(333, 250);
    view.ScalePointToPage(p);
    EXPECT_EQ(p, RKPoint(400, 300));
    // A minimised window keeps the layout.
    EXPECT_EQ(view.OnSize(1, Point(10, 10)), 0);
    EXPECT_EQ(view.GetLayout().GetPageRect(), RKRect(0, 0, 666, 500));
    EXPECT_EQ(view.OnSize(0, Point(800, 600)), 1);
    EXPECT_EQ(view.GetLayout().GetPageRect(), RKRect(0, 0, 800, 600));
    view.HidePageInstance(&page);
}

TEST_F(RunView, StartingFiresTheShowTriggerOnceAndHidingTheHideTrigger)
{
    RunViewTestView view(1, window);
    PLXTestPage page(1);
    page.Props()->rect = RKRect(0, 0, 640, 480);
    view.ShowPageInstance(&page);
    view.Resize(640, 480, true, true);
    EXPECT_FALSE(view.IsPageStarted());
    view.StartPageInstance();
    EXPECT_TRUE(view.IsPageStarted());
    EXPECT_EQ(Triggers(page), "autostart 800101;mouse 11;autostart 800100;");
    view.StartPageInstance(); // already started
    EXPECT_EQ(Triggers(page), "");
    EXPECT_EQ(view.GetShownPageCode(), page.GetPageCode());
    view.HidePageInstance(&page);
    EXPECT_EQ(Triggers(page), "other;"); // the hide trigger
    EXPECT_FALSE(view.HasPageInstance());
    EXPECT_EQ(view.GetShownPageCode(), PLXObjectCode::Zero());
    // Without a page nothing is dispatched.
    EXPECT_FALSE(view.OnLeftButtonDown(0, Point(10, 10)));
}

TEST_F(RunView, AViewWithoutASessionStartsNothing)
{
    RunViewTestView view(1, 0);
    PLXTestPage page(1);
    page.Props()->rect = RKRect(0, 0, 640, 480);
    view.ShowPageInstance(&page);
    view.StartPageInstance();
    EXPECT_FALSE(view.IsPageStarted());
    EXPECT_EQ(Triggers(page), "");
    view.HidePageInstance(&page);
}

// Before its session a view paints what it must repaint black.
TEST_F(RunView, PaintingWithoutASessionFillsTheInvalidRectangleBlack)
{
    RunViewTestView view(1, 0);
    view.SetWindow(window);
    RKSysPaintStruct ps; // nothing left to paint from the window's start
    RKSysBeginPaint(window, ps);
    RKSysEndPaint(window, ps);
    RKSysWindowDC* dc = RKSysGetDC(window);
    ASSERT_NE(dc, nullptr);
    dc->FillSolid(RKSysRect{0, 0, 1024, 768}, 0x00FFFFFF);
    RKSysReleaseDC(window, dc);
    RKSysRect part{10, 20, 30, 40};
    RKSysInvalidateRect(window, &part, false);
    EXPECT_EQ(view.OnPaint(), 1);
    dc = RKSysGetDC(window);
    ASSERT_NE(dc, nullptr);
    auto at = [&](int32_t x, int32_t y) {
        const RKSysPoint o = dc->GetOrigin();
        return dc->GetPixels()[(o.y + y) * dc->GetStoreWidth() + o.x + x] & 0xFFFFFFu;
    };
    EXPECT_EQ(at(15, 25), 0u);
    EXPECT_EQ(at(29, 39), 0u);
    EXPECT_EQ(at(30, 40), 0xFFFFFFu); // outside what was invalid
    EXPECT_EQ(at(5, 5), 0xFFFFFFu);
    RKSysReleaseDC(window, dc);
    view.SetWindow(0);
}

// Showing a page hands the session the publication's window picture, with
// the request its settings make.
TEST(RunViewWindowPicture, ShowingAPageSetsThePublicationsWindowPicture)
{
    PLXServicesPlayer player;
    PLXServicesPublication publication;
    player.publication = &publication;
    RKTestRegisterGraphicsLibraries(player);
    RKSysUseVirtualClock(true, 1000);
    RKSysWndClass wc;
    wc.className = "PLXRunViewPictureTest";
    wc.proc = RunViewTestProc;
    RKSysRegisterClass(wc);
    RKSysHWND window =
        RKSysCreateWindowEx(0, "PLXRunViewPictureTest", "View", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 320, 240, 0, 0);
    ASSERT_NE(window, 0u);
    publication.Props().resourceC.SetFileName("frame.png", -1);
    publication.Props().backgroundImage.placement = 2;
    {
        RunViewTestView view(1, window);
        ASSERT_TRUE(view.HasSession());
        PLXTestPage page(1);
        page.Props()->rect = RKRect(0, 0, 160, 120);
        ASSERT_TRUE(view.ShowPageInstance(&page));
        const PLXImageRequest request =
            PLXImageRequest::FromSettings(publication.Props().backgroundImage, 0);
        // Already applied: the same picture again changes nothing.
        EXPECT_FALSE(view.Session()->SetBackgroundImage(publication.Props().resourceC, request));
        view.HidePageInstance(&page);
    }
    RKSysDestroyWindow(window);
}

// A display change asks the application to fit its full-screen window to
// the new screen.
TEST(RunViewDisplay, ADisplayChangeLetsTheApplicationRefitItsWindow)
{
    struct FittingPlayer : PLXTestPlayer {
        void FitMainWindowToScreen() override { ++fits; }
        int fits = 0;
    } player;
    RunViewTestView view(1, 0);
    EXPECT_EQ(view.OnDisplayChange(), 0);
    EXPECT_EQ(player.fits, 1);
}

TEST_F(RunView, TheManagerNumbersFindsAndTestsInputIdleInOrder)
{
    PLXRunViewManager manager;
    auto* main = new RunViewTestView(1, 0);
    auto* own = new RunViewTestView(7, 0);
    manager.AddView(main, 0);
    manager.AddView(own, -1);
    RunViewTestView stranger(9, 0);
    EXPECT_EQ(manager.GetViewCount(), 2);
    EXPECT_EQ(manager.GetMainView(), main);
    EXPECT_EQ(manager.GetViewNumber(own), -1);
    EXPECT_EQ(manager.GetViewNumber(&stranger), PLXRunViewManager::kNotListed);
    EXPECT_EQ(manager.FindViewByCode(PLXObjectCode(0, 3, 7)), own);
    EXPECT_EQ(manager.FindViewByCode(PLXObjectCode(0, 3, 8)), nullptr);
    EXPECT_EQ(manager.FindViewByNumber(0), main);
    EXPECT_EQ(manager.GetViewAt(2), nullptr);

    PLXTestPage page(3);
    page.Props()->rect = RKRect(0, 0, 10, 10);
    own->ShowPageInstance(&page);
    EXPECT_TRUE(manager.IsPageShown(page.GetPageCode()));
    EXPECT_FALSE(manager.IsPageShown(PLXObjectCode(0, 4, 99)));
    own->HidePageInstance(&page);

    // Input on both: the first view answers, the second keeps its flag.
    EXPECT_TRUE(manager.IsInputIdle());
    main->OnKeyUp('A', 0);
    own->OnKeyUp('A', 0);
    EXPECT_FALSE(manager.IsInputIdle());
    EXPECT_FALSE(manager.IsInputIdle());
    EXPECT_TRUE(manager.IsInputIdle());

    manager.CloseView(main);
    EXPECT_EQ(manager.GetViewCount(), 1);
    EXPECT_EQ(manager.GetMainView(), own);
    manager.CloseAllViews();
    EXPECT_EQ(manager.GetViewCount(), 0);
}

} // namespace

namespace {

std::vector<std::pair<uint32_t, RKSysNotifyIconData>> g_trayCalls;
std::vector<uint32_t> g_trayWindowMessages;

bool TrayStandIn(uint32_t message, const RKSysNotifyIconData& data)
{
    g_trayCalls.emplace_back(message, data);
    return true;
}

RKSysLRESULT TrayTestProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    if (m == RK_WM_SIZE || m == PLXRunView::kTrayMessage)
        g_trayWindowMessages.push_back(m);
    return RKSysDefWindowProc(h, m, w, l);
}

RKSysHWND TrayTestWindow(const char* title)
{
    RKSysWndClass wc;
    wc.className = "PLXTrayTest";
    wc.proc = TrayTestProc;
    RKSysRegisterClass(wc);
    return RKSysCreateWindowEx(0, "PLXTrayTest", title, RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 200, 100, 0, 0);
}

} // namespace

TEST(RunViewTray, WithoutANotificationAreaMinimisingLeavesTheWindowAlone)
{
    RKSysHWND w = TrayTestWindow("Publication");
    ASSERT_NE(w, 0u);
    g_trayWindowMessages.clear();
    const RKSysWndProc own = RKSysGetWindowProc(w);
    PLXRunView::InstallTrayIcon(w);
    EXPECT_EQ(PLXRunView::GetTrayWindow(), 0u);
    EXPECT_EQ(RKSysGetWindowProc(w), own);
    RKSysSendMessage(w, RK_WM_SIZE, RK_SIZE_MINIMIZED, 0);
    EXPECT_TRUE(RKSysIsWindowVisible(w)); // still on the task bar to come back by
    EXPECT_EQ(g_trayWindowMessages, std::vector<uint32_t>{RK_WM_SIZE});
    RKSysDestroyWindow(w);
}

TEST(RunViewTray, AnIconHidesTheMinimisedWindowAndAClickBringsItBack)
{
    g_trayCalls.clear();
    g_trayWindowMessages.clear();
    RKSysSetTrayForTesting(&TrayStandIn);
    const std::string title(80, 'T');
    RKSysHWND w = TrayTestWindow(title.c_str());
    RKSysHWND other = TrayTestWindow("Other");
    ASSERT_NE(w, 0u);
    g_trayWindowMessages.clear();
    PLXRunView::InstallTrayIcon(w);
    PLXRunView::InstallTrayIcon(other); // one icon per process
    PLXRunView::InstallTrayIcon(0);
    ASSERT_EQ(PLXRunView::GetTrayWindow(), w);
    ASSERT_EQ(g_trayCalls.size(), 1u);
    const RKSysNotifyIconData& added = g_trayCalls[0].second;
    EXPECT_EQ(g_trayCalls[0].first, RK_NIM_ADD);
    EXPECT_EQ(added.window, w);
    EXPECT_EQ(added.id, 101u);
    EXPECT_EQ(added.callbackMessage, 2022u);
    EXPECT_EQ(added.flags, RK_NIF_MESSAGE | RK_NIF_ICON | RK_NIF_TIP);
    EXPECT_EQ(std::string(added.tip), title.substr(0, 63));

    RKSysSendMessage(w, RK_WM_SIZE, RK_SIZE_MINIMIZED, 0);
    EXPECT_FALSE(RKSysIsWindowVisible(w));
    RKSysSendMessage(w, PLXRunView::kTrayMessage, 101, RK_WM_RBUTTONDOWN);
    EXPECT_FALSE(RKSysIsWindowVisible(w));
    RKSysSendMessage(w, PLXRunView::kTrayMessage, 101, RK_WM_LBUTTONDOWN);
    EXPECT_TRUE(RKSysIsWindowVisible(w));
    // The window's own procedure hears every message after the icon's.
    EXPECT_EQ(g_trayWindowMessages.front(), uint32_t(RK_WM_SIZE));
    EXPECT_EQ(std::count(g_trayWindowMessages.begin(), g_trayWindowMessages.end(), PLXRunView::kTrayMessage), 2);

    RKSysDestroyWindow(w);
    EXPECT_EQ(PLXRunView::GetTrayWindow(), 0u);
    ASSERT_EQ(g_trayCalls.size(), 2u);
    EXPECT_EQ(g_trayCalls[1].first, RK_NIM_DELETE);
    EXPECT_EQ(g_trayCalls[1].second.id, 101u);
    RKSysSetTrayForTesting(nullptr);
    RKSysDestroyWindow(other);
}
