#pragma once
// The shared part of the capture renderers: whether samples are arriving, the
// time offset added to them, the link to the export stream's clock and the
// lock of the queue. Stop, Interrupt and the end of the stream wake a reader.
#include <atomic>
#include <cstdint>

#include "rklib2/RKDSVideo/RKBlocking.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class IRKReferenceClock;

class RKCaptureFilter : public RKBlocking, public RKUnknown {
public:
    RKCaptureFilter() = default;
    ~RKCaptureFilter() override;

    virtual bool IsActive();
    void Interrupt();
    void SetClock(IRKReferenceClock* clock);
    void Lock() { m_lock.Enter(); }
    void Unlock() { m_lock.Leave(); }
    virtual void Stop();
    void SetTimeOffset(int32_t milliseconds);
    int64_t GetTimeOffset() const { return m_timeOffset; }
    // The renderer's end of stream: a stop that keeps what is queued.
    void EndOfStream();

protected:
    void BeforeWait() override;
    void AfterWait() override;
    // A sample arrived.
    void MarkActive()
    {
        m_active = true;
        m_offsetSet = false;
    }
    virtual void Empty() {}
    RKCriticalSection& GetLock() { return m_lock; }

private:
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_offsetSet{false};
    std::atomic<int64_t> m_timeOffset{0};
    IRKReferenceClock* m_clock = nullptr;
    RKCriticalSection m_lock;
};
