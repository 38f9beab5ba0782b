#include "rklib2/RKDSVideo/RKReferenceClock.h"

#include "platform/RKSysEvent.h"

void RKReferenceClock::ReleaseUpTo(uint32_t milliseconds)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A renderer's recheck reads the horizon before it takes the lock: the
    // driver may have moved it on since, and it never goes back.
    if (m_horizon < milliseconds)
        m_horizon = milliseconds;
    const uint64_t limit = uint64_t(m_horizon.load()) * 10000u;
    for (auto it = m_advises.begin(); it != m_advises.end();) {
        if (uint64_t(it->baseTime + it->streamTime) <= limit && it->baseTime + it->streamTime >= 0) {
            if (it->event)
                it->event->Set();
            it = m_advises.erase(it);
        } else {
            ++it;
        }
    }
}

void RKReferenceClock::SetTime(uint32_t milliseconds)
{
    m_time = milliseconds;
    if (m_horizon < milliseconds)
        ReleaseUpTo(milliseconds);
}

void RKReferenceClock::AllowUntil(uint32_t milliseconds)
{
    if (m_horizon < milliseconds)
        ReleaseUpTo(milliseconds);
}

void RKReferenceClock::RegisterWaiter(const std::atomic<bool>* blocked)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_waiters.push_back(blocked);
}

void RKReferenceClock::Recheck()
{
    ReleaseUpTo(m_horizon);
}

void RKReferenceClock::Reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_advises.clear();
    m_horizon = 0;
}

size_t RKReferenceClock::GetPendingCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_advises.size();
}

int32_t RKReferenceClock::GetTime(int64_t* time)
{
    if (time)
        *time = int64_t(uint64_t(m_time.load()) * 10000u);
    ReleaseUpTo(m_horizon);
    return kOk;
}

int32_t RKReferenceClock::AdviseTime(int64_t baseTime, int64_t streamTime, RKSysEvent* event, uintptr_t* cookie)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const uintptr_t id = m_nextCookie++;
        m_advises.push_back(Advise{baseTime, streamTime, event, id});
        if (cookie)
            *cookie = id;
    }
    // One already due fires at once.
    ReleaseUpTo(m_horizon);
    return kOk;
}

int32_t RKReferenceClock::AdvisePeriodic(int64_t, int64_t, RKSysEvent*, uintptr_t* cookie)
{
    if (cookie)
        *cookie = 0;
    return kOk;
}

int32_t RKReferenceClock::Unadvise(uintptr_t cookie)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_advises.remove_if([cookie](const Advise& a) { return a.cookie == cookie; });
    return kOk;
}

bool RKReferenceClock::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKReferenceClock)) {
        AddRef();
        *out = static_cast<IRKUnknown*>(this);
        return true;
    }
    return RKUnknown::QueryInterface(iid, out);
}

IRKUnknown* RKCreateReferenceClock(void*)
{
    return static_cast<IRKUnknown*>(new RKReferenceClock);
}
