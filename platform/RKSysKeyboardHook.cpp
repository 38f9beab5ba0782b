#include "platform/RKSysKeyboardHook.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysWindow.h"

namespace RKSysKeyboardHookImpl {

struct Hook {
    RKSysHHOOK id;
    RKSysHookProc proc;
};

std::recursive_mutex g_lock;
std::vector<Hook> g_hooks; // newest first
RKSysHHOOK g_nextId = 1;
RKSysHWND g_grab = 0;

RKSysHookProc NextAfter(RKSysHHOOK hook, RKSysHHOOK& id)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    auto at = std::find_if(g_hooks.begin(), g_hooks.end(), [&](const Hook& h) { return h.id == hook; });
    if (hook == 0)
        at = g_hooks.begin();
    else if (at != g_hooks.end())
        ++at;
    if (at == g_hooks.end())
        return nullptr;
    id = at->id;
    return at->proc;
}

} // namespace RKSysKeyboardHookImpl

RKSysHHOOK RKSysSetWindowsHookEx(int32_t kind, RKSysHookProc proc)
{
    using namespace RKSysKeyboardHookImpl;
    if (kind != RK_WH_KEYBOARD_LL || !proc)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    RKSysHHOOK id = g_nextId++;
    g_hooks.insert(g_hooks.begin(), Hook{id, proc});
    return id;
}

bool RKSysUnhookWindowsHookEx(RKSysHHOOK hook)
{
    using namespace RKSysKeyboardHookImpl;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    auto at = std::find_if(g_hooks.begin(), g_hooks.end(), [&](const Hook& h) { return h.id == hook; });
    if (at == g_hooks.end())
        return false;
    g_hooks.erase(at);
    return true;
}

RKSysLRESULT RKSysCallNextHookEx(RKSysHHOOK hook, int32_t code, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    RKSysHHOOK next = 0;
    RKSysHookProc proc = RKSysKeyboardHookImpl::NextAfter(hook, next);
    (void)next;
    return proc ? proc(code, wParam, lParam) : 0;
}

bool RKSysRunKeyboardHooks(int32_t virtualKey, bool down, bool alt)
{
    RKSysHHOOK first = 0;
    RKSysHookProc proc = RKSysKeyboardHookImpl::NextAfter(0, first);
    if (!proc)
        return false;
    RKSysKbdLLHookStruct record{};
    record.vkCode = static_cast<uint32_t>(virtualKey);
    record.flags = (alt ? RK_LLKHF_ALTDOWN : 0u) | (down ? 0u : RK_LLKHF_UP);
    record.time = RKSysTimeGetTime();
    uint32_t message = alt ? (down ? RK_WM_SYSKEYDOWN : RK_WM_SYSKEYUP) : (down ? RK_WM_KEYDOWN : RK_WM_KEYUP);
    return proc(RK_HC_ACTION, message, reinterpret_cast<RKSysLPARAM>(&record)) != 0;
}

bool RKSysGrabKeyboard(RKSysHWND hwnd, bool on)
{
    using namespace RKSysKeyboardHookImpl;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!on) {
        RKSysHWND held = g_grab;
        g_grab = 0;
        if (held && RKSysIsWindow(held))
            RKSysGetDisplayBackend().GrabKeyboard(held, false);
        RKSysRecordDisplayRequest("GrabKeyboard off");
        return true;
    }
    if (!hwnd || !RKSysIsWindow(hwnd))
        return false;
    RKSysRecordDisplayRequest("GrabKeyboard on");
    if (!RKSysGetDisplayBackend().GrabKeyboard(hwnd, true))
        return false;
    g_grab = hwnd;
    return true;
}

RKSysHWND RKSysGetKeyboardGrab()
{
    std::lock_guard<std::recursive_mutex> guard(RKSysKeyboardHookImpl::g_lock);
    return RKSysKeyboardHookImpl::g_grab;
}
