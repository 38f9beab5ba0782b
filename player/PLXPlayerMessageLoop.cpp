#include "player/PLXPlayerMessageLoop.h"

#include "platform/RKSysClock.h"
#include "platform/RKSysMessage.h"
#include "player/PLXPlayerLoopHost.h"

bool PLXPlayerMessageLoop::IsLater(uint32_t a, uint32_t b)
{
    if (a == b)
        return false;
    if (a == PLXPlayerLoopHost::kNever)
        return true;
    if (b == PLXPlayerLoopHost::kNever)
        return false;
    return int32_t(a - b) > 0;
}

int32_t PLXPlayerMessageLoop::Run()
{
    while (RunPass()) {
    }
    return int32_t(m_msg.wParam);
}

bool PLXPlayerMessageLoop::RunPass()
{
    uint32_t now = RKSysTimeGetTime();
    m_host.SetCurrentTime(now);
    m_host.CloseCoverWhenDue(now);
    bool go = m_host.HasUpdateTargets() ? TimedPass(now) : IdlePass(now);
    if (!go)
        return false;
    m_host.UpdateViews();
    return true;
}

bool PLXPlayerMessageLoop::TimedPass(uint32_t now)
{
    uint32_t due = m_host.GetUpdateDueTime();
    if (IsLater(due, now)) {
        uint32_t timed = m_host.GetTimedActionDueTime();
        if (IsLater(due, timed))
            due = timed;
    }
    if (IsLater(due, now)) {
        uint32_t check = m_host.GetInactivityCheckTime();
        if (IsLater(due, check))
            due = check;
    }
    // Requests queued on this thread are drained at the pass's end, now.
    if (m_host.HasPendingRequests())
        due = now;
    RKSysMSG peek{};
    const bool queued = RKSysPeekMessage(peek, 0, 0, 0, RK_PM_NOREMOVE);
    if (!queued && !IsLater(due, now) && RKSysIsVirtualClock()) {
        // Real time moves on between passes; the virtual clock only in
        // waits, and a pass that waits for nothing would find it still.
        m_stillPasses = m_stillAt == now ? m_stillPasses + 1 : 1;
        m_stillAt = now;
        if (m_stillPasses >= kStillPasses && RKSysIsVirtualClockHeld()) {
            // Work on another thread holds the clock: wait for it for real.
            RKSysMsgWaitForMultipleObjects(0, nullptr, false, 1, RK_QS_ALLINPUT);
            m_stillPasses = 0;
        } else if (m_stillPasses >= kStillPasses) {
            RKSysAdvanceVirtualClock(1);
            now = RKSysTimeGetTime();
            m_host.SetCurrentTime(now);
            m_stillPasses = 0;
        }
    } else {
        m_stillPasses = 0;
    }
    if (!queued) {
        if (IsLater(due, now)) {
            m_host.DoIdleWork();
            now = RKSysTimeGetTime();
            m_host.SetCurrentTime(now);
        }
        if (IsLater(due, now)) {
            // A due time of "never" waits for input only.
            uint32_t wait = due == PLXPlayerLoopHost::kNever ? 0xFFFFFFFFu : due - now;
            RKSysMsgWaitForMultipleObjects(0, nullptr, false, wait, RK_QS_ALLINPUT);
            now = RKSysTimeGetTime();
            m_host.SetCurrentTime(now);
        }
    }
    m_msg.message = 0;
    if (RKSysPeekMessage(m_msg, 0, 0, 0, RK_PM_REMOVE)) {
        if (m_msg.message == RK_WM_QUIT)
            return false;
        if (m_msg.message != kWakeMessage) {
            RKSysTranslateMessage(m_msg);
            RKSysDispatchMessage(m_msg);
        }
    }
    if (!IsLater(m_host.GetInactivityCheckTime(), now))
        m_host.CheckInactivity();
    m_host.DispatchUpdateTargets(now);
    m_host.UpdateTextExpressions();
    m_host.ProcessPendingRequests();
    return true;
}

bool PLXPlayerMessageLoop::IdlePass(uint32_t now)
{
    bool got = false;
    m_msg.message = kWakeMessage;
    while (m_msg.message == kWakeMessage) {
        RKSysMSG peek{};
        got = RKSysPeekMessage(peek, 0, 0, 0, RK_PM_NOREMOVE);
        if (!got) {
            m_host.DoIdleWork();
            // Requests queued on this thread (a page's start fires its
            // objects' events after the last drain) post no message that
            // would end the wait: the pass ends and drains them.
            if (m_host.HasPendingRequests())
                break;
            if (m_host.HasTimedActions() || m_host.IsInactivityTimerActive()) {
                if (RKSysMsgWaitForMultipleObjects(0, nullptr, false, kIdlePollMs, RK_QS_ALLEVENTS) == RK_WAIT_OBJECT_0)
                    got = true;
                else
                    break;
            } else {
                got = true; // the read below blocks for the next message
            }
        }
        if (got && RKSysGetMessage(m_msg, 0, 0, 0) == 0)
            m_msg.message = RK_WM_QUIT;
    }
    // The wait may have been long: what the message starts is timed from now.
    now = RKSysTimeGetTime();
    m_host.SetCurrentTime(now);
    if (!IsLater(m_host.GetInactivityCheckTime(), now))
        m_host.CheckInactivity();
    if (got) {
        if (m_msg.message == RK_WM_QUIT)
            return false;
        bool taken = false;
        if (m_msg.message == RK_WM_KEYDOWN && m_msg.wParam == RK_VK_ESCAPE)
            taken = m_host.HandleEscapeKey();
        if (!taken) {
            bool filtered = m_host.HasMessageFilter() && m_host.FilterMessage(m_msg);
            if (!filtered) {
                RKSysTranslateMessage(m_msg);
                RKSysDispatchMessage(m_msg);
            }
        }
    }
    m_host.ProcessPendingRequests();
    return true;
}
