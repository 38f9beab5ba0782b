#pragma once
// Re-entrant lock: the owning thread may enter again; each Enter needs a Leave.
#include <mutex>

class RKSysCriticalSection {
public:
    RKSysCriticalSection() = default;
    RKSysCriticalSection(const RKSysCriticalSection&) = delete;
    RKSysCriticalSection& operator=(const RKSysCriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};
