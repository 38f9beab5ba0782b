#pragma once
// The export stream's clock: its time moves only when the driver sets it,
// and the renderers' advises are released up to a horizon the driver moves
// (one second ahead of the frame asked for). Advises have cookies and can
// be taken back, so a cancelled advise never sets an event closed since.
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

#include "rklib2/RKDSVideo/IRKReferenceClock.h"
#include "rklib2/RKUtil2/RKGUID.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKSysEvent;

inline constexpr RKGUID IID_IRKReferenceClock = RKMakeGUID("{0ADF17AB-4F0C-433C-A7E3-ADB9468A370F}");

class RKReferenceClock : public IRKReferenceClock, public RKUnknown {
public:
    static constexpr int32_t kOk = 0;

    RKReferenceClock() = default;
    // IID_IRKReferenceClock gives the clock's IRKUnknown part (cast to the class).
    bool QueryInterface(RKREFIID iid, void** out) override;

    // The driver's side.
    void SetTime(uint32_t milliseconds);
    void SetTimeAt(uint32_t milliseconds) { SetTime(milliseconds); }
    void AllowUntil(uint32_t milliseconds);
    void RegisterWaiter(const std::atomic<bool>* blocked) override;
    void Recheck() override;
    void Reset();
    uint32_t GetHorizon() const { return m_horizon; }
    uint32_t GetTimeMs() const { return m_time; }
    size_t GetPendingCount();

    // The renderers' side, in 100-ns units.
    int32_t GetTime(int64_t* time);
    int32_t AdviseTime(int64_t baseTime, int64_t streamTime, RKSysEvent* event, uintptr_t* cookie);
    int32_t AdvisePeriodic(int64_t startTime, int64_t period, RKSysEvent* event, uintptr_t* cookie);
    int32_t Unadvise(uintptr_t cookie);

    void AddClockReference() override { AddRef(); }
    void ReleaseClockReference() override { Release(); }

private:
    void ReleaseUpTo(uint32_t milliseconds);

    struct Advise {
        int64_t baseTime, streamTime;
        RKSysEvent* event;
        uintptr_t cookie;
    };
    std::atomic<uint32_t> m_time{0};
    std::atomic<uint32_t> m_horizon{0};
    std::mutex m_lock;
    std::list<Advise> m_advises;
    std::vector<const std::atomic<bool>*> m_waiters;
    uintptr_t m_nextCookie = 1;
};

// The module's creator for the clock's class id.
IRKUnknown* RKCreateReferenceClock(void*);
