#pragma once
// One thread that answers the stop notices of many channels: their buffers
// all signal its event, and on each signal it asks every registered channel
// to look at its own buffer. A channel then opens and closes without
// starting, waiting for and joining a thread of its own.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/RKSysEvent.h"

class RKApp;

class RKSoundNotifierClient {
public:
    // On the notifier's thread. The client may be closed, even released,
    // inside it; it must then touch nothing of its own afterwards.
    virtual void OnSoundNotice() = 0;

protected:
    ~RKSoundNotifierClient() = default;
};

class RKSoundNotifier {
public:
    // Started in app; answers once its thread waits for its first signal
    // (a headless render may otherwise signal before anyone listens).
    static std::shared_ptr<RKSoundNotifier> Start(RKApp* app);
    ~RKSoundNotifier();

    RKSysEvent& GetEvent() { return m_event; }
    RKApp* GetApp() const { return m_app; }
    // False in a child process made after the thread started: the thread
    // is not there, so the notifier must be replaced and left alone.
    bool IsLive() const;

    void Add(RKSoundNotifierClient* client);
    // Once it returns no notice of client is running or will run, except
    // when called from inside that notice.
    void Remove(RKSoundNotifierClient* client);
    // Ends the thread now when no client is left, else once the last one
    // is removed (left to run out when that happens on the thread itself).
    void StopWhenIdle();
    bool IsStopping();

private:
    RKSoundNotifier() = default;
    void Loop();
    // Under the lock, which it gives up to join.
    void EndThread(std::unique_lock<std::mutex>& lock);

    RKSysEvent m_event{false};
    RKApp* m_app = nullptr;
    uint64_t m_forkGeneration = 0;
    std::mutex m_lock;
    std::condition_variable m_idle;
    std::vector<RKSoundNotifierClient*> m_clients;
    RKSoundNotifierClient* m_current = nullptr;
    bool m_stopWhenIdle = false;
    bool m_stopping = false;
    std::thread m_thread;
    std::thread::id m_threadId;
};
