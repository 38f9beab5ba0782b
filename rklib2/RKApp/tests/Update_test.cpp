#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysThread.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"

namespace {

// A target that records its calls and runs an action on each.
class Probe : public RKUpdateTarget {
public:
    std::vector<uint32_t> calls;
    bool keep = true;
    std::function<void(uint32_t)> onUpdate;

    void Update(uint32_t time, bool& keepOut) override
    {
        calls.push_back(time);
        if (onUpdate)
            onUpdate(time);
        keepOut = keep;
    }
};

// A target that schedules itself.
class Scheduled : public RKUpdateTarget {
public:
    std::vector<uint32_t> calls;
    uint32_t next = 0;
    bool UpdateScheduled(uint32_t time, uint32_t& nextOut) override
    {
        calls.push_back(time);
        nextOut = next;
        return true;
    }
};

struct UpdateFixture : testing::Test {
    RKTestApp app;
    RKUpdateTargetRegistry& registry = *app.GetUpdateTargetRegistry();

    void EnableAt(uint32_t now, RKUpdateTarget& t, int32_t interval, int32_t selector = 0)
    {
        app.SetCurrentTime(now);
        t.SetUpdating(true, interval, selector);
    }
};

}

TEST_F(UpdateFixture, FirstCallAfterTheIntervalThenWholeIntervals)
{
    Probe p;
    EnableAt(1000, p, 50);
    EXPECT_TRUE(registry.HasTargets());
    EXPECT_EQ(registry.GetNextDueTime(), 1050u);
    app.Pass(1049);
    EXPECT_TRUE(p.calls.empty());
    app.Pass(1073);
    EXPECT_EQ(p.calls, (std::vector<uint32_t>{1073}));
    EXPECT_EQ(registry.GetNextDueTime(), 1100u); // from the due time, not from 1073
    // A slow pass leaves the due time behind: called again at the next pass,
    // once per pass.
    app.Pass(1300);
    app.Pass(1301);
    EXPECT_EQ(p.calls, (std::vector<uint32_t>{1073, 1300, 1301}));
    EXPECT_EQ(registry.GetNextDueTime(), 1200u);
}

TEST_F(UpdateFixture, DispatchWithoutTargetsChangesNothing)
{
    Probe p;
    EnableAt(1000, p, 50);
    p.SetUpdating(false, 0);
    EXPECT_FALSE(registry.HasTargets());
    uint32_t before = registry.GetNextDueTime();
    app.Pass(5000);
    EXPECT_EQ(registry.GetNextDueTime(), before);
    EXPECT_TRUE(p.calls.empty());
}

TEST_F(UpdateFixture, ChangesDuringADispatchApplyAfterIt)
{
    Probe stopper, starter, late;
    stopper.keep = false; // disables itself
    starter.onUpdate = [&](uint32_t) {
        late.SetUpdating(true, 30);
        EXPECT_EQ(registry.GetRegisteredCount(), 2); // not yet
    };
    EnableAt(0, stopper, 10);
    EnableAt(0, starter, 10);
    app.Pass(10);
    EXPECT_EQ(stopper.calls.size(), 1u);
    EXPECT_EQ(starter.calls.size(), 1u);
    EXPECT_TRUE(late.calls.empty()); // registered during the dispatch: not called in it
    EXPECT_EQ(registry.GetRegisteredCount(), 2); // stopper gone, late added
    EXPECT_EQ(registry.GetNextDueTime(), 20u);
    app.Pass(40); // late's due time counts from the time at the end of that dispatch: 10 + 30
    EXPECT_EQ(late.calls, (std::vector<uint32_t>{40}));
    EXPECT_EQ(stopper.calls.size(), 1u);
}

TEST_F(UpdateFixture, TargetDestroyedByAnotherIsSkippedAndANewOneInItsMemoryCounts)
{
    alignas(Probe) unsigned char storage[sizeof(Probe)];
    Probe* victim = new (storage) Probe;
    Probe killer;
    Probe* successor = nullptr;
    killer.onUpdate = [&](uint32_t) {
        victim->~Probe();
        // The memory is reused at once by a new target that asks for updates.
        successor = new (storage) Probe;
        successor->SetUpdating(true, 5);
    };
    EnableAt(0, killer, 10);
    EnableAt(0, *victim, 10); // after the killer in the walk
    app.Pass(10);
    ASSERT_NE(successor, nullptr);
    EXPECT_TRUE(successor->calls.empty());
    EXPECT_EQ(registry.GetRegisteredCount(), 2); // killer and the successor
    app.Pass(15);
    EXPECT_EQ(successor->calls, (std::vector<uint32_t>{15}));
    killer.onUpdate = nullptr;
    successor->~Probe();
    EXPECT_EQ(registry.GetRegisteredCount(), 1);
}

TEST_F(UpdateFixture, RemovedTargetsRequestsInTheSameDispatchAreDropped)
{
    Probe a, b;
    a.keep = false;
    a.onUpdate = [&](uint32_t) { a.SetUpdating(true, 100); }; // asks again, then stops
    b.onUpdate = [&](uint32_t) { registry.Remove(&b); b.SetUpdating(true, 5); };
    EnableAt(0, a, 10);
    EnableAt(0, b, 10);
    app.Pass(10);
    EXPECT_FALSE(registry.HasTargets());
}

TEST_F(UpdateFixture, SkipFlagDispatchesOnlyTheAlwaysList)
{
    Probe mainTarget, alwaysTarget;
    EnableAt(0, mainTarget, 10);
    EnableAt(0, alwaysTarget, 25, 1);
    app.SetCurrentTime(30);
    registry.Dispatch(30, true);
    EXPECT_TRUE(mainTarget.calls.empty());
    EXPECT_EQ(alwaysTarget.calls.size(), 1u);
    EXPECT_EQ(registry.GetNextDueTime(), 50u); // the always list's only
    alwaysTarget.SetUpdating(false, 0, 1);
    registry.Dispatch(31, true);
    EXPECT_EQ(registry.GetNextDueTime(), RKUpdateTargetRegistry::kNoTime);
    app.Pass(31);
    EXPECT_EQ(mainTarget.calls.size(), 1u);
    EXPECT_EQ(registry.GetNextDueTime(), 20u);
}

TEST_F(UpdateFixture, BlockingLoopInsideAnUpdateDispatchesTheAlwaysList)
{
    Probe ticker, blocker, other;
    EnableAt(0, ticker, 1, 1);
    EnableAt(0, other, 10);
    blocker.keep = false;
    blocker.onUpdate = [&](uint32_t t) {
        // A transition loop: three frames on the always list only.
        for (uint32_t frame = 1; frame <= 3; ++frame)
            registry.Dispatch(t + frame, true);
        EXPECT_TRUE(registry.IsDispatching());
    };
    EnableAt(0, blocker, 10);
    app.Pass(10);
    EXPECT_EQ(ticker.calls, (std::vector<uint32_t>{10, 11, 12, 13}));
    EXPECT_EQ(other.calls.size(), 1u); // the main list walked once
    EXPECT_EQ(registry.GetRegisteredCount(), 2); // blocker's removal applied once, at the end
}

TEST_F(UpdateFixture, ScheduledTargetsGiveTheirOwnNextTime)
{
    Scheduled s;
    EnableAt(0, s, 10);
    s.next = 100;
    app.Pass(10);
    EXPECT_EQ(registry.GetNextDueTime(), 100u);
    app.Pass(99);
    EXPECT_EQ(s.calls.size(), 1u);
    s.next = RKUpdateTargetRegistry::kNoTime; // stop
    app.Pass(100);
    EXPECT_EQ(s.calls.size(), 2u);
    EXPECT_FALSE(registry.HasTargets());
}

TEST_F(UpdateFixture, FailingTargetsAreDroppedAndTheRestGoOn)
{
    Probe before, thrower, pointerThrower, after;
    thrower.onUpdate = [](uint32_t) { throw 3; };
    pointerThrower.onUpdate = [](uint32_t) { throw new RKAssertException("x.cpp", 1); };
    for (Probe* p : {&before, &thrower, &pointerThrower, &after})
        EnableAt(0, *p, 10);
    app.Pass(10);
    EXPECT_EQ(before.calls.size(), 1u);
    EXPECT_EQ(after.calls.size(), 1u);
    EXPECT_EQ(registry.GetRegisteredCount(), 2);
    app.Pass(20);
    EXPECT_EQ(thrower.calls.size(), 1u);
    EXPECT_EQ(after.calls.size(), 2u);
}

TEST_F(UpdateFixture, DueTimesSurviveTheClockWrap)
{
    struct Case {
        uint32_t enabledAt;
        int32_t interval;
        uint32_t notYet;
        uint32_t due;
    };
    const Case cases[] = {
        {0xFFFFFFF0u, 0x30, 0xFFFFFFFFu, 0x20},  // due wraps past 0: no call just before the wrap
        {0xFFFFFFF0u, 0x30, 0x1Fu, 0x20},        //
        {0x7FFFFFF0u, 0x20, 0x8000000Fu, 0x80000010u},
        {0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases) {
        Probe p;
        EnableAt(c.enabledAt, p, c.interval);
        app.Pass(c.notYet);
        EXPECT_TRUE(p.calls.empty()) << std::hex << c.enabledAt << " at " << c.notYet;
        app.Pass(c.due);
        EXPECT_EQ(p.calls.size(), 1u) << std::hex << c.enabledAt << " at " << c.due;
        EXPECT_EQ(registry.GetNextDueTime(), c.due + static_cast<uint32_t>(c.interval));
    }
    // The earliest due time is the earliest on the wrapping clock.
    Probe late, early;
    EnableAt(0xFFFFFF00u, late, 0x200);   // due 0x100
    EnableAt(0xFFFFFF00u, early, 0x50);   // due 0xFFFFFF50
    EXPECT_EQ(registry.GetNextDueTime(), 0xFFFFFF50u);
}

TEST(Update, TargetsWithoutARegistry)
{
    Probe orphan; // no application on this thread
    EXPECT_EQ(orphan.GetRegistry(), nullptr);
    orphan.SetUpdating(true, 10);
    Probe* survivor = nullptr;
    {
        RKTestApp app;
        survivor = new Probe;
        EXPECT_EQ(survivor->GetRegistry(), app.GetUpdateTargetRegistry());
        survivor->SetUpdating(true, 10);
    }
    EXPECT_EQ(survivor->GetRegistry(), nullptr); // the registry went first: the target forgets it
    delete survivor;
}

TEST(Update, MainLoopContractOnTheVirtualClock)
{
    RKSysUseVirtualClock(true, 1000);
    {
        RKTestApp app;
        Probe p;
        int stopAfter = 3;
        p.onUpdate = [&](uint32_t) { p.keep = --stopAfter > 0; };
        app.SetCurrentTime(RKSysTimeGetTime());
        p.SetUpdating(true, 250);
        int32_t passes = app.RunUntil(10000);
        EXPECT_EQ(p.calls, (std::vector<uint32_t>{1250, 1500, 1750}));
        EXPECT_EQ(passes, 3);
        EXPECT_EQ(RKSysTimeGetTime(), 1750u); // stopped when no target was left
    }
    RKSysUseVirtualClock(false);
}
