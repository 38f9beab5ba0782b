#pragma once
// Messages: posting, sending, reading and dispatching, the quit request,
// waits with a time-out that wake for messages, and timers. Each thread has
// its own queue; a window's messages go to the queue of the thread that made
// it. Timers and time-outs run on the 64-bit clock; on the virtual clock of
// headless runs a waiting thread moves the clock straight to the next due
// time (a timer, its time-out, the next scripted event).
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

class RKSysEvent;

// hwnd 0 posts to the calling thread's queue. False for a dead window.
bool RKSysPostMessage(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);
bool RKSysPostThreadMessage(uint32_t threadId, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);
// Calls the procedure directly on the window's own thread; from another
// thread waits for that thread to answer. 0 for a dead window.
RKSysLRESULT RKSysSendMessage(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);
// Input of the layer's backends: posted with its QS_ kind.
void RKSysPostInputMessage(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam, uint32_t kind);

// Filters: hwnd 0 any window (and thread messages); min = max = 0 any message.
bool RKSysPeekMessage(RKSysMSG& msg, RKSysHWND hwnd, uint32_t min, uint32_t max, uint32_t removeFlags);
// 1 for a message, 0 for WM_QUIT.
int32_t RKSysGetMessage(RKSysMSG& msg, RKSysHWND hwnd, uint32_t min, uint32_t max);
// Key messages of control keys (Return, Backspace, Tab, Escape, Ctrl+letter)
// post their WM_CHAR; printable text arrives as WM_CHAR from the backend.
bool RKSysTranslateMessage(const RKSysMSG& msg);
RKSysLRESULT RKSysDispatchMessage(const RKSysMSG& msg);
void RKSysPostQuitMessage(int32_t exitCode);
bool RKSysWaitMessage();
uint32_t RKSysGetQueueStatus(uint32_t flags);
uint32_t RKSysGetMessageTime();
RKSysPoint RKSysGetMessagePos();

// RK_WAIT_OBJECT_0 + i for event i (all of them with waitAll), + count when
// a message of the wake mask waits, RK_WAIT_TIMEOUT after the time-out.
uint32_t RKSysMsgWaitForMultipleObjects(uint32_t count, RKSysEvent* const* events, bool waitAll, uint32_t milliseconds,
                                        uint32_t wakeMask);

// WM_TIMER every elapse ms (at least 10); with a procedure, dispatching calls it.
uintptr_t RKSysSetTimer(RKSysHWND hwnd, uintptr_t id, uint32_t elapse, RKSysTimerProc proc = nullptr);
bool RKSysKillTimer(RKSysHWND hwnd, uintptr_t id);
