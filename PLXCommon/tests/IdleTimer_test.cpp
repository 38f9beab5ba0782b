#include <gtest/gtest.h>

#include <vector>

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Player/IPLXInputReplay.h"
#include "PLXCommon/Player/PLXIdleTimer.h"
#include "PLXCommon/Player/PLXRecorderManager.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXView.h"
#include "PLXTestSupport.h"
#include "platform/RKSysClock.h"

namespace IdleTimerTest {

class TestPublication : public PLXPublication {
public:
    TestPublication() : PLXPublication(PLXObjectCode(0, 1, 0))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPublicationProperties; }
    PLXPublicationProperties& Props() { return *GetPublicationProperties(); }
};

class App : public PLXTestApp {
public:
    PLXPublication* GetPublication() override { return publication; }
    PLXPublication* publication = nullptr;
};

// Run views as the idle timer and the recorder see them (the run-view
// manager is the view layer's).
class Views : public IPLXRunViewManager {
public:
    int32_t GetViewCount() override { return int32_t(views.size()); }
    PLXView* GetViewAt(int32_t i) override { return views[size_t(i)]; }
    PLXView* FindViewByCode(const PLXObjectCode&) override { return nullptr; }
    void UpdateViews() override {}
    void CloseViews() override {}
    bool IsInputIdle() override
    {
        bool idle = !input;
        input = false;
        return idle;
    }
    void SetBusy(int32_t) override {}
    bool input = false;
    std::vector<PLXView*> views;
};

class ReplayView : public PLXView, public IPLXInputReplay {
public:
    explicit ReplayView(uint32_t due) : PLXView(PLXObjectCode(0, 3, 1)), m_due(due) {}
    void ReplayInput(uint32_t time, uint32_t& due) override
    {
        asked.push_back(time);
        EXPECT_EQ(due, 1u);
        due = m_due;
    }
    bool ProcessPendingUpdates() override { return false; }
    bool ShowPageInstance(PLXPageInstance*) override { return false; }
    bool HidePageInstance(PLXPageInstance*) override { return false; }
    int32_t GetViewKind() override { return kRunView; }
    PLXPageInstance* GetPageInstance() override { return nullptr; }
    RKSysHWND GetWindow() override { return RKSysHWND(); }
    bool RefreshPage() override { return false; }
    std::vector<uint32_t> asked;

private:
    uint32_t m_due;
};

struct Fired {
    uint32_t time;
    int32_t code;
    PLXObjectCode destination;
};

} // namespace IdleTimerTest

using namespace IdleTimerTest;

TEST(IdleTimer, ReachesItsPageOncePerPeriodAndInputDefersIt)
{
    RKSysUseVirtualClock(true, 5000);
    App app;
    TestPublication publication;
    app.publication = &publication;
    publication.Props().behaviourFlags = 0x1;
    publication.Props().recordingEndPage = PLXObjectCode(0, 4, 9);
    std::vector<Fired> fired;
    app.onPost = [&](PLXObjectAction* a) {
        auto* g = dynamic_cast<PLXPlayerGotoPageAction*>(a);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetTarget(), PLXObjectCode(0, 0, 1));
        EXPECT_EQ(g->GetSecondCode(), PLXObjectCode(0, 0, 5));
        fired.push_back({RKSysTimeGetTime() - 5000, a->GetActionCode(), g->GetDestination()});
    };
    Views views;
    PLXIdleTimer timer(app, &views);
    EXPECT_FALSE(timer.IsRunning());
    timer.Update(); // not started: nothing
    timer.Start(60000);
    // The loop checks at one-second steps.
    auto runTo = [&](uint32_t end) {
        while (RKSysTimeGetTime() - 5000 < end) {
            RKSysAdvanceVirtualClock(1000);
            if (int32_t(RKSysTimeGetTime() - timer.GetNextCheckTime()) >= 0)
                timer.Update();
        }
    };
    runTo(185000);
    ASSERT_EQ(fired.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(fired[i].time, 60000u * (i + 1));
        EXPECT_LE(fired[i].time, 60000u * (i + 1) + 1000u * (i + 1));
        EXPECT_EQ(fired[i].code, 101);
        EXPECT_EQ(fired[i].destination, PLXObjectCode(0, 4, 9));
    }
    // Input pushes the deadline to a full period after the next check.
    fired.clear();
    const uint32_t base = fired.empty() ? RKSysTimeGetTime() - 5000 : 0;
    runTo(base + 30000);
    views.input = true;
    runTo(base + 95000);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GE(fired[0].time, base + 30000 + 60000);
    // With the quit option the time-out leaves the publication.
    fired.clear();
    publication.Props().behaviourFlags = 0x3;
    runTo(base + 160000);
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired[0].code, 102);
    EXPECT_EQ(fired[0].destination, PLXObjectCode::Zero());
    // No publication: nothing posted.
    fired.clear();
    app.publication = nullptr;
    timer.Fire();
    EXPECT_TRUE(fired.empty());
    publication.ClearProperties();
    RKSysUseVirtualClock(false);
}

TEST(IdleTimer, DeadlineAcrossTheClockWrap)
{
    RKSysUseVirtualClock(true, 0xFFFFFFFFu - 30000);
    App app;
    TestPublication publication;
    app.publication = &publication;
    int posted = 0;
    app.onPost = [&](PLXObjectAction*) { ++posted; };
    PLXIdleTimer timer(app);
    timer.Start(60000); // the deadline lies past the wrap
    RKSysAdvanceVirtualClock(1000);
    timer.Update();
    EXPECT_EQ(posted, 0); // an unsigned compare would fire here
    RKSysAdvanceVirtualClock(59000);
    timer.Update();
    EXPECT_EQ(posted, 1);
    publication.ClearProperties();
    RKSysUseVirtualClock(false);
}

TEST(RecorderManager, AsksEveryViewForItsNextDueTime)
{
    PLXTestApp app;
    Views views;
    PLXRecorderManager recorder(&views);
    uint32_t next = 0;
    EXPECT_FALSE(recorder.UpdateScheduled(10, next));
    EXPECT_EQ(next, 0xFFFFFFFFu);
    recorder.SetActive(true);
    EXPECT_EQ(recorder.GetRegistry()->GetRegisteredCount(), 1);
    EXPECT_TRUE(recorder.UpdateScheduled(10, next)); // no views
    EXPECT_EQ(next, 0xFFFFFFFFu);
    ReplayView a(500), b(300), c(0xFFFFFFFFu);
    views.views = {&a, &b, &c};
    EXPECT_TRUE(recorder.UpdateScheduled(20, next));
    EXPECT_EQ(next, 300u);
    EXPECT_EQ(a.asked, std::vector<uint32_t>{20});
    EXPECT_EQ(c.asked, std::vector<uint32_t>{20});
    // Through the dispatch: next due at 300, then stops when nothing is due.
    views.views = {&c};
    app.Pass(30);
    EXPECT_EQ(c.asked.size(), 2u);
    recorder.SetActive(false);
    EXPECT_FALSE(recorder.UpdateScheduled(40, next));
}
