#include "platform/RKSysEvent.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/RKSysClock.h"
#include "platform/RKSysThread.h"

RKSysEvent::RKSysEvent(bool manualReset, bool initialState)
    : m_manual(manualReset), m_signalled(initialState)
{
}

void RKSysEvent::Set()
{
    // Notify under the lock: a waiter released by this Set may destroy the
    // event as soon as it can take the lock again.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    if (m_manual)
        m_cond.notify_all();
    else
        m_cond.notify_one();
}

void RKSysEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

namespace RKSysEventImpl {

// The passive waits of threads that must not move the virtual clock: each
// waits until it is signalled or until whoever moves the clock expires it.
struct PassiveWait {
    RKSysEvent* event;
    uint64_t deadline;
    std::atomic<bool> expired{false};
};
std::mutex g_passiveLock;
std::vector<PassiveWait*> g_passive;
thread_local bool t_passive = false;

} // namespace RKSysEventImpl

void RKSysSetPassiveVirtualWaits(bool on)
{
    RKSysEventImpl::t_passive = on;
}

bool RKSysHasPassiveVirtualWaits()
{
    return RKSysEventImpl::t_passive;
}

uint64_t RKSysNextVirtualWaitDeadline()
{
    using namespace RKSysEventImpl;
    std::lock_guard<std::mutex> lock(g_passiveLock);
    uint64_t next = UINT64_MAX;
    for (PassiveWait* w : g_passive)
        if (!w->expired)
            next = std::min(next, w->deadline);
    return next;
}

void RKSysExpireVirtualWaits(uint64_t now, std::vector<std::pair<RKSysEvent*, uint64_t>>& expired)
{
    using namespace RKSysEventImpl;
    // Under the list's lock: a waiter cannot leave (and its event go) until
    // it is woken. Its wait count is read before it can wake.
    std::lock_guard<std::mutex> lock(g_passiveLock);
    for (PassiveWait* w : g_passive) {
        if (!w->expired && w->deadline <= now) {
            expired.emplace_back(w->event, w->event->GetWaitCount());
            w->expired = true;
            w->event->WakeExpired();
        }
    }
}

void RKSysEvent::WakeExpired()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cond.notify_all();
}

bool RKSysEvent::Wait(uint32_t milliseconds)
{
    using namespace RKSysEventImpl;
    std::unique_lock<std::mutex> lock(m_mutex);
    auto ready = [this] { return m_signalled; };
    const uint32_t self = RKSysGetCurrentThreadId();
    m_waiters.push_back(self);
    m_everWaited = true;
    ++m_waitCount;
    m_waitBegan.notify_all();
    struct Leave {
        std::vector<uint32_t>& waiters;
        uint32_t self;
        ~Leave()
        {
            auto it = std::find(waiters.begin(), waiters.end(), self);
            if (it != waiters.end())
                waiters.erase(it);
        }
    } leave{m_waiters, self};
    if (milliseconds == RK_SYS_INFINITE) {
        m_cond.wait(lock, ready);
    } else if (milliseconds && RKSysIsVirtualClock() && t_passive) {
        // A sound thread's time-out is virtual time that others move: the
        // mixer expires it when its render reaches the deadline.
        PassiveWait entry;
        entry.event = this;
        entry.deadline = RKSysGetTickCount64() + milliseconds;
        // The list's lock is never taken under the event's.
        lock.unlock();
        {
            std::lock_guard<std::mutex> g(g_passiveLock);
            g_passive.push_back(&entry);
        }
        lock.lock();
        auto done = [&] {
            return m_signalled || entry.expired ||
                   (!RKSysHasVirtualClockListener() && RKSysGetTickCount64() >= entry.deadline);
        };
        while (!done())
            m_cond.wait_for(lock, std::chrono::milliseconds(1));
        lock.unlock();
        {
            std::lock_guard<std::mutex> g(g_passiveLock);
            g_passive.erase(std::find(g_passive.begin(), g_passive.end(), &entry));
        }
        lock.lock();
        if (!ready())
            return false;
    } else if (milliseconds && RKSysIsVirtualClock()) {
        // On the virtual clock the time-out is virtual time: a thread that
        // waits moves the clock to its deadline, as message waits do, so a
        // headless run never sits out a time-out for real. A thread about to
        // signal gets a real moment first, and a polling loop does not spin.
        const uint64_t deadline = RKSysGetTickCount64() + milliseconds;
        // A held clock does not move: the wait goes on for real meanwhile.
        while (RKSysIsVirtualClockHeld() && !ready())
            m_cond.wait_for(lock, std::chrono::milliseconds(2));
        if (!m_cond.wait_for(lock, std::chrono::milliseconds(1), ready)) {
            // Not under the event's lock: moving the clock may render sound,
            // and the mixer signals events as it renders.
            lock.unlock();
            RKSysAdvanceVirtualClockTo(deadline);
            lock.lock();
            if (!ready())
                return false;
        }
    } else if (!m_cond.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
        return false;
    }
    if (!m_manual)
        m_signalled = false;
    return true;
}

uint64_t RKSysEvent::GetWaitCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waitCount;
}

bool RKSysEvent::HasWaiterOtherThan(uint32_t threadId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (uint32_t id : m_waiters)
        if (id != threadId || threadId == 0)
            return true;
    return false;
}

bool RKSysEvent::IsWaitedOnBy(uint32_t threadId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_waiters.begin(), m_waiters.end(), threadId) != m_waiters.end();
}

bool RKSysEvent::WaitForWaiter(uint32_t milliseconds) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_waitBegan.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !m_waiters.empty(); });
}

bool RKSysEvent::HasBeenWaitedOn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_everWaited;
}

bool RKSysEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_signalled;
}
