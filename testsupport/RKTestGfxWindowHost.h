#pragma once
// A graphics session over a window of its own, as the video fuzz targets and
// benchmarks need one: the virtual clock from 0, the graphics library
// registered with a test application, a visible pop-up window of the given
// class and size, and a session on it.
#include <cstdint>

#include "platform/RKSysClock.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

struct RKTestGfxWindowHost {
    RKTestGfxWindowHost(const char* className, int32_t width, int32_t height)
    {
        RKSysUseVirtualClock(true, 0);
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
        RKSysWndClass wc;
        wc.className = className;
        wc.proc = [](RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l) { return RKSysDefWindowProc(h, m, w, l); };
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, className, className, RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, width, height, 0, 0);
        gfx.Attach(new RKGfxSession);
        gfx->Init(window, 1, -1);
    }
    RKTestApp app;
    uint32_t window = 0;
    RKInterfacePtr<RKGfxSession> gfx;
};
