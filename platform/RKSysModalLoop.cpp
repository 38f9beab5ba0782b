#include "platform/RKSysModalLoop.h"

#include <cstdint>

#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"

bool RKSysModalHoldsClose(const RKSysMSG& msg, RKSysHWND modal)
{
    if (msg.message != RK_WM_CLOSE || !msg.hwnd || !RKSysIsWindow(msg.hwnd))
        return false;
    // The modal window's own windows, and the boxes it shows, close as usual.
    for (RKSysHWND top = RKSysGetTopLevel(msg.hwnd); top; top = RKSysGetWindow(top, RK_GW_OWNER))
        if (top == modal)
            return false;
    return true;
}

bool RKSysRunModalLoop(RKSysHWND window, RKSysHWND top, const std::function<bool()>& done)
{
    const bool ownerWasEnabled = top && RKSysIsWindowEnabled(top);
    const RKSysHWND focus = RKSysGetFocus();
    if (ownerWasEnabled)
        RKSysEnableWindow(top, false);
    RKSysShowWindow(window, RK_SW_SHOW);
    RKSysSetFocus(window);
    RKSysMSG msg;
    RKSysMSG held{};
    bool quit = false;
    int32_t exitCode = 0;
    // Its own loop: other windows keep their timers and paint.
    while (!done() && RKSysIsWindow(window)) {
        if (RKSysGetMessage(msg, 0, 0, 0) <= 0) {
            quit = true;
            exitCode = static_cast<int32_t>(msg.wParam);
            break;
        }
        if (RKSysModalHoldsClose(msg, window)) {
            held = msg;
            break;
        }
        RKSysTranslateMessage(msg);
        RKSysDispatchMessage(msg);
    }
    if (ownerWasEnabled && RKSysIsWindow(top))
        RKSysEnableWindow(top, true);
    RKSysDestroyWindow(window);
    if (top && RKSysIsWindow(top))
        RKSysSetActiveWindow(top);
    if (focus && focus != window && RKSysIsWindow(focus))
        RKSysSetFocus(focus);
    if (held.hwnd)
        RKSysPostMessage(held.hwnd, held.message, held.wParam, held.lParam);
    if (quit)
        RKSysPostQuitMessage(exitCode);
    return quit;
}
