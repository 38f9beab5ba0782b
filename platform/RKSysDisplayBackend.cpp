#include "platform/RKSysDisplayBackend.h"

#include "platform/RKSysAudioMixer.h"

#include <memory>
#include <mutex>

#include "platform/RKSysClock.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysPathCompact.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysSDLBackend.h"

namespace RKSysDisplayBackendImpl {
std::once_flag g_once;
std::unique_ptr<RKSysDisplayBackend> g_backend;
RKSysHeadlessBackend* g_headless = nullptr;
}

RKSysDisplayBackend& RKSysGetDisplayBackend()
{
    using namespace RKSysDisplayBackendImpl;
    std::call_once(g_once, [] {
        RKSysRegisterBuiltinLibrary("User32", "UpdateLayeredWindow",
                                    reinterpret_cast<void*>(static_cast<RKSysUpdateLayeredWindowProc>(RKSysUpdateLayeredWindow)));
        RKSysRegisterShellUtilities();
        // The monitors' choice of backend is the display's.
        if (RKSysGetMonitorBackend() == RKSysMonitorBackend::SDL) {
            g_backend = std::make_unique<RKSysSDLBackend>();
        } else {
            std::string choice;
            // A headless run asked for by name runs on the virtual clock from 0.
            if (RKSysGetEnvironmentVariable("RK_DISPLAY", choice) && choice == "headless")
            {
                RKSysUseVirtualClock(true, 0);
                RKSysSetVirtualSleeps(true);
                RKSysStartAudioCapture();
            }
            auto headless = std::make_unique<RKSysHeadlessBackend>();
            g_headless = headless.get();
            g_backend = std::move(headless);
        }
    });
    return *g_backend;
}

RKSysHeadlessBackend* RKSysGetHeadlessBackend()
{
    RKSysGetDisplayBackend();
    return RKSysDisplayBackendImpl::g_headless;
}
