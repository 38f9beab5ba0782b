#include <gtest/gtest.h>

#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "player/PLXPlayerLoopHost.h"
#include "player/PLXPlayerMessageLoop.h"

namespace {

std::vector<uint32_t> g_dispatched;

RKSysLRESULT LoopTestProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    if (m == RK_WM_KEYDOWN || m == RK_WM_USER + 5)
        g_dispatched.push_back(m);
    return RKSysDefWindowProc(h, m, w, l);
}

// A host whose timed state the test sets, recording what the loop asks.
struct LoopHost : PLXPlayerLoopHost {
    bool targets = false;
    uint32_t updateDue = kNever;
    bool timed = false;
    uint32_t timedDue = kNever;
    bool inactivity = false;
    uint32_t checkTime = kNever;
    bool escapeQuits = true;
    int idleWork = 0, checks = 0, pending = 0, views = 0, escapes = 0, expressions = 0;
    std::vector<uint32_t> dispatchTimes;
    uint32_t current = 0;
    int queued = 0; // requests queued on the loop's thread

    void SetCurrentTime(uint32_t now) override { current = now; }
    void CloseCoverWhenDue(uint32_t) override {}
    bool HasUpdateTargets() override { return targets; }
    uint32_t GetUpdateDueTime() override { return updateDue; }
    bool HasTimedActions() override { return timed; }
    uint32_t GetTimedActionDueTime() override { return timedDue; }
    bool IsInactivityTimerActive() override { return inactivity; }
    uint32_t GetInactivityCheckTime() override { return checkTime; }
    void CheckInactivity() override { ++checks; }
    void DispatchUpdateTargets(uint32_t now) override { dispatchTimes.push_back(now); }
    void UpdateTextExpressions() override { ++expressions; }
    void ProcessPendingRequests() override
    {
        ++pending;
        queued = 0;
    }
    bool HasPendingRequests() override { return queued > 0; }
    void DoIdleWork() override { ++idleWork; }
    void UpdateViews() override { ++views; }
    bool HandleEscapeKey() override
    {
        ++escapes;
        return escapeQuits;
    }
};

struct MessageLoopTest : ::testing::Test {
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 5000);
        ASSERT_NE(RKSysGetHeadlessBackend(), nullptr);
        RKSysGetHeadlessBackend()->ClearQueue();
        RKSysWindowAccess::ResetForTests();
        RKSysWndClass wc;
        wc.className = "LoopTest";
        wc.proc = LoopTestProc;
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "LoopTest", "loop", RK_WS_POPUP, 0, 0, 100, 100, 0, 0);
        ASSERT_NE(window, 0u);
        RKSysMSG msg;
        while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
        }
        g_dispatched.clear();
    }
    void TearDown() override
    {
        RKSysWindowAccess::ResetForTests();
        RKSysUseVirtualClock(false);
    }
    RKSysHWND window = 0;
    LoopHost host;
};

TEST_F(MessageLoopTest, IdleModeConsumesWakeAndEndsOnQuitWithItsCode)
{
    RKSysPostMessage(0, PLXPlayerMessageLoop::kWakeMessage, 0, 0);
    RKSysPostMessage(window, RK_WM_USER + 5, 0, 0);
    RKSysPostQuitMessage(3);
    PLXPlayerMessageLoop loop(host);
    EXPECT_EQ(loop.Run(), 3);
    EXPECT_EQ(g_dispatched, std::vector<uint32_t>{RK_WM_USER + 5});
    // The pass of the posted message ended with the views' updates.
    EXPECT_GE(host.views, 1);
}

TEST_F(MessageLoopTest, EscapeIsTheExitRequestInIdleModeOnly)
{
    struct Case {
        bool targets;
        bool escapeQuits;
        int escapes;
        bool dispatched;
    } cases[] = {
        {false, true, 1, false}, // idle, taken: not dispatched
        {false, false, 1, true}, // idle, the publication does not quit on Escape
        {true, true, 0, true},   // timed: a key like any other
    };
    for (const Case& c : cases) {
        host = LoopHost();
        host.targets = c.targets;
        host.updateDue = RKSysTimeGetTime(); // due now: no waiting
        host.escapeQuits = c.escapeQuits;
        RKSysMSG left;
        while (RKSysPeekMessage(left, 0, 0, 0, RK_PM_REMOVE)) {
        }
        g_dispatched.clear();
        RKSysPostMessage(window, RK_WM_KEYDOWN, RK_VK_ESCAPE, 0);
        PLXPlayerMessageLoop loop(host);
        EXPECT_TRUE(loop.RunPass());
        EXPECT_EQ(host.escapes, c.escapes) << c.targets << c.escapeQuits;
        EXPECT_EQ(!g_dispatched.empty(), c.dispatched) << c.targets << c.escapeQuits;
    }
}

TEST_F(MessageLoopTest, TimedModeWaitsExactlyToTheEarliestDueTime)
{
    // Update targets due in 300 ms, a timed action in 120, the inactivity
    // check in 200: the pass wakes at 120 with idle work done once.
    uint32_t start = RKSysTimeGetTime();
    host.targets = true;
    host.updateDue = start + 300;
    host.timed = true;
    host.timedDue = start + 120;
    host.inactivity = true;
    host.checkTime = start + 200;
    PLXPlayerMessageLoop loop(host);
    ASSERT_TRUE(loop.RunPass());
    EXPECT_EQ(RKSysTimeGetTime(), start + 120);
    EXPECT_EQ(host.idleWork, 1);
    ASSERT_EQ(host.dispatchTimes.size(), 1u);
    EXPECT_EQ(host.dispatchTimes[0], start + 120);
    EXPECT_EQ(host.current, start + 120);
    EXPECT_EQ(host.checks, 0);
    EXPECT_EQ(host.expressions, 1);
    EXPECT_EQ(host.pending, 1);
    // Next pass: the check is the earliest.
    host.timedDue = PLXPlayerLoopHost::kNever;
    ASSERT_TRUE(loop.RunPass());
    EXPECT_EQ(RKSysTimeGetTime(), start + 200);
    EXPECT_EQ(host.checks, 1);
}

TEST_F(MessageLoopTest, PastDueTimeRunsWithoutWaitOrIdleWork)
{
    uint32_t start = RKSysTimeGetTime();
    host.targets = true;
    host.updateDue = start - 10;
    host.checkTime = start - 5; // due: checked in the same pass
    PLXPlayerMessageLoop loop(host);
    ASSERT_TRUE(loop.RunPass());
    EXPECT_EQ(RKSysTimeGetTime(), start);
    EXPECT_EQ(host.idleWork, 0);
    EXPECT_EQ(host.checks, 1);
}

TEST_F(MessageLoopTest, IdleModePollsEveryFiftyMillisecondsWhileTimedActionsWait)
{
    uint32_t start = RKSysTimeGetTime();
    host.timed = true;
    PLXPlayerMessageLoop loop(host);
    ASSERT_TRUE(loop.RunPass());
    ASSERT_TRUE(loop.RunPass());
    EXPECT_EQ(RKSysTimeGetTime(), start + 100);
    EXPECT_EQ(host.idleWork, 2);
    EXPECT_EQ(host.pending, 2);
    EXPECT_EQ(host.views, 2);
}

TEST_F(MessageLoopTest, TimesCompareAcrossTheWrap)
{
    struct Case {
        uint32_t a, b;
        bool later;
    } cases[] = {
        {10, 5, true},           {5, 10, false},          {3, 0xFFFFFFF0u, true}, // 3 comes after the wrap
        {0xFFFFFFF0u, 3, false}, {0xFFFFFFFFu, 7, true},  {7, 0xFFFFFFFFu, false},
        {8, 8, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLXPlayerMessageLoop::IsLater(c.a, c.b), c.later) << c.a << " " << c.b;
}

// Work that is always due and never moves its own time on (a host the
// registry no longer makes, but timed actions or a check could) leaves the
// virtual clock still only a few passes: then it takes a millisecond.
TEST_F(MessageLoopTest, AlwaysDueWorkStillLetsTheVirtualClockRun)
{
    host.targets = true;
    host.updateDue = 5000;
    PLXPlayerMessageLoop loop(host);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(loop.RunPass());
    EXPECT_EQ(RKSysTimeGetTime(), 5000u) << "one moment may stay due for a pass or two";
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(loop.RunPass());
    EXPECT_EQ(RKSysTimeGetTime(), 5010u);
    EXPECT_EQ(host.dispatchTimes.size(), 32u);
    // A message in the queue is work of its own: the clock waits for it.
    RKSysPostMessage(window, RK_WM_USER + 5, 0, 0);
    ASSERT_TRUE(loop.RunPass());
    EXPECT_EQ(g_dispatched, std::vector<uint32_t>{RK_WM_USER + 5});
}

} // namespace

TEST_F(MessageLoopTest, RequestsQueuedOnTheLoopsThreadAreProcessedWithoutWaiting)
{
    // Nothing posts a message for them: in idle mode and in timed mode with
    // nothing due, the pass ends at once and processes them.
    for (const bool targets : {false, true}) {
        SCOPED_TRACE(targets ? "timed" : "idle");
        host = LoopHost();
        host.targets = targets;
        host.queued = 1;
        const uint32_t start = RKSysTimeGetTime();
        PLXPlayerMessageLoop loop(host);
        ASSERT_TRUE(loop.RunPass());
        EXPECT_EQ(host.pending, 1);
        EXPECT_EQ(host.queued, 0);
        EXPECT_EQ(RKSysTimeGetTime(), start);
    }
}
