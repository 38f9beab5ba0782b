#pragma once
// Threads with stable 32-bit ids, and sleeps.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

// Stable 32-bit id of the calling thread (the kernel's thread id).
uint32_t RKSysGetCurrentThreadId();

void RKSysSleep(uint32_t milliseconds);

// A joinable thread; its id is known once Start returns.
class RKSysThread {
public:
    enum Priority { PriorityNormal, PriorityAboveNormal };

    RKSysThread() = default;
    ~RKSysThread(); // joins a thread that is still running
    RKSysThread(const RKSysThread&) = delete;
    RKSysThread& operator=(const RKSysThread&) = delete;

    bool Start(std::function<void()> body, Priority priority = PriorityNormal);
    void Join();
    bool IsStarted() const { return m_thread.joinable(); }
    uint32_t GetId() const { return m_id.load(); }

private:
    std::thread m_thread;
    std::atomic<uint32_t> m_id{0};
};
