#pragma once
// Low-level keyboard hooks (WH_KEYBOARD_LL) over the layer's own key
// events: every key down and up passes the installed hooks, newest first,
// before it reaches the message queue; a hook that answers nonzero
// swallows it. They see only this program's keys: the window manager's
// shortcuts never come here. A keyboard grab of a window asks the window
// system for the keys it would take, where it lets a program.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

constexpr int32_t RK_WH_KEYBOARD_LL = 13;
constexpr int32_t RK_HC_ACTION = 0;
// Flags of the event record.
constexpr uint32_t RK_LLKHF_EXTENDED = 0x01, RK_LLKHF_ALTDOWN = 0x20, RK_LLKHF_UP = 0x80;

struct RKSysKbdLLHookStruct {
    uint32_t vkCode;
    uint32_t scanCode;
    uint32_t flags;
    uint32_t time;
    uintptr_t dwExtraInfo;
};

using RKSysHHOOK = uint32_t;
// wParam: WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP; lParam: the record.
using RKSysHookProc = RKSysLRESULT (*)(int32_t code, RKSysWPARAM wParam, RKSysLPARAM lParam);

// 0 for any kind but RK_WH_KEYBOARD_LL or without a procedure.
RKSysHHOOK RKSysSetWindowsHookEx(int32_t kind, RKSysHookProc proc);
bool RKSysUnhookWindowsHookEx(RKSysHHOOK hook);
// The hooks after this one; 0 when none takes the event.
RKSysLRESULT RKSysCallNextHookEx(RKSysHHOOK hook, int32_t code, RKSysWPARAM wParam, RKSysLPARAM lParam);
// The input layer's call: true when a hook swallowed the key.
bool RKSysRunKeyboardHooks(int32_t virtualKey, bool down, bool alt);
// Grabs (or releases) the keyboard for a top-level window; false where the
// window system refuses or has none. The fatal-signal report releases it.
bool RKSysGrabKeyboard(RKSysHWND hwnd, bool on);
RKSysHWND RKSysGetKeyboardGrab();
