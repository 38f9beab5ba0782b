#include "rklib2/RKDSVideo/RKCaptureFilter.h"

#include "rklib2/RKDSVideo/IRKReferenceClock.h"

RKCaptureFilter::~RKCaptureFilter()
{
    if (m_clock)
        m_clock->ReleaseClockReference();
}

bool RKCaptureFilter::IsActive()
{
    return m_active || m_offsetSet;
}

void RKCaptureFilter::Interrupt()
{
    m_active = false;
    m_offsetSet = false;
    Signal();
}

void RKCaptureFilter::SetClock(IRKReferenceClock* clock)
{
    if (clock)
        clock->AddClockReference();
    if (m_clock)
        m_clock->ReleaseClockReference();
    m_clock = clock;
    if (m_clock)
        m_clock->RegisterWaiter(BlockedFlag());
}

void RKCaptureFilter::Stop()
{
    m_active = false;
    m_offsetSet = false;
    Signal();
    RKCriticalSectionLock lock(m_lock);
    Empty();
}

void RKCaptureFilter::EndOfStream()
{
    m_active = false;
    m_offsetSet = false;
    Signal();
}

void RKCaptureFilter::SetTimeOffset(int32_t milliseconds)
{
    m_timeOffset = int64_t(milliseconds) * 10000;
    m_offsetSet = true;
}

void RKCaptureFilter::BeforeWait()
{
    if (m_clock)
        m_clock->Recheck();
}

void RKCaptureFilter::AfterWait()
{
    if (m_clock)
        m_clock->Recheck();
}
