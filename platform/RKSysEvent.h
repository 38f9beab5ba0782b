#pragma once
// Event with manual or automatic reset, and timed waits.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

constexpr uint32_t RK_SYS_INFINITE = 0xFFFFFFFFu;

// Wait answers true when signalled, false on time-out; an automatic event is
// reset by the one wait it releases. On the virtual clock (headless runs) a
// time-out is virtual: the waiting thread moves the clock to its deadline.
class RKSysEvent {
public:
    explicit RKSysEvent(bool manualReset, bool initialState = false);
    RKSysEvent(const RKSysEvent&) = delete;
    RKSysEvent& operator=(const RKSysEvent&) = delete;

    void Set();
    void Reset();
    bool Wait(uint32_t milliseconds = RK_SYS_INFINITE);
    bool IsSet() const;
    // Whether a thread other than the given one (0: any) is inside Wait;
    // whether that thread is. The mixer of headless runs waits for an event's
    // consumer to wait again before it renders on.
    bool HasWaiterOtherThan(uint32_t threadId) const;
    bool IsWaitedOnBy(uint32_t threadId) const;
    // Waits (real time, at most the given milliseconds) until some thread is
    // inside Wait: a thread just started is then ready for its first signal.
    bool WaitForWaiter(uint32_t milliseconds) const;
    // Whether any thread has ever waited on the event; how many waits began.
    bool HasBeenWaitedOn() const;
    uint64_t GetWaitCount() const;
    // Wakes a passive wait that has expired.
    void WakeExpired();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    // Told each time a wait begins: WaitForWaiter sleeps on it.
    mutable std::condition_variable m_waitBegan;
    bool m_manual;
    bool m_signalled;
    std::vector<uint32_t> m_waiters;
    bool m_everWaited = false;
    uint64_t m_waitCount = 0;
};

// Sound threads: timed waits on the virtual clock that do not move it. The
// thread waits until signalled or until the clock's mover expires the wait
// (the headless mixer, when its render reaches the deadline; without a
// mixer, once the clock has passed the deadline).
void RKSysSetPassiveVirtualWaits(bool on);
bool RKSysHasPassiveVirtualWaits();
// The earliest deadline (virtual ms) of the passive waits, UINT64_MAX none.
uint64_t RKSysNextVirtualWaitDeadline();
// Expires the passive waits due by now; their events are added with their
// wait counts at the expiry.
void RKSysExpireVirtualWaits(uint64_t now, std::vector<std::pair<RKSysEvent*, uint64_t>>& expired);
