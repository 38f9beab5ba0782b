#pragma once
// The kiosk publications' keyboard filter: the task-switching keys (Alt+Tab,
// Alt+Esc, Ctrl+Esc, the Windows keys) are swallowed before they reach the
// player; every other key goes on to the next hook.
#include <cstdint>

#include "platform/RKSysKeyboardHook.h"

RKSysLRESULT PLXKioskKeyboardHook(int32_t code, RKSysWPARAM wParam, RKSysLPARAM lParam);
// Installs the filter (once); answers whether it is installed.
bool PLXInstallKioskKeyboardHook();
void PLXRemoveKioskKeyboardHook();
RKSysHHOOK PLXGetKioskKeyboardHook();
