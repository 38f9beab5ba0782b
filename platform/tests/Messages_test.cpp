#include <gtest/gtest.h>

#include <thread>

#include "DisplayTestSupport.h"
#include "platform/RKSysEvent.h"
#include "platform/RKSysHandleTable.h"
#include "platform/RKSysThread.h"

namespace {

using Messages = DisplayFixture;

TEST_F(Messages, PostedInOrderFilteredAndQuitLast)
{
    RKSysHWND a = MakeTop(), b = MakeTop();
    Drain();
    RKSysPostMessage(a, RK_WM_USER + 1, 1, 0);
    RKSysPostMessage(b, RK_WM_USER + 2, 2, 0);
    RKSysPostMessage(0, RK_WM_USER + 3, 3, 0);
    RKSysPostQuitMessage(7);
    RKSysMSG msg;
    // A window filter and a range filter leave the rest queued.
    ASSERT_TRUE(RKSysPeekMessage(msg, b, 0, 0, RK_PM_NOREMOVE));
    EXPECT_EQ(msg.message, RK_WM_USER + 2u);
    ASSERT_TRUE(RKSysPeekMessage(msg, 0, RK_WM_USER + 3, RK_WM_USER + 3, RK_PM_REMOVE));
    EXPECT_EQ(msg.hwnd, 0u);
    ASSERT_EQ(RKSysGetMessage(msg, 0, 0, 0), 1);
    EXPECT_EQ(msg.message, RK_WM_USER + 1u);
    ASSERT_EQ(RKSysGetMessage(msg, 0, 0, 0), 1);
    EXPECT_EQ(msg.message, RK_WM_USER + 2u);
    EXPECT_EQ(RKSysGetMessage(msg, 0, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 7u);
}

// Keys and buttons for a window are queued even when its thread has read no
// message yet: making the window made the thread's queue.
TEST_F(Messages, InputForTheFirstWindowOfAThreadWaitsInItsQueue)
{
    RKSysLPARAM seen = 0;
    std::thread([&] {
        RKSysHWND h = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_POPUP, 0, 0, 10, 10, 0, 0);
        ASSERT_NE(h, 0u);
        RKSysPostInputMessage(h, RK_WM_KEYDOWN, 'B', 7, RK_QS_KEY);
        RKSysMSG msg;
        if (RKSysPeekMessage(msg, h, RK_WM_KEYDOWN, RK_WM_KEYDOWN, RK_PM_REMOVE))
            seen = msg.lParam;
        RKSysDestroyWindow(h);
    }).join();
    EXPECT_EQ(seen, 7);
}

TEST_F(Messages, MessagesForADestroyedWindowAreDropped)
{
    RKSysHWND h = MakeTop();
    Drain();
    RKSysMSG stale{h, RK_WM_USER, 0, 0, 0, {0, 0}};
    RKSysPostMessage(h, RK_WM_USER, 0, 0);
    ASSERT_TRUE(RKSysDestroyWindow(h));
    Recorded().clear();
    EXPECT_FALSE(RKSysIsWindow(h));
    EXPECT_FALSE(RKSysPostMessage(h, RK_WM_USER, 0, 0));
    EXPECT_EQ(RKSysSendMessage(h, RK_WM_USER, 0, 0), 0);
    EXPECT_EQ(RKSysDispatchMessage(stale), 0);
    Drain();
    EXPECT_TRUE(Recorded().empty()) << "nothing reaches a dead window";
    // A new window never gets the dead one's handle.
    EXPECT_NE(MakeTop(), h);
}

TEST_F(Messages, WindowDestroyedInsideItsOwnSendMessage)
{
    RKSysHWND h = MakeTop();
    RKSysHWND child = RKSysCreateWindowEx(0, "RKTest", "", RK_WS_CHILD | RK_WS_VISIBLE, 0, 0, 10, 10, h, 1);
    Hook() = [](RKSysHWND w, uint32_t m, RKSysWPARAM, RKSysLPARAM, RKSysLRESULT& r) {
        if (m != RK_WM_USER)
            return false;
        RKSysDestroyWindow(RKSysGetTopLevel(w));
        r = 42;
        return true;
    };
    EXPECT_EQ(RKSysSendMessage(child, RK_WM_USER, 0, 0), 42);
    EXPECT_FALSE(RKSysIsWindow(child));
    EXPECT_FALSE(RKSysIsWindow(h));
    // Parent's WM_DESTROY first, its WM_NCDESTROY last.
    auto destroys = Only(RK_WM_DESTROY);
    ASSERT_EQ(destroys.size(), 2u);
    EXPECT_EQ(destroys[0].hwnd, h);
    EXPECT_EQ(destroys[1].hwnd, child);
    auto nc = Only(RK_WM_NCDESTROY);
    ASSERT_EQ(nc.size(), 2u);
    EXPECT_EQ(nc[1].hwnd, h);
}

TEST_F(Messages, TimersRunOnTheVirtualClockAcrossTheWrap)
{
    RKSysUseVirtualClock(true, 0xFFFFFF00u);
    uint64_t start = RKSysGetTickCount64();
    RKSysHWND h = MakeTop();
    Drain();
    EXPECT_EQ(RKSysSetTimer(h, 5, 300), 5u);
    RKSysMSG msg;
    ASSERT_EQ(RKSysGetMessage(msg, 0, 0, 0), 1);
    EXPECT_EQ(msg.message, RK_WM_TIMER);
    EXPECT_EQ(msg.wParam, 5u);
    // The clock jumped straight to the due time, past the 32-bit wrap.
    EXPECT_EQ(RKSysGetTickCount64(), start + 300);
    EXPECT_EQ(RKSysTimeGetTime(), static_cast<uint32_t>(0xFFFFFF00u + 300u));
    ASSERT_EQ(RKSysGetMessage(msg, 0, 0, 0), 1);
    EXPECT_EQ(RKSysGetTickCount64(), start + 600);
    EXPECT_TRUE(RKSysKillTimer(h, 5));
    EXPECT_FALSE(RKSysKillTimer(h, 5));
    // Short elapses are raised to 10 ms.
    RKSysSetTimer(h, 6, 1);
    ASSERT_EQ(RKSysGetMessage(msg, 0, 0, 0), 1);
    EXPECT_EQ(RKSysGetTickCount64(), start + 610);
}

TEST_F(Messages, TimerProcedureCalledByDispatch)
{
    static int ticks = 0;
    ticks = 0;
    RKSysHandleTable table;
    // Thread timers get fresh ids; dispatching the tick calls the procedure.
    uintptr_t id = RKSysSetTimer(0, 0, 50, [](RKSysHWND, uint32_t m, uintptr_t, uint32_t) {
        if (m == RK_WM_TIMER)
            ++ticks;
    });
    EXPECT_NE(id, 0u);
    RKSysMSG msg;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(RKSysGetMessage(msg, 0, 0, 0), 1);
        RKSysDispatchMessage(msg);
    }
    EXPECT_EQ(ticks, 3);
    RKSysKillTimer(0, id);
}

TEST_F(Messages, WaitTimesOutOnTheVirtualClockAndSeesEvents)
{
    uint64_t start = RKSysGetTickCount64();
    EXPECT_EQ(RKSysMsgWaitForMultipleObjects(0, nullptr, false, 250, RK_QS_ALLINPUT), RK_WAIT_TIMEOUT);
    EXPECT_EQ(RKSysGetTickCount64(), start + 250);
    RKSysEvent a(false), b(true);
    RKSysEvent* events[] = {&a, &b};
    b.Set();
    EXPECT_EQ(RKSysMsgWaitForMultipleObjects(2, events, false, 100, RK_QS_ALLINPUT), RK_WAIT_OBJECT_0 + 1);
    EXPECT_EQ(RKSysMsgWaitForMultipleObjects(2, events, true, 100, RK_QS_ALLINPUT), RK_WAIT_TIMEOUT);
    a.Set();
    EXPECT_EQ(RKSysMsgWaitForMultipleObjects(2, events, true, 100, RK_QS_ALLINPUT), RK_WAIT_OBJECT_0);
    EXPECT_FALSE(a.IsSet()) << "an automatic event is reset by the wait";
    // A posted message wakes a wait for posted messages, not one for keys only.
    RKSysPostMessage(0, RK_WM_USER, 0, 0);
    EXPECT_EQ(RKSysMsgWaitForMultipleObjects(0, nullptr, false, 100, RK_QS_KEY), RK_WAIT_TIMEOUT);
    EXPECT_EQ(RKSysMsgWaitForMultipleObjects(0, nullptr, false, 100, RK_QS_POSTMESSAGE), RK_WAIT_OBJECT_0);
    Drain();
}

TEST_F(Messages, OtherThreadsWakeAWaitAndSendAcross)
{
    RKSysUseVirtualClock(false);
    RKSysHWND h = MakeTop();
    Drain();
    uint32_t mainThread = RKSysGetCurrentThreadId();
    Hook() = [](RKSysHWND, uint32_t m, RKSysWPARAM w, RKSysLPARAM, RKSysLRESULT& r) {
        if (m != RK_WM_USER + 9)
            return false;
        r = static_cast<RKSysLRESULT>(w * 2);
        return true;
    };
    RKSysLRESULT answer = 0;
    std::thread worker([&] {
        // Answered by the window's thread while it waits.
        answer = RKSysSendMessage(h, RK_WM_USER + 9, 21, 0);
        RKSysPostThreadMessage(mainThread, RK_WM_USER + 1, 0, 0);
    });
    RKSysMSG msg;
    ASSERT_EQ(RKSysGetMessage(msg, 0, RK_WM_USER + 1, RK_WM_USER + 1), 1);
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(msg.hwnd, 0u);
}

TEST_F(Messages, HandleTableKeepsPointersOutOfSlots)
{
    RKSysHandleTable table;
    int a = 1, b = 2;
    uint32_t ha = table.Add(&a), hb = table.Add(&b);
    EXPECT_NE(ha, 0u);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(table.Get(ha), &a);
    EXPECT_TRUE(table.Remove(ha));
    EXPECT_EQ(table.Get(ha), nullptr);
    EXPECT_EQ(table.Add(nullptr), 0u);
    uint32_t hc = table.Add(&a);
    EXPECT_NE(hc, ha) << "a removed handle is not handed out again";
    RKSysHWND h = MakeTop();
    RKSysSetWindowLong(h, RK_GWL_USERDATA, static_cast<int32_t>(hb));
    RKSysSetWindowLong(h, 4, 77);
    EXPECT_EQ(table.Get(static_cast<uint32_t>(RKSysGetWindowLong(h, RK_GWL_USERDATA))), &b);
    EXPECT_EQ(RKSysGetWindowLong(h, 4), 77);
    EXPECT_EQ(RKSysGetWindowLong(h, 8), 0) << "past the class's extra bytes";
}

} // namespace
