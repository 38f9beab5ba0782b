#include "platform/RKSysMessageQueue.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "platform/RKSysThread.h"

namespace {

std::mutex g_queuesLock;
std::unordered_map<uint32_t, std::weak_ptr<RKSysMessageQueue>> g_queues;

// Keeps the thread's queue alive for the thread's life and unlists it after.
struct ThreadQueue {
    std::shared_ptr<RKSysMessageQueue> queue;
    ~ThreadQueue()
    {
        if (!queue)
            return;
        std::lock_guard<std::mutex> guard(g_queuesLock);
        g_queues.erase(queue->GetThreadId());
    }
};
thread_local ThreadQueue t_queue;

bool InFilter(const RKSysMSG& msg, RKSysHWND hwnd, uint32_t min, uint32_t max)
{
    if (hwnd && msg.hwnd != hwnd)
        return false;
    if (min == 0 && max == 0)
        return true;
    return msg.message >= min && msg.message <= max;
}

constexpr uint32_t kMinimumElapse = 10;

} // namespace

std::shared_ptr<RKSysMessageQueue> RKSysMessageQueue::ForCurrentThread()
{
    if (!t_queue.queue) {
        uint32_t id = RKSysGetCurrentThreadId();
        t_queue.queue = std::make_shared<RKSysMessageQueue>(id);
        std::lock_guard<std::mutex> guard(g_queuesLock);
        g_queues[id] = t_queue.queue;
    }
    return t_queue.queue;
}

std::shared_ptr<RKSysMessageQueue> RKSysMessageQueue::ForThread(uint32_t threadId)
{
    std::lock_guard<std::mutex> guard(g_queuesLock);
    auto it = g_queues.find(threadId);
    return it == g_queues.end() ? nullptr : it->second.lock();
}

void RKSysMessageQueue::Post(const RKSysMSG& msg, uint32_t kind, std::shared_ptr<const RKSysKeySnapshot> keys)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const bool move = msg.message == RK_WM_MOUSEMOVE || msg.message == RK_WM_NCMOUSEMOVE;
        if (move && !m_posted.empty() && m_posted.back().msg.message == msg.message && m_posted.back().msg.hwnd == msg.hwnd) {
            m_posted.back().msg = msg;
        } else {
            m_posted.push_back(Entry{msg, kind, std::move(keys)});
        }
    }
    Wake();
}

bool RKSysMessageQueue::TakePosted(RKSysHWND hwnd, uint32_t min, uint32_t max, bool remove, RKSysMSG& msg,
                                   std::shared_ptr<const RKSysKeySnapshot>* keys)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (!InFilter(it->msg, hwnd, min, max))
            continue;
        msg = it->msg;
        if (keys)
            *keys = it->keys;
        if (remove)
            m_posted.erase(it);
        return true;
    }
    return false;
}

void RKSysMessageQueue::RemovePostedFor(RKSysHWND hwnd)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase_if(m_posted, [hwnd](const Entry& e) { return e.msg.hwnd == hwnd; });
}

void RKSysMessageQueue::PushSent(const std::shared_ptr<Sent>& sent)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sent.push_back(sent);
    }
    Wake();
}

std::shared_ptr<RKSysMessageQueue::Sent> RKSysMessageQueue::PopSent()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_sent.empty())
        return nullptr;
    auto sent = m_sent.front();
    m_sent.pop_front();
    return sent;
}

void RKSysMessageQueue::Reply(const std::shared_ptr<Sent>& sent, RKSysLRESULT result)
{
    // The sender waits on its own target queue's reply condition, which is ours.
    std::lock_guard<std::mutex> guard(m_lock);
    sent->result = result;
    sent->done = true;
    m_replies.notify_all();
}

bool RKSysMessageQueue::WaitReply(const std::shared_ptr<Sent>& sent, uint32_t milliseconds)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_replies.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return sent->done; });
}

uintptr_t RKSysMessageQueue::SetTimer(RKSysHWND hwnd, uintptr_t id, uint32_t elapse, RKSysTimerProc proc, uint64_t now)
{
    elapse = std::max(elapse, kMinimumElapse);
    std::lock_guard<std::mutex> guard(m_lock);
    if (!hwnd) {
        // Thread timers get fresh ids unless an existing one is named.
        bool known = id && std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; });
        if (!known) {
            do
                id = m_nextTimerId++;
            while (id == 0);
        }
    }
    for (auto& t : m_timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = now + elapse;
            return id;
        }
    }
    m_timers.push_back(Timer{hwnd, id, elapse, proc, now + elapse});
    return hwnd ? (id ? id : 1) : id;
}

bool RKSysMessageQueue::KillTimer(RKSysHWND hwnd, uintptr_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) != 0;
}

void RKSysMessageQueue::KillTimersOf(RKSysHWND hwnd)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

bool RKSysMessageQueue::TakeTimer(RKSysHWND hwnd, uint64_t now, bool remove, RKSysMSG& msg)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Timer* best = nullptr;
    for (auto& t : m_timers) {
        if (t.due > now || (hwnd && t.hwnd != hwnd))
            continue;
        if (!best || t.due < best->due)
            best = &t;
    }
    if (!best)
        return false;
    msg = RKSysMSG{best->hwnd, RK_WM_TIMER, best->id, static_cast<RKSysLPARAM>(reinterpret_cast<intptr_t>(best->proc)),
                   static_cast<uint32_t>(now), {0, 0}};
    // The next tick counts from now: a late timer does not fire in a burst.
    if (remove)
        best->due = now + best->elapse;
    return true;
}

uint64_t RKSysMessageQueue::GetNextTimerDue() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    uint64_t due = UINT64_MAX;
    for (const auto& t : m_timers)
        due = std::min(due, t.due);
    return due;
}

void RKSysMessageQueue::Quit(int32_t exitCode)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_quit = true;
        m_exitCode = exitCode;
    }
    Wake();
}

bool RKSysMessageQueue::TakeQuit(int32_t& exitCode, bool remove)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_quit)
        return false;
    exitCode = m_exitCode;
    if (remove)
        m_quit = false;
    return true;
}

uint32_t RKSysMessageQueue::GetStatus(uint64_t now) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    uint32_t bits = 0;
    for (const auto& e : m_posted)
        bits |= e.kind;
    if (!m_sent.empty())
        bits |= RK_QS_SENDMESSAGE;
    if (m_quit)
        bits |= RK_QS_POSTMESSAGE;
    for (const auto& t : m_timers)
        if (t.due <= now)
            bits |= RK_QS_TIMER;
    return bits;
}

void RKSysMessageQueue::WaitReal(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> guard(m_lock);
    uint64_t seen = m_wakeCount;
    if (!m_posted.empty() || !m_sent.empty() || m_quit)
        return;
    m_wake.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return m_wakeCount != seen; });
}

void RKSysMessageQueue::Wake()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_wakeCount;
    }
    m_wake.notify_all();
}
