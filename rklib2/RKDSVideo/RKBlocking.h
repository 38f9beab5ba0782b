#pragma once
// The wake-up a reader of a capture queue waits on, with hooks called
// before it sleeps and when it is woken. One Signal releases one Wait; a
// reader resets the wake-up under its queue's lock, after finding nothing to
// take and before it lets the lock go, so that no Signal in between is lost.
#include <atomic>
#include <condition_variable>
#include <mutex>

class RKBlocking {
public:
    using Callback = void (*)(void* userData);

    RKBlocking() = default;
    virtual ~RKBlocking() = default;
    RKBlocking(const RKBlocking&) = delete;
    RKBlocking& operator=(const RKBlocking&) = delete;

    void SetCallbacks(Callback onBlock, Callback onUnblock, void* userData);
    void Wait();
    void ResetWait();
    void Signal();
    bool IsBlocked() const { return m_blocked; }

protected:
    virtual void BeforeWait() {}
    virtual void AfterWait() {}
    const std::atomic<bool>* BlockedFlag() const { return &m_blocked; }

private:
    Callback m_onBlock = nullptr;
    Callback m_onUnblock = nullptr;
    void* m_userData = nullptr;
    std::atomic<bool> m_blocked{false};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_signalled = false;
};
