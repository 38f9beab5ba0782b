// The page session's transition routes with a recording transition session
// registered by class id, the page transitions the run view plays, and
// printing a page in bands into a memory context.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXOnHideTrigger.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXTestPlayer.h"
#include "PLXTestSupport.h"
#include "platform/RKSysBitmap.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxScreen.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/tests/PLXTestSessionView.h"
#include "testsupport/RKTestPageHost.h"
#include "testsupport/RKTestWritePublication.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace {

RKSysLRESULT RoutesTestProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    return RKSysDefWindowProc(h, m, w, l);
}

// What the session handed the transition session it made.
struct Started {
    IRKGfxDrawContextGroup* group = nullptr;
    bool oldPicture = false;
    int32_t kind = 0;
    bool clip = false;
    bool keepsOld = false; // the session's "whether full is false"
    int32_t updates = 0;
    int32_t ended = 0;
};
std::vector<Started> g_started;
int32_t g_framesToRun = 1;

class RoutesRecordingSession : public RKUnknown, public virtual IRKTransitionSession {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKTransitionSession)
            return Answer(static_cast<IRKTransitionSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void Start(IRKGfxDrawContextGroup* g, IRKGfxSurface* old, uint32_t, int32_t kind, IRKUnknown*, int32_t,
               const RKRect*, bool clip, bool keepsOld, int32_t) override
    {
        g_started.push_back({g, old != nullptr, kind, clip, keepsOld, 0, 0});
    }
    void AttachDrawContext(IRKGfxDrawContextGroup*, IRKGfxSurface*, bool, int32_t) override {}
    void End() override { ++g_started.back().ended; }
    bool Update(uint32_t) override { return ++g_started.back().updates < g_framesToRun; }
    bool NeedsRedraw() override { return false; }
    void AddBlock(IRKTransitionBlock*) override {}
    void InvalidateRect(const RKRect&) override {}
    uint32_t GetDuration() override { return 0; }
    int32_t GetKind() override { return 0; }
    void SetKind(int32_t) override {}
    IRKGfxDrawContextHost* GetDrawContextHost() override { return nullptr; }
    int32_t GetOpacity() override { return 255; }
    IRKGfxSurface* GetOldPicture(RKInterfacePtr<IRKGfxSurface>& out) override
    {
        out.Release();
        return nullptr;
    }
    IRKAlphaSurface* GetAlphaSurface(RKInterfacePtr<IRKAlphaSurface>& out) override
    {
        out.Release();
        return nullptr;
    }
};

IRKUnknown* MakeRecordingSession(void*)
{
    return static_cast<IRKTransitionSession*>(new RoutesRecordingSession);
}
const RKClassTableEntry kSessionTable[] = {{&CLSID_RKTransitionSession, &MakeRecordingSession}, {nullptr, nullptr}};

// A block that answers fixed requirement bits.
class FlagBlock : public PLXTransitionBlockData {
public:
    explicit FlagBlock(uint32_t flags) : PLXTransitionBlockData(200), m_flags(flags) {}
    void Read(RKFolderFile&) override {}
    PLXTransitionBlockData* Clone() const override { return new FlagBlock(*this); }
    void CreateBlock(IRKTransitionSession*, int32_t) override {}
    uint32_t GetFlags(int32_t, bool) override { return m_flags; }

private:
    uint32_t m_flags;
};

PLXTransition* MakeTransition(uint32_t flags)
{
    auto* t = new PLXTransition;
    t->AddBlock(new FlagBlock(flags));
    return t;
}

class RoutesView : public PLXTestSessionView {
public:
    explicit RoutesView(RKSysHWND window) : PLXTestSessionView(window, RKRect(0, 0, 100, 500)) {}
};

class PageSessionRoutes : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(player);
        RKSysUseVirtualClock(true, 1000);
        if (RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend())
            backend->SetFramesFolder("");
        RKSysWndClass wc;
        wc.className = "PLXPageSessionRoutesTest";
        wc.proc = RoutesTestProc;
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "PLXPageSessionRoutesTest", "View", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 300,
                                     200, 0, 0);
        ASSERT_NE(window, 0u);
        player.SetRunViewManager(&views);
        view = std::make_unique<RoutesView>(window);
        ASSERT_NE(view->Session(), nullptr);
        g_started.clear();
        g_framesToRun = 1;
    }
    void TearDown() override
    {
        view.reset();
        player.SetRunViewManager(nullptr);
        RKSysDestroyWindow(window);
    }
    void RegisterSessionClass()
    {
        m_entry.Attach(static_cast<IRKLibraryEntryPoint*>(new RKLibraryEntryPoint(kSessionTable, -1)));
        player.RegisterLibrary(m_entry.Get());
    }
    IRKGfxDrawContextGroup* ScreenGroup()
    {
        RKInterfacePtr<IRKGfxDrawContextGroup> g;
        if (RKInterfacePtr<IRKGfxScreen> screen = view->Session()->GetGfxSession()->GetScreen())
            screen->QueryInterface(IID_IRKGfxDrawContextGroup, g.GetVoidAddressOf());
        return g.Get();
    }

    PLXTestPlayer player;
    PLXTestRunViews views;
    RKSysHWND window = 0;
    std::unique_ptr<RoutesView> view;
    RKInterfacePtr<IRKLibraryEntryPoint> m_entry;
};

TEST_F(PageSessionRoutes, WithoutATransitionSessionClassNoTransitionRuns)
{
    std::unique_ptr<PLXTransition> t(MakeTransition(0));
    RKInterfacePtr<IRKTransitionSession> out;
    view->Session()->StartTransition(out, t.get(), nullptr, 4);
    EXPECT_FALSE(out);
    EXPECT_FALSE(view->Session()->IsTransitionRunning());
}

TEST_F(PageSessionRoutes, TheFlagsChooseTheScreenOrTheGroupRoute)
{
    RegisterSessionClass();
    PLXPageGraphicsSession* s = view->Session();
    const RKRect area(0, 0, 100, 100);
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t kind;
        bool screen; // else the page-objects group
        bool oldPicture;
        int32_t startedKind;
        bool keepsOld;
    } cases[] = {
        {"no flags: straight onto the screen, no copy", 0x00, 4, true, false, 4, true},
        {"a buffer request still draws directly", 0x04, 4, true, false, 4, true},
        {"a whole-area transition needs no old picture", 0x02, 4, true, false, 4, false},
        {"not direct, buffered: the group route", 0x05, 4, false, false, 4, false},
        {"a page hide on the group route runs as kind 2", 0x05, 16, false, true, 2, false},
        {"a page hide on the screen is whole", 0x00, 16, true, false, 16, false},
        {"not direct: the old picture lies under it in the locked buffer", 0x01, 4, true, true, 4, true},
        {"fast screen access for direct drawing", 0x40, 4, true, false, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->ReleaseSnapshot();
        g_started.clear();
        std::unique_ptr<PLXTransition> t(MakeTransition(c.flags));
        RKInterfacePtr<IRKTransitionSession> out;
        s->StartTransition(out, t.get(), &area, c.kind);
        ASSERT_TRUE(out);
        ASSERT_EQ(g_started.size(), 1u);
        EXPECT_EQ(g_started[0].group, c.screen ? ScreenGroup() : s->GetPageObjectsGroup().Get());
        EXPECT_EQ(g_started[0].oldPicture, c.oldPicture);
        EXPECT_EQ(g_started[0].kind, c.startedKind);
        EXPECT_EQ(g_started[0].keepsOld, c.keepsOld);
        EXPECT_TRUE(g_started[0].clip);
        EXPECT_TRUE(s->IsTransitionRunning());
        // Only a screen route that does not draw directly holds the buffer;
        // only a direct one that asks for it has the fast screen access.
        EXPECT_EQ(s->IsOffscreenLocked(), c.screen && (c.flags & 0x01) != 0);
        EXPECT_EQ(s->IsScreenAccessOn(), (c.flags & 0x41) == 0x40);
        // One at a time.
        RKInterfacePtr<IRKTransitionSession> second;
        s->StartTransition(second, t.get(), &area, c.kind);
        EXPECT_FALSE(second);
        s->EndTransition();
        EXPECT_FALSE(s->IsTransitionRunning());
        s->EndTransition(); // without a running one: nothing
        // What it held is given back: the next one can take it again.
        if (c.screen && (c.flags & 0x01)) {
            EXPECT_TRUE(s->GetGfxSession()->LockOffscreen(1));
            s->GetGfxSession()->UnlockOffscreen();
        }
    }
}

TEST_F(PageSessionRoutes, ARunTransitionStepsUntilItsEndOnTheVirtualClock)
{
    RegisterSessionClass();
    g_framesToRun = 4;
    std::unique_ptr<PLXTransition> t(MakeTransition(0x80));
    const uint32_t before = RKSysTimeGetTime();
    view->Session()->RunTransition(t.get(), nullptr, 4);
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].updates, 4);
    EXPECT_EQ(g_started[0].ended, 1);
    EXPECT_FALSE(g_started[0].clip); // flag 0x80 set
    EXPECT_GT(RKSysTimeGetTime(), before);
    EXPECT_FALSE(view->Session()->IsTransitionRunning());
}

// A session that never reports its end stops 10 s after its duration, and
// no stored duration holds the reader more than a minute; a quit or a close
// of the main window waiting in the queue ends the loop after the frame it
// is found in, and stays queued for the main loop.
TEST_F(PageSessionRoutes, ABlockingTransitionEndsAtItsBoundOrAtAWaitingQuit)
{
    RegisterSessionClass();
    g_framesToRun = 1 << 30;
    RKSysSetMainWindow(window);
    struct Case {
        int32_t durationMs;
        uint32_t post; // 0 nothing, else the message waiting
        uint32_t wParam;
        uint32_t atLeastMs, atMostMs; // on the virtual clock
    } cases[] = {
        {1000, 0, 0, 11000, 11016},
        {-5, 0, 0, 10000, 10016},
        {3600000, 0, 0, 60000, 60016},
        {INT32_MAX, 0, 0, 60000, 60016},
        {3600000, RK_WM_CLOSE, 0, 0, 0},
        {3600000, RK_WM_SYSCOMMAND, RK_SC_CLOSE, 0, 0},
        {3600000, RK_WM_QUIT, 0, 0, 0},
    };
    for (const Case& c : cases) {
        g_started.clear();
        std::unique_ptr<PLXTransition> t(MakeTransition(0x80));
        t->durationMs = c.durationMs;
        if (c.post == RK_WM_QUIT)
            RKSysPostQuitMessage(0);
        else if (c.post)
            RKSysPostMessage(window, c.post, c.wParam, 0);
        const uint32_t before = RKSysTimeGetTime();
        view->Session()->RunTransition(t.get(), nullptr, 4);
        const uint32_t took = RKSysTimeGetTime() - before;
        ASSERT_EQ(g_started.size(), 1u);
        EXPECT_EQ(g_started[0].ended, 1);
        EXPECT_FALSE(view->Session()->IsTransitionRunning());
        if (c.post) {
            EXPECT_EQ(g_started[0].updates, 1) << c.post;
            RKSysMSG msg;
            ASSERT_TRUE(RKSysPeekMessage(msg, window, c.post, c.post, RK_PM_REMOVE)) << c.post;
            EXPECT_EQ(msg.message, c.post);
        } else {
            EXPECT_GE(took, c.atLeastMs) << c.durationMs;
            EXPECT_LE(took, c.atMostMs) << c.durationMs;
        }
    }
    // Another system command leaves the transition to its end.
    g_framesToRun = 4;
    g_started.clear();
    std::unique_ptr<PLXTransition> t(MakeTransition(0x80));
    RKSysPostMessage(window, RK_WM_SYSCOMMAND, RK_SC_MINIMIZE, 0);
    view->Session()->RunTransition(t.get(), nullptr, 4);
    EXPECT_EQ(g_started[0].updates, 4);
    RKSysMSG msg;
    EXPECT_TRUE(RKSysPeekMessage(msg, window, RK_WM_SYSCOMMAND, RK_WM_SYSCOMMAND, RK_PM_REMOVE));
    RKSysSetMainWindow(0);
}

TEST_F(PageSessionRoutes, TheRunViewPlaysThePageShowAndHideTransitions)
{
    RegisterSessionClass();
    PLXTestPage page(1);
    page.Props()->rect = RKRect(0, 0, 100, 500);
    page.Props()->transitions = std::make_unique<PLXTransitionsInfo>();
    page.Props()->transitions->Add(PLXTransitionsInfo::kShow, MakeTransition(0x05));
    view->ShowPageInstance(&page);
    view->Resize(300, 200, true, true);
    view->StartPageInstance();
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].kind, 4);
    EXPECT_EQ(g_started[0].ended, 1);
    // No hide transition stored: none plays.
    view->PlayPageHideTransition(&page);
    EXPECT_EQ(g_started.size(), 1u);
    page.Props()->transitions->Add(PLXTransitionsInfo::kHide, MakeTransition(0x05));
    view->PlayPageHideTransition(&page);
    ASSERT_EQ(g_started.size(), 2u);
    EXPECT_EQ(g_started[1].kind, 2);
    view->HidePageInstance(&page);
}

// A page of its own (its own first instance) that notes the show and hide
// steps fired into it.
class StepPage : public PLXTestStoredPage {
public:
    explicit StepPage(int32_t unique) : PLXTestStoredPage(unique, RKRect(0, 0, 100, 500)) {}
    void FireTrigger(PLXTrigger* probe) override
    {
        char text[32];
        if (auto* a = dynamic_cast<PLXAutoStartTrigger*>(probe))
            std::snprintf(text, sizeof text, "start %x", uint32_t(a->GetEvent()));
        else if (auto* h = dynamic_cast<PLXOnHideTrigger*>(probe))
            std::snprintf(text, sizeof text, "hide %x", uint32_t(h->GetEvent()));
        else
            return;
        steps.push_back(text);
    }
    std::vector<std::string> steps;
};

TEST_F(PageSessionRoutes, APageTakenOutOfTheViewPlaysItsHideTransitionFirst)
{
    RegisterSessionClass();
    StepPage page(1);
    page.GetPageProperties()->transitions = std::make_unique<PLXTransitionsInfo>();
    page.GetPageProperties()->transitions->Add(PLXTransitionsInfo::kHide, MakeTransition(0x05));
    ASSERT_TRUE(page.AttachView(view.get()));
    view->StartPageInstance();
    // The view's start step, then the page's own start of its objects.
    EXPECT_EQ(page.steps, (std::vector<std::string>{"start 800101", "start 800100"}));
    page.steps.clear();
    EXPECT_TRUE(g_started.empty()); // no show transition stored
    // As navigation takes it out: the hide step with its transition, then
    // the page is hidden.
    page.DetachView(view.get());
    EXPECT_EQ(page.steps, (std::vector<std::string>{"hide 808001", "hide 808000"}));
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].kind, 2); // a page hide on the group route
    EXPECT_EQ(g_started[0].ended, 1);
    EXPECT_FALSE(view->HasPageInstance());
}

TEST(PageTransitionsRecord, AWrittenPageKeepsItsTransitionsAndReadsOn)
{
    PLXTestApp app;
    // The blocks are read by their registered classes, as the player registers them.
    PLXAppearanceClasses::Register();
    const std::string path = RKTestWritePublication(
        "container plain version 0x5000110\npublication\n  chapter 0/2/1\n    page 0/4/1 content 10\n"
        "      properties colour 0x00203040 rect 0 0 200 100\n        background type 1 colours 0x00336699\n"
        "        transitions\n          transition 1\n            slideblock\n            gridblock\n");
    ASSERT_FALSE(path.empty());
    RKTestPageHost host(320, 240);
    ASSERT_TRUE(host.ShowPage(path, 10, RKTestPageHost::Chapter())) << host.GetError();
    const PLXPageProperties* props = host.GetPageProperties();
    ASSERT_NE(props->transitions, nullptr);
    EXPECT_EQ(props->transitions->GetTransition(PLXTransitionsInfo::kShow), nullptr);
    ASSERT_NE(props->transitions->GetTransition(PLXTransitionsInfo::kHide), nullptr);
    EXPECT_EQ(props->transitions->GetTransition(PLXTransitionsInfo::kHide)->GetBlocks().size(), 2u);
    // A copy holds its own.
    PLXPageProperties copy(*props);
    ASSERT_NE(copy.transitions, nullptr);
    EXPECT_EQ(copy.transitions->GetCount(), 1);
}

TEST_F(PageSessionRoutes, PrintingAPageDrawsBandsUntilTheRectangleIsCovered)
{
    PLXPageGraphicsSession* s = view->Session();
    PLXBackgroundAppearance background(PLXBackgroundAppearance::kColour, 0x00336699, 0, 0);
    s->SetPageRect(RKRect(0, 0, 100, 500));
    ASSERT_TRUE(s->SetPageAppearance(&background, nullptr, nullptr, nullptr, nullptr));
    s->ShowPageObjects(true);
    s->ZoomToFit(RKRect(0, 0, 100, 500));
    s->SetPageOffset(RKFloatPoint(7, 9));
    ASSERT_TRUE(s->HasPlainBackground());

    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    RKSysBitmap* bitmap = RKSysBitmap::CreateDeviceBitmap(200, 1200, 32);
    RKSysGdiObject* old = dc->SelectObject(bitmap);
    dc->PatBlt(0, 0, 200, 1200, RKSYS_BLACKNESS);
    float zx, zy;
    int32_t kind;
    s->GetZoom(zx, zy, kind);
    // 1,000 device lines at scale 2: bands of 400 page lines land at 0 and
    // 800; the second is the last.
    s->PrintPage(dc, RKRect(0, 0, 200, 1000), 2);
    for (int32_t y : {0, 799, 800, 999})
        EXPECT_EQ(dc->GetPixel(100, y), 0x00336699u) << y;
    EXPECT_EQ(dc->GetPixel(100, 1100), 0u);
    // The screen's zoom and offset are back.
    float ax, ay;
    int32_t akind;
    s->GetZoom(ax, ay, akind);
    EXPECT_EQ(ax, zx);
    EXPECT_EQ(ay, zy);
    EXPECT_EQ(akind, kind);
    EXPECT_EQ(s->GetPageOffset().x, 7.0f);
    EXPECT_EQ(s->GetPageOffset().y, 9.0f);
    dc->SelectObject(old);
    RKSysDC::DeleteDC(dc);
    RKSysGdiObject::DeleteObject(bitmap);
}

} // namespace
