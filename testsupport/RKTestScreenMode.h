#pragma once
// Tests: the headless screen at a mode ("WxHxBPP") for the length of a scope,
// the system palette at its start on both ends.
#include <cstdlib>

#include "platform/RKSysMonitor.h"
#include "platform/RKSysScreenDC.h"

class RKTestScreenMode {
public:
    explicit RKTestScreenMode(const char* mode)
    {
        setenv("RK_SCREEN", mode, 1);
        RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
        RKSysResetSystemPalette();
    }
    ~RKTestScreenMode()
    {
        unsetenv("RK_SCREEN");
        RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
        RKSysResetSystemPalette();
    }
    RKTestScreenMode(const RKTestScreenMode&) = delete;
    RKTestScreenMode& operator=(const RKTestScreenMode&) = delete;
};
