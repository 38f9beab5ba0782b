#include "platform/RKSysModalLoop.h"

#include <cstdint>

#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"

bool RKSysRunModalLoop(RKSysHWND window, RKSysHWND top, const std::function<bool()>& done)
{
    const bool ownerWasEnabled = top && RKSysIsWindowEnabled(top);
    const RKSysHWND focus = RKSysGetFocus();
    if (ownerWasEnabled)
        RKSysEnableWindow(top, false);
    RKSysShowWindow(window, RK_SW_SHOW);
    RKSysSetFocus(window);
    RKSysMSG msg;
    bool quit = false;
    int32_t exitCode = 0;
    // Its own loop: other windows keep their timers and paint.
    while (!done() && RKSysIsWindow(window)) {
        if (RKSysGetMessage(msg, 0, 0, 0) <= 0) {
            quit = true;
            exitCode = static_cast<int32_t>(msg.wParam);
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
    if (quit)
        RKSysPostQuitMessage(exitCode);
    return quit;
}
