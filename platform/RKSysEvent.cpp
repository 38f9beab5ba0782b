#include "platform/RKSysEvent.h"

#include <chrono>

#include "platform/RKSysClock.h"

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
    if (milliseconds == RK_SYS_INFINITE) {
        m_cond.wait(lock, ready);
    } else if (milliseconds && RKSysIsVirtualClock()) {
        // On the virtual clock the time-out is virtual time: a thread that
        // waits moves the clock to its deadline, as message waits do, so a
        // headless run never sits out a time-out for real. A thread about to
        // signal gets a real moment first, and a polling loop does not spin.
        const uint64_t deadline = RKSysGetTickCount64() + milliseconds;
        if (!m_cond.wait_for(lock, std::chrono::milliseconds(1), ready)) {
            RKSysAdvanceVirtualClockTo(deadline);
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

bool RKSysEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_signalled;
}
