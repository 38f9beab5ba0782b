#include "platform/RKSysMessage.h"

#include <algorithm>

#include "platform/RKSysClock.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysEvent.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysMessageQueue.h"
#include "platform/RKSysThread.h"
#include "platform/RKSysWindow.h"

namespace RKSysMessageImpl {

thread_local uint32_t t_msgLastTime = 0;
thread_local RKSysPoint t_msgLastPos{0, 0};

RKSysLRESULT MsgCallProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    RKSysWndProc proc = RKSysGetWindowProc(hwnd);
    // A message for a window that is gone is dropped.
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

void MsgAnswerSent(RKSysMessageQueue& own)
{
    while (auto sent = own.PopSent())
        own.Reply(sent, MsgCallProc(sent->hwnd, sent->message, sent->wParam, sent->lParam));
}

bool MsgInRange(uint32_t message, uint32_t min, uint32_t max)
{
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

RKSysMSG MsgMake(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    return RKSysMSG{hwnd, message, wParam, lParam, RKSysTimeGetTime(), RKSysInput::GetCursorPos()};
}

// Key and button messages carry the key state of their moment; the thread
// that reads one takes it as its own (GetKeyState).
bool MsgCarriesKeyState(uint32_t message)
{
    return message == RK_WM_KEYDOWN || message == RK_WM_KEYUP || message == RK_WM_SYSKEYDOWN || message == RK_WM_SYSKEYUP ||
           (message >= RK_WM_LBUTTONDOWN && message <= RK_WM_MBUTTONDBLCLK) ||
           (message >= RK_WM_NCLBUTTONDOWN && message <= RK_WM_NCMBUTTONDBLCLK);
}

uint32_t MsgPaintBit(uint32_t threadId)
{
    return RKSysWindowAccess::FindWindowToPaint(threadId) ? uint32_t(RK_QS_PAINT) : 0u;
}

// One step of waiting: the clock jumps on the virtual clock; the real one sleeps.
void MsgWaitStep(RKSysMessageQueue& q, uint64_t now, uint64_t deadline, uint32_t wakeMask, bool polling)
{
    RKSysDisplayBackend& backend = RKSysGetDisplayBackend();
    uint64_t next = deadline;
    if (wakeMask & RK_QS_TIMER)
        next = std::min(next, q.GetNextTimerDue());
    next = std::min(next, backend.GetNextEventTime());
    if (RKSysIsVirtualClock()) {
        if (RKSysIsVirtualClockHeld()) {
            q.WaitReal(2);
            return;
        }
        if (next != UINT64_MAX && next > now) {
            RKSysAdvanceVirtualClockTo(next);
            return;
        }
        if (next <= now)
            return;
        // Nothing is due: only another thread can bring work.
        q.WaitReal(polling ? 2 : 50);
        return;
    }
    uint64_t wait = next == UINT64_MAX ? 1000 : std::max<uint64_t>(next - now, 0);
    if (polling)
        wait = std::min<uint64_t>(wait, 2);
    wait = std::min<uint64_t>(wait, 1000);
    if (backend.IsEventThread())
        backend.WaitEvents(static_cast<uint32_t>(wait));
    else
        q.WaitReal(static_cast<uint32_t>(wait));
}

} // namespace RKSysMessageImpl

using namespace RKSysMessageImpl;

bool RKSysPostMessage(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    if (!hwnd) {
        RKSysMessageQueue::ForCurrentThread()->Post(MsgMake(0, message, wParam, lParam), RK_QS_POSTMESSAGE);
        return true;
    }
    uint32_t thread = RKSysGetWindowThreadId(hwnd);
    if (!thread)
        return false;
    auto q = RKSysMessageQueue::ForThread(thread);
    if (!q)
        return false;
    q->Post(MsgMake(hwnd, message, wParam, lParam), RK_QS_POSTMESSAGE);
    if (thread != RKSysGetCurrentThreadId())
        RKSysGetDisplayBackend().Wake();
    return true;
}

bool RKSysPostThreadMessage(uint32_t threadId, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    auto q = threadId == RKSysGetCurrentThreadId() ? RKSysMessageQueue::ForCurrentThread() : RKSysMessageQueue::ForThread(threadId);
    if (!q)
        return false;
    q->Post(MsgMake(0, message, wParam, lParam), RK_QS_POSTMESSAGE);
    if (threadId != RKSysGetCurrentThreadId())
        RKSysGetDisplayBackend().Wake();
    return true;
}

void RKSysPostInputMessage(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam, uint32_t kind)
{
    uint32_t thread = RKSysGetWindowThreadId(hwnd);
    auto q = thread ? RKSysMessageQueue::ForThread(thread) : nullptr;
    if (q) {
        std::shared_ptr<const RKSysKeySnapshot> keys;
        if (MsgCarriesKeyState(message))
            keys = std::make_shared<const RKSysKeySnapshot>(RKSysTakeKeySnapshot());
        q->Post(MsgMake(hwnd, message, wParam, lParam), kind, std::move(keys));
        if (thread != RKSysGetCurrentThreadId())
            RKSysGetDisplayBackend().Wake();
    }
}

RKSysLRESULT RKSysSendMessage(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    uint32_t thread = RKSysGetWindowThreadId(hwnd);
    if (!thread)
        return 0;
    if (thread == RKSysGetCurrentThreadId())
        return MsgCallProc(hwnd, message, wParam, lParam);
    auto target = RKSysMessageQueue::ForThread(thread);
    if (!target)
        return 0;
    auto sent = std::make_shared<RKSysMessageQueue::Sent>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    target->PushSent(sent);
    RKSysGetDisplayBackend().Wake();
    auto own = RKSysMessageQueue::ForCurrentThread();
    for (;;) {
        // Messages sent to us meanwhile are answered, so two threads sending
        // to each other do not lock up.
        MsgAnswerSent(*own);
        if (target->WaitReply(sent, 2))
            return sent->result;
        if (!RKSysIsWindow(hwnd) || !RKSysMessageQueue::ForThread(thread))
            return 0;
    }
}

bool RKSysPeekMessage(RKSysMSG& msg, RKSysHWND hwnd, uint32_t min, uint32_t max, uint32_t removeFlags)
{
    auto q = RKSysMessageQueue::ForCurrentThread();
    bool remove = (removeFlags & RK_PM_REMOVE) != 0;
    MsgAnswerSent(*q);
    RKSysGetDisplayBackend().PumpEvents();
    MsgAnswerSent(*q);
    std::shared_ptr<const RKSysKeySnapshot> keys;
    bool found = q->TakePosted(hwnd, min, max, remove, msg, &keys);
    if (found && remove && keys)
        RKSysAdoptKeySnapshot(*keys);
    int32_t exitCode = 0;
    // WM_QUIT comes whatever the filter.
    if (!found && q->TakeQuit(exitCode, remove)) {
        msg = MsgMake(0, RK_WM_QUIT, static_cast<RKSysWPARAM>(static_cast<intptr_t>(exitCode)), 0);
        found = true;
    }
    if (!found && MsgInRange(RK_WM_PAINT, min, max)) {
        RKSysHWND p = RKSysWindowAccess::FindWindowToPaint(q->GetThreadId());
        if (p && (!hwnd || p == hwnd || RKSysIsChild(hwnd, p))) {
            msg = MsgMake(p, RK_WM_PAINT, 0, 0);
            found = true;
        }
    }
    if (!found && MsgInRange(RK_WM_TIMER, min, max))
        found = q->TakeTimer(hwnd, RKSysGetTickCount64(), remove, msg);
    if (found) {
        t_msgLastTime = msg.time;
        t_msgLastPos = msg.pt;
    }
    return found;
}

int32_t RKSysGetMessage(RKSysMSG& msg, RKSysHWND hwnd, uint32_t min, uint32_t max)
{
    for (;;) {
        if (RKSysPeekMessage(msg, hwnd, min, max, RK_PM_REMOVE))
            return msg.message == RK_WM_QUIT ? 0 : 1;
        RKSysWaitMessage();
    }
}

bool RKSysTranslateMessage(const RKSysMSG& msg)
{
    if (msg.message != RK_WM_KEYDOWN && msg.message != RK_WM_SYSKEYDOWN)
        return false;
    int32_t ch = RKSysInput::ControlCharOf(static_cast<int32_t>(msg.wParam));
    if (ch < 0)
        return false;
    RKSysPostInputMessage(msg.hwnd, msg.message == RK_WM_SYSKEYDOWN ? RK_WM_SYSCHAR : RK_WM_CHAR,
                          static_cast<RKSysWPARAM>(ch), msg.lParam, RK_QS_KEY);
    return true;
}

RKSysLRESULT RKSysDispatchMessage(const RKSysMSG& msg)
{
    if (msg.message == RK_WM_TIMER && msg.lParam) {
        auto proc = reinterpret_cast<RKSysTimerProc>(msg.lParam);
        if (!msg.hwnd || RKSysIsWindow(msg.hwnd))
            proc(msg.hwnd, RK_WM_TIMER, msg.wParam, msg.time);
        return 0;
    }
    if (!msg.hwnd)
        return 0;
    return MsgCallProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void RKSysPostQuitMessage(int32_t exitCode)
{
    RKSysMessageQueue::ForCurrentThread()->Quit(exitCode);
}

bool RKSysWaitMessage()
{
    return RKSysMsgWaitForMultipleObjects(0, nullptr, false, RK_SYS_INFINITE, RK_QS_ALLINPUT) != RK_WAIT_FAILED;
}

uint32_t RKSysGetQueueStatus(uint32_t flags)
{
    auto q = RKSysMessageQueue::ForCurrentThread();
    RKSysGetDisplayBackend().PumpEvents();
    uint32_t bits = q->GetStatus(RKSysGetTickCount64()) | MsgPaintBit(q->GetThreadId());
    return bits & flags;
}

uint32_t RKSysGetMessageTime()
{
    return t_msgLastTime;
}

RKSysPoint RKSysGetMessagePos()
{
    return t_msgLastPos;
}

uint32_t RKSysMsgWaitForMultipleObjects(uint32_t count, RKSysEvent* const* events, bool waitAll, uint32_t milliseconds,
                                        uint32_t wakeMask)
{
    if (count > 64 || (count && !events))
        return RK_WAIT_FAILED;
    auto q = RKSysMessageQueue::ForCurrentThread();
    uint64_t start = RKSysGetTickCount64();
    uint64_t deadline = milliseconds == RK_SYS_INFINITE ? UINT64_MAX : start + milliseconds;
    for (;;) {
        if (count) {
            if (waitAll) {
                bool all = true;
                for (uint32_t i = 0; i < count && all; ++i)
                    all = events[i]->IsSet();
                if (all) {
                    for (uint32_t i = 0; i < count; ++i)
                        events[i]->Wait(0);
                    return RK_WAIT_OBJECT_0;
                }
            } else {
                for (uint32_t i = 0; i < count; ++i)
                    if (events[i]->Wait(0))
                        return RK_WAIT_OBJECT_0 + i;
            }
        }
        // Sent messages are answered while waiting: their senders block.
        MsgAnswerSent(*q);
        RKSysGetDisplayBackend().PumpEvents();
        uint64_t now = RKSysGetTickCount64();
        uint32_t status = q->GetStatus(now) | MsgPaintBit(q->GetThreadId());
        if (status & wakeMask & ~RK_QS_SENDMESSAGE)
            return RK_WAIT_OBJECT_0 + count;
        if (now >= deadline)
            return RK_WAIT_TIMEOUT;
        MsgWaitStep(*q, now, deadline, wakeMask, count != 0);
    }
}

uintptr_t RKSysSetTimer(RKSysHWND hwnd, uintptr_t id, uint32_t elapse, RKSysTimerProc proc)
{
    std::shared_ptr<RKSysMessageQueue> q;
    if (hwnd) {
        uint32_t thread = RKSysGetWindowThreadId(hwnd);
        if (!thread)
            return 0;
        q = thread == RKSysGetCurrentThreadId() ? RKSysMessageQueue::ForCurrentThread() : RKSysMessageQueue::ForThread(thread);
    } else {
        q = RKSysMessageQueue::ForCurrentThread();
    }
    if (!q)
        return 0;
    uintptr_t result = q->SetTimer(hwnd, id, elapse, proc, RKSysGetTickCount64());
    q->Wake();
    RKSysGetDisplayBackend().Wake();
    return result;
}

bool RKSysKillTimer(RKSysHWND hwnd, uintptr_t id)
{
    std::shared_ptr<RKSysMessageQueue> q;
    if (hwnd) {
        uint32_t thread = RKSysGetWindowThreadId(hwnd);
        q = thread ? RKSysMessageQueue::ForThread(thread) : nullptr;
    } else {
        q = RKSysMessageQueue::ForCurrentThread();
    }
    return q && q->KillTimer(hwnd, id);
}
