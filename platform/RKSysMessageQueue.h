#pragma once
// The message queue of one thread: posted and input messages, messages sent
// from other threads waiting for their answer, timers on the 64-bit clock and
// the quit request. Paint messages are not queued: they come from the
// windows' update regions when the queue is empty.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/RKSysKeyState.h"
#include "platform/RKSysWindowDefs.h"

class RKSysMessageQueue {
public:
    // A message sent from another thread; the sender waits for done.
    struct Sent {
        RKSysHWND hwnd = 0;
        uint32_t message = 0;
        RKSysWPARAM wParam = 0;
        RKSysLPARAM lParam = 0;
        RKSysLRESULT result = 0;
        bool done = false;
    };

    explicit RKSysMessageQueue(uint32_t threadId) : m_threadId(threadId) {}
    RKSysMessageQueue(const RKSysMessageQueue&) = delete;
    RKSysMessageQueue& operator=(const RKSysMessageQueue&) = delete;

    // The calling thread's queue, made on first use.
    static std::shared_ptr<RKSysMessageQueue> ForCurrentThread();
    // Another thread's queue; null when that thread never made one.
    static std::shared_ptr<RKSysMessageQueue> ForThread(uint32_t threadId);

    uint32_t GetThreadId() const { return m_threadId; }

    // kind is the QS_ bit the message counts as (QS_POSTMESSAGE, QS_KEY ...);
    // keys, the system's key state to go with a key or button message. A
    // mouse move for the window of the last waiting message, itself a move,
    // replaces it: a slow reader sees the latest position, not every step.
    void Post(const RKSysMSG& msg, uint32_t kind, std::shared_ptr<const RKSysKeySnapshot> keys = nullptr);
    // The first posted message within the filter (hwnd 0: any; min = max = 0:
    // any message); keys, when given, receives the message's key state.
    bool TakePosted(RKSysHWND hwnd, uint32_t min, uint32_t max, bool remove, RKSysMSG& msg,
                    std::shared_ptr<const RKSysKeySnapshot>* keys = nullptr);
    void RemovePostedFor(RKSysHWND hwnd);

    void PushSent(const std::shared_ptr<Sent>& sent);
    std::shared_ptr<Sent> PopSent();
    // Answers a sent message and wakes its sender.
    void Reply(const std::shared_ptr<Sent>& sent, RKSysLRESULT result);
    // Waits up to the time-out for the message to be answered.
    bool WaitReply(const std::shared_ptr<Sent>& sent, uint32_t milliseconds);

    // Timers: the id answered (for hwnd 0 a fresh one); timers are due on the
    // 64-bit clock, elapse at least 10 ms.
    uintptr_t SetTimer(RKSysHWND hwnd, uintptr_t id, uint32_t elapse, RKSysTimerProc proc, uint64_t now);
    bool KillTimer(RKSysHWND hwnd, uintptr_t id);
    void KillTimersOf(RKSysHWND hwnd);
    // A due timer within the filter as WM_TIMER; removing it schedules its
    // next time.
    bool TakeTimer(RKSysHWND hwnd, uint64_t now, bool remove, RKSysMSG& msg);
    // The earliest due time, UINT64_MAX without timers.
    uint64_t GetNextTimerDue() const;

    void Quit(int32_t exitCode);
    bool TakeQuit(int32_t& exitCode, bool remove);

    // QS_ bits of what is waiting (timers counted when due at now).
    uint32_t GetStatus(uint64_t now) const;

    // Waits on the condition until woken or the real time-out (ms) passes.
    void WaitReal(uint32_t milliseconds);
    void Wake();

private:
    struct Entry {
        RKSysMSG msg;
        uint32_t kind;
        std::shared_ptr<const RKSysKeySnapshot> keys;
    };
    struct Timer {
        RKSysHWND hwnd;
        uintptr_t id;
        uint32_t elapse;
        RKSysTimerProc proc;
        uint64_t due;
    };

    const uint32_t m_threadId;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    uint64_t m_wakeCount = 0;
    std::deque<Entry> m_posted;
    std::deque<std::shared_ptr<Sent>> m_sent;
    std::vector<Timer> m_timers;
    uintptr_t m_nextTimerId = 1;
    bool m_quit = false;
    int32_t m_exitCode = 0;
    std::condition_variable m_replies;
};

