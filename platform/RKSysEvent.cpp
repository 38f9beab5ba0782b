#include "platform/RKSysEvent.h"

#include <algorithm>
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

bool RKSysEvent::Wait(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto ready = [this] { return m_signalled; };
    const uint32_t self = RKSysGetCurrentThreadId();
    m_waiters.push_back(self);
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
    } else if (milliseconds && RKSysIsVirtualClock()) {
        // On the virtual clock the time-out is virtual time: a thread that
        // waits moves the clock to its deadline, as message waits do, so a
        // headless run never sits out a time-out for real. A thread about to
        // signal gets a real moment first, and a polling loop does not spin.
        const uint64_t deadline = RKSysGetTickCount64() + milliseconds;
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!HasWaiterOtherThan(0)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

bool RKSysEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_signalled;
}
