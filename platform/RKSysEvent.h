#pragma once
// Event with manual or automatic reset, and timed waits.
#include <condition_variable>
#include <cstdint>
#include <mutex>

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

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_manual;
    bool m_signalled;
};
