#include "rklib2/RKSndLib2/RKSoundNotifier.h"

#include <algorithm>
#include <atomic>
#include <pthread.h>

#include "rklib2/RKApp/RKApp.h"

namespace RKSoundNotifierImpl {

// Counts the forks this process is a child of: a notifier started under
// another count has no thread here.
std::atomic<uint64_t> g_forkGeneration{0};
std::once_flag g_atFork;

void CountFork()
{
    g_forkGeneration.fetch_add(1, std::memory_order_relaxed);
}

// Patience for the new thread's first wait (real ms), as for a channel's own.
constexpr uint32_t kStartPatience = 5000;

} // namespace RKSoundNotifierImpl

std::shared_ptr<RKSoundNotifier> RKSoundNotifier::Start(RKApp* app)
{
    using namespace RKSoundNotifierImpl;
    std::call_once(g_atFork, [] { pthread_atfork(nullptr, nullptr, CountFork); });
    std::shared_ptr<RKSoundNotifier> notifier(new RKSoundNotifier);
    notifier->m_app = app;
    notifier->m_forkGeneration = g_forkGeneration.load(std::memory_order_relaxed);
    // The thread holds the notifier until its loop ends.
    notifier->m_thread = std::thread([self = notifier] {
        if (self->m_app)
            self->m_app->RegisterThread();
        // Its waits wait for the mixer, never move the clock themselves.
        RKSysSetPassiveVirtualWaits(true);
        self->Loop();
        if (self->m_app)
            self->m_app->UnregisterThread();
    });
    notifier->m_threadId = notifier->m_thread.get_id();
    notifier->m_event.WaitForWaiter(kStartPatience);
    return notifier;
}

RKSoundNotifier::~RKSoundNotifier()
{
    // Only the thread itself can drop the last hold while it runs; in a
    // forked child the thread is not there and its handle is left as it is.
    if (m_thread.joinable()) {
        if (IsLive())
            m_thread.detach();
        else
            new std::thread(std::move(m_thread));
    }
}

bool RKSoundNotifier::IsLive() const
{
    return m_forkGeneration == RKSoundNotifierImpl::g_forkGeneration.load(std::memory_order_relaxed);
}

void RKSoundNotifier::Add(RKSoundNotifierClient* client)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_clients.push_back(client);
}

void RKSoundNotifier::Remove(RKSoundNotifierClient* client)
{
    if (!IsLive())
        return;
    std::unique_lock<std::mutex> lock(m_lock);
    auto it = std::find(m_clients.begin(), m_clients.end(), client);
    if (it != m_clients.end())
        m_clients.erase(it);
    // A notice running on the thread itself is the caller.
    if (std::this_thread::get_id() != m_threadId)
        m_idle.wait(lock, [&] { return m_current != client; });
    if (m_stopWhenIdle && m_clients.empty())
        EndThread(lock);
}

void RKSoundNotifier::StopWhenIdle()
{
    if (!IsLive())
        return;
    std::unique_lock<std::mutex> lock(m_lock);
    m_stopWhenIdle = true;
    if (m_clients.empty())
        EndThread(lock);
}

bool RKSoundNotifier::IsStopping()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stopWhenIdle || m_stopping;
}

void RKSoundNotifier::EndThread(std::unique_lock<std::mutex>& lock)
{
    if (m_stopping)
        return;
    m_stopping = true;
    lock.unlock();
    m_event.Set();
    if (m_thread.joinable()) {
        if (std::this_thread::get_id() == m_threadId)
            m_thread.detach();
        else
            m_thread.join();
    }
    lock.lock();
}

void RKSoundNotifier::Loop()
{
    std::vector<RKSoundNotifierClient*> round;
    for (;;) {
        m_event.Wait();
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_stopping)
            return;
        // Each client registered at the signal looks once; one removed
        // meanwhile is skipped, one added meanwhile waits for its own.
        round = m_clients;
        for (RKSoundNotifierClient* client : round) {
            if (m_stopping)
                return;
            if (std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end())
                continue;
            m_current = client;
            lock.unlock();
            try {
                client->OnSoundNotice();
            } catch (...) {
            }
            lock.lock();
            m_current = nullptr;
            m_idle.notify_all();
        }
    }
}
