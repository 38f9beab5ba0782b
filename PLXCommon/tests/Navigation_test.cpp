#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Player/IPLXNavigationViews.h"
#include "PLXCommon/Player/PLXPlayerNavigation.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageHistory.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Publication/PLXPublicationStateStore.h"
#include "PLXServicesPlayer.h"
#include "PLXTestPlayer.h"

namespace NavigationTest {

class NavPage : public PLXPage {
public:
    NavPage(int32_t unique, const char* name) : PLXPage(PLXObjectCode(0, 4, unique))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
        SetName(name);
    }
    ~NavPage() override { PLXScriptGlobalObject::ClearProperties(); }
    PLXObjectProperties* CreateProperties() override { return new PLXPageProperties; }
    PLXPageProperties* GetPageProperties() override
    {
        return dynamic_cast<PLXPageProperties*>(GetPropertySets().GetCurrent());
    }
    void AddLoadReference() override {}
    void ReleaseLoadReference() override {}
    void ResizeTo(const RKRect&) override {}
    void RegisterEvents() override {}
    void UnregisterEvents() override {}
    void FireTrigger(PLXTrigger*) override {}
};

// One run view with its history; the chapter always shows in it.
class Views : public PLXTestRunViews, public IPLXNavigationViews {
public:
    PLXView* ResolveViewForChapter(PLXRecursiveObjectContainer*) override { return views.empty() ? nullptr : views[0]; }
    bool IsPageShown(const PLXObjectCode& page) override
    {
        for (PLXView* v : views)
            if (v->GetPageInstance() && v->GetPageInstance()->GetObjectCode() == page)
                return true;
        return false;
    }
    PLXPageHistory* GetHistory(PLXView* view) override { return &histories[view]; }
    void StartPageInstance(PLXView*) override { ++started; }
    PLXView* CreateViewForPage(PLXPage*) override { return nullptr; }
    void OnPageNotFound(const PLXObjectCode& code) override { notFound.push_back(code); }
    std::map<PLXView*, PLXPageHistory> histories;
    int started = 0;
    std::vector<PLXObjectCode> notFound;
};

class Navigation : public ::testing::Test {
protected:
    void SetUp() override
    {
        player.publication = &publication;
        player.SetRunViewManager(&views);
        views.views.push_back(&view);
        chapter = new PLXChapter(PLXObjectCode(0, 2, 1));
        publication.AddChild(chapter, nullptr);
        for (int i = 1; i <= 3; ++i) {
            pages[i] = new NavPage(i, ("Page " + std::to_string(i)).c_str());
            chapter->AddChild(pages[i], nullptr);
        }
    }
    void TearDown() override
    {
        if (PLXPageInstance* shown = view.GetPageInstance())
            shown->GetPage()->DetachView(&view);
        player.SetRunViewManager(nullptr);
    }
    // Shown page number, or 0.
    int Shown()
    {
        PLXPageInstance* i = view.GetPageInstance();
        return i ? int(i->GetObjectCode().uniqueNumber) : 0;
    }
    bool Go(const PLXObjectCode& destination, int32_t code = 101)
    {
        PLXPlayerGotoPageAction a;
        a.SetTarget(PLXPlayer::kPlayerCode);
        a.SetViewCode(view.GetObjectCode());
        a.SetActionCode(code);
        a.SetDestination(destination);
        return player.NavigateToPage(&a, true);
    }
    PLXPageHistory& History() { return views.histories[&view]; }

    PLXServicesPlayer player;
    PLXServicesPublication publication;
    Views views;
    PLXTestView view{1};
    PLXChapter* chapter = nullptr;
    NavPage* pages[4] = {};
};

} // namespace NavigationTest

using namespace NavigationTest;

TEST_F(Navigation, NextBackForwardAndHistory)
{
    using N = PLXPlayerNavigation;
    ASSERT_TRUE(player.GotoPage(pages[1], &view, true, true));
    EXPECT_EQ(Shown(), 1);
    EXPECT_FALSE(Go(N::kBack)); // at the start: nothing changes
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(History().GetTopIndex(), 0);
    EXPECT_TRUE(Go(N::kNext));
    EXPECT_TRUE(Go(N::kNext));
    EXPECT_EQ(Shown(), 3);
    EXPECT_FALSE(Go(N::kNext)); // no page after the last
    EXPECT_EQ(Shown(), 3);
    EXPECT_TRUE(Go(N::kBack));
    EXPECT_EQ(Shown(), 2);
    EXPECT_TRUE(Go(N::kForward));
    EXPECT_EQ(Shown(), 3);
    EXPECT_FALSE(Go(N::kForward)); // at the top
    EXPECT_TRUE(Go(N::kBack));
    EXPECT_TRUE(Go(N::kBack));
    EXPECT_EQ(Shown(), 1);
    // 0/0/16 takes the forward entry first, unrecorded.
    const int32_t top = History().GetTopIndex();
    EXPECT_TRUE(Go(N::kNextRandom));
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(History().GetTopIndex(), top);
    // Back, then a new page: the forward entries go.
    EXPECT_TRUE(Go(N::kBack));
    EXPECT_TRUE(Go(pages[3]->GetObjectCode()));
    EXPECT_EQ(Shown(), 3);
    EXPECT_FALSE(Go(N::kForward));
    EXPECT_TRUE(Go(N::kPrevious));
    EXPECT_EQ(Shown(), 2);
    EXPECT_TRUE(Go(N::kCurrent));
    EXPECT_EQ(Shown(), 2);
    EXPECT_TRUE(Go(N::kRandom));
    EXPECT_NE(Shown(), 0);
    EXPECT_GT(views.started, 0);
    // A code nobody has changes nothing and is reported.
    const int before = Shown();
    const size_t reported = views.notFound.size();
    EXPECT_FALSE(Go(PLXObjectCode(0, 4, 77)));
    EXPECT_EQ(Shown(), before);
    ASSERT_EQ(views.notFound.size(), reported + 1);
    EXPECT_EQ(views.notFound.back(), PLXObjectCode(0, 4, 77));
    // By name.
    EXPECT_TRUE(player.GotoPageByName("Page 1", nullptr));
    EXPECT_EQ(Shown(), 1);
    EXPECT_FALSE(player.GotoPageByName("nowhere", nullptr));
    EXPECT_EQ(player.GetBusy(), 0); // restored
}

TEST_F(Navigation, ShowingAPageDropsTheOldPagesRequests)
{
    ASSERT_TRUE(player.GotoPage(pages[1], &view, true, true));
    auto* pending = new PLXTestAction(PLXObjectCode(1, 2, 3), 12, view.GetObjectCode(), pages[1]->GetObjectCode());
    player.QueueRequest(pending);
    auto* other = new PLXTestAction(PLXObjectCode(1, 2, 3), 12, view.GetObjectCode(), pages[2]->GetObjectCode());
    player.QueueRequest(other);
    EXPECT_EQ(player.GetQueuedCount(), 2);
    ASSERT_TRUE(player.GotoPage(pages[2], &view, true, true));
    EXPECT_EQ(player.GetQueuedCount(), 1);
    player.SetClosing(true);
    EXPECT_FALSE(player.GotoPage(pages[3], &view, true, true));
    player.SetClosing(false);
}

TEST_F(Navigation, ExitThroughTheExitPage)
{
    PLXPlayerGotoPageAction exit;
    exit.SetTarget(PLXPlayer::kPlayerCode);
    exit.SetViewCode(view.GetObjectCode());
    exit.SetActionCode(102);
    // Without the option the exit quits at once.
    publication.Props().behaviourFlags = 0x30;
    EXPECT_TRUE(player.ExitPublication(&exit));
    EXPECT_EQ(exit.GetActionCode(), 103);
    EXPECT_EQ(Shown(), 0);
    // With it, the exit page is shown and the quit is scheduled 30 s later.
    publication.Props().behaviourFlags = 0x34;
    publication.Props().introPage = pages[3]->GetObjectCode();
    publication.Props().introDuration = 30000;
    ASSERT_TRUE(player.GotoPage(pages[1], &view, true, true));
    exit.SetActionCode(102);
    const int32_t delayed = player.GetDelayedActions().GetCount();
    EXPECT_TRUE(player.ExitPublication(&exit));
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(exit.GetActionCode(), 102);
    EXPECT_EQ(player.GetDelayedActions().GetCount(), delayed + 1);
    // Already on the exit page: quit at once.
    EXPECT_TRUE(player.ExitPublication(&exit));
    EXPECT_EQ(exit.GetActionCode(), 103);
}

TEST_F(Navigation, APageWhoseFileHasNotArrivedIsNotShown)
{
    using N = PLXPlayerNavigation;
    ASSERT_TRUE(player.GotoPage(pages[1], &view, true, true));
    player.unavailable = {pages[2]->GetObjectCode()};
    const int32_t top = History().GetTopIndex();
    const int started = views.started;
    EXPECT_FALSE(Go(N::kNext));
    EXPECT_FALSE(player.GotoPageByName("Page 2", nullptr));
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(History().GetTopIndex(), top);
    EXPECT_EQ(views.started, started);
    // Only the page whose file is missing is refused.
    player.unavailable = {pages[3]->GetObjectCode()};
    EXPECT_TRUE(Go(N::kNext));
    EXPECT_EQ(Shown(), 2);
    EXPECT_FALSE(Go(N::kNext));
    EXPECT_EQ(Shown(), 2);
}

namespace NavigationTest {

// Counts the snapshots asked of the state file.
class SnapshotStore : public PLXPublicationStateStore {
public:
    bool Open(const char*, bool) override { return true; }
    bool Write(PLXPublication*) override { return true; }
    bool Read(PLXPublication*) override { return true; }
    bool Close() override { return true; }
    void TakeSnapshot(PLXPublication* publication) override { taken.push_back(publication); }
    std::vector<PLXPublication*> taken;
    static SnapshotStore* last;
};
SnapshotStore* SnapshotStore::last = nullptr;

} // namespace NavigationTest

TEST_F(Navigation, PagesShownInTheMainViewRefreshTheSavedState)
{
    PLXPublication::SetStateStoreFactory([]() -> PLXPublicationStateStore* {
        SnapshotStore::last = new SnapshotStore;
        return SnapshotStore::last;
    });
    // No state file yet: nothing to refresh, and the page shows.
    ASSERT_TRUE(player.GotoPage(pages[1], &view, true, true));
    ASSERT_NE(publication.GetStateStore(true), nullptr);
    SnapshotStore* store = SnapshotStore::last;
    EXPECT_TRUE(player.GotoPage(pages[2], &view, true, true));
    EXPECT_TRUE(Go(PLXPlayerNavigation::kBack));
    EXPECT_EQ(store->taken, (std::vector<PLXPublication*>{&publication, &publication}));
    // A chapter shown in a pane leaves the saved state alone; a page that
    // is not shown too.
    auto* panes = new PLXChapter(PLXObjectCode(0, 2, 2));
    panes->GetPropertySets().SetOwner(panes);
    panes->GetPropertySets().CreateDefaultSet();
    panes->GetChapterProperties()->displayMode = PLXChapter::kPane;
    publication.AddChild(panes, nullptr);
    auto* inPane = new NavPage(9, "Pane page");
    panes->AddChild(inPane, nullptr);
    EXPECT_TRUE(player.GotoPage(inPane, &view, true, true));
    player.unavailable = {pages[3]->GetObjectCode()};
    EXPECT_FALSE(player.GotoPage(pages[3], &view, true, true));
    EXPECT_EQ(store->taken.size(), 2u);
    PLXPublication::SetStateStoreFactory(nullptr);
}

TEST_F(Navigation, ARefusedChapterLeadsToTheRefusalPage)
{
    // Chapter 1 is open to everyone; chapter 2 needs "Secret", never asked.
    auto* locked = new PLXChapter(PLXObjectCode(0, 2, 2));
    publication.AddChild(locked, nullptr);
    auto* inside = new NavPage(5, "Locked");
    auto* lockedRefusal = new NavPage(6, "Locked refusal");
    locked->AddChild(inside, nullptr);
    locked->AddChild(lockedRefusal, nullptr);
    PLXPublicationProperties& p = publication.Props();
    p.chapterPasswords = 1;
    p.passwordPrompting = 0;
    p.passwords.Add("", {chapter->GetObjectCode()});
    p.passwords.Add("Secret", {locked->GetObjectCode()});
    ASSERT_TRUE(player.GotoPage(pages[1], &view, true, true));

    struct Case {
        const char* what;
        PLXObjectCode refusal;
        bool shown;
        int page;
    };
    const Case cases[] = {
        {"no refusal page: nothing changes", PLXObjectCode::Zero(), false, 1},
        {"refusal page unknown: nothing changes", PLXObjectCode(0, 4, 77), false, 1},
        {"refusal page shown instead", pages[3]->GetObjectCode(), true, 3},
        {"refusal page inside the refused chapter still shows", lockedRefusal->GetObjectCode(), true, 6},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(player.GotoPage(pages[1], &view, true, true)) << c.what;
        const int32_t top = History().GetTopIndex();
        p.passwordFailPage = c.refusal;
        EXPECT_EQ(player.GotoPage(inside, &view, true, true), c.shown) << c.what;
        EXPECT_EQ(Shown(), c.page) << c.what;
        EXPECT_EQ(History().GetTopIndex(), top + (c.shown ? 1 : 0)) << c.what;
    }
    EXPECT_EQ(player.GetBusy(), 0);
    // The password, once known, opens the chapter.
    publication.DefineVariable(RKString("CHAPTER_PASSWORD"), RKScriptValue(RKString("secret")));
    EXPECT_TRUE(player.GotoPage(inside, &view, true, true));
    EXPECT_EQ(Shown(), 5);
}

TEST_F(Navigation, Code121GoesToThePageTheExpressionNames)
{
    ASSERT_TRUE(player.GotoPage(pages[1], &view, true, true));
    pages[1]->DefineVariable(RKString("where"), RKScriptValue(RKString("Page 3")));
    struct Case {
        const char* expression;
        PLXObjectCode destination;
        bool shown;
        int page;
    };
    const Case cases[] = {
        {"where", PLXObjectCode::Zero(), true, 3},               // a variable of the current page
        {"\"Page \" + 2", PLXObjectCode::Zero(), true, 2},       // computed
        {"\"nowhere\"", PLXObjectCode::Zero(), false, 1},        // no page of that name
        {"42", PLXObjectCode::Zero(), false, 1},                 // not a string
        {"(", PLXObjectCode::Zero(), false, 1},                  // does not parse
        {"\"nowhere\"", PLXObjectCode(0, 4, 2), true, 2},        // the destination code still counts
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(player.GotoPage(pages[1], &view, true, true)) << c.expression;
        PLXPlayerGotoPageAction a;
        a.SetTarget(PLXPlayer::kPlayerCode);
        a.SetViewCode(view.GetObjectCode());
        a.SetActionCode(PLXPlayerGotoPageAction::kExpressionCode);
        a.SetDestination(c.destination);
        a.SetExpression(c.expression);
        EXPECT_EQ(player.NavigateToPage(&a, true), c.shown) << c.expression;
        EXPECT_EQ(Shown(), c.page) << c.expression;
    }
    // The expression is only read for code 121.
    ASSERT_TRUE(player.GotoPage(pages[1], &view, true, true));
    PLXPlayerGotoPageAction plain;
    plain.SetTarget(PLXPlayer::kPlayerCode);
    plain.SetViewCode(view.GetObjectCode());
    plain.SetActionCode(101);
    plain.SetExpression("where");
    EXPECT_FALSE(player.NavigateToPage(&plain, true));
    EXPECT_EQ(Shown(), 1);
}

// What the old page's hide events delay as it leaves does not fire on the
// page that replaces it.
TEST_F(Navigation, RequestsDelayedWhileTheOldPageHidesAreCancelled)
{
    struct HidingView : PLXTestView {
        using PLXTestView::PLXTestView;
        bool HidePageInstance(PLXPageInstance* instance) override
        {
            if (instance)
                owner->ScheduleDelayed(
                    new PLXTestAction(PLXObjectCode(1, 3, 1), 5, GetObjectCode(), instance->GetPageCode()), 100);
            return PLXTestView::HidePageInstance(instance);
        }
        PLXPlayer* owner = nullptr;
    } hiding{2};
    hiding.owner = &player;
    views.views[0] = &hiding;
    ASSERT_TRUE(player.GotoPage(pages[1], &hiding, true, true));
    ASSERT_TRUE(player.GotoPage(pages[2], &hiding, true, true));
    EXPECT_EQ(player.GetDelayedActions().GetCount(), 0);
    pages[2]->DetachView(&hiding);
    views.views[0] = &view;
}
