#include "player/PLXKioskKeyboardHook.h"

#include "platform/RKSysKeyState.h"

namespace PLXKioskKeyboardHookImpl {

RKSysHHOOK g_hook = 0;

} // namespace PLXKioskKeyboardHookImpl

RKSysLRESULT PLXKioskKeyboardHook(int32_t code, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    if (code == RK_HC_ACTION && lParam) {
        const auto* event = reinterpret_cast<const RKSysKbdLLHookStruct*>(lParam);
        const bool alt = (event->flags & RK_LLKHF_ALTDOWN) != 0;
        const bool ctrl = (static_cast<uint16_t>(RKSysGetAsyncKeyState(RK_VK_CONTROL)) & 0x8000) != 0;
        switch (event->vkCode) {
        case RK_VK_ESCAPE:
            if (ctrl || alt)
                return 1;
            break;
        case RK_VK_TAB:
            if (alt)
                return 1;
            break;
        case 0x5B: // left and right Windows keys
        case 0x5C:
            return 1;
        default:
            break;
        }
    }
    return RKSysCallNextHookEx(PLXKioskKeyboardHookImpl::g_hook, code, wParam, lParam);
}

bool PLXInstallKioskKeyboardHook()
{
    using PLXKioskKeyboardHookImpl::g_hook;
    if (!g_hook)
        g_hook = RKSysSetWindowsHookEx(RK_WH_KEYBOARD_LL, PLXKioskKeyboardHook);
    return g_hook != 0;
}

void PLXRemoveKioskKeyboardHook()
{
    using PLXKioskKeyboardHookImpl::g_hook;
    if (g_hook)
        RKSysUnhookWindowsHookEx(g_hook);
    g_hook = 0;
}

RKSysHHOOK PLXGetKioskKeyboardHook()
{
    return PLXKioskKeyboardHookImpl::g_hook;
}
