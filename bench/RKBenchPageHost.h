#pragma once
// What the page display benchmarks share: a headless run (asked for before
// any window is made); the page they draw on, 1024 x 768: the graphics
// libraries in an application of its own, the virtual clock, a popup window
// and its page graphics session open in mode 1, all undone in reverse; and
// the same random rectangles for the same count on every run.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace RKBench {

constexpr int32_t kPageWidth = 1024, kPageHeight = 768;

inline const bool g_pageHeadless = [] {
    setenv("RK_DISPLAY", "headless", 0);
    setenv("RK_TEST_MODE", "1", 0);
    return true;
}();

class PageHost {
public:
    explicit PageHost(const char* className)
    {
        RKTestRegisterGraphicsLibraries(app);
        RKSysUseVirtualClock(true, 1000);
        if (RKSysHeadlessBackend* b = RKSysGetHeadlessBackend())
            b->SetFramesFolder("");
        RKSysWndClass wc;
        wc.className = className;
        wc.proc = &Proc;
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, className, "Bench", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, kPageWidth, kPageHeight,
                                     0, 0);
        page.Attach(new PLXPageGraphicsSession(window));
        page->Open(RKRect(0, 0, kPageWidth, kPageHeight), 1, -1);
    }
    ~PageHost()
    {
        page->Close();
        page.Release();
        RKSysDestroyWindow(window);
        RKSysUseVirtualClock(false);
    }
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    RKTestApp app;
    uint32_t window = 0;
    RKInterfacePtr<PLXPageGraphicsSession> page;

private:
    static RKSysLRESULT Proc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
    {
        return RKSysDefWindowProc(h, m, w, l);
    }
};

// n rectangles of 20-219 by 20-169 pixels inside the page, with random
// colours (translucent picks another sequence); make(rect, colour) builds
// each item.
template <typename Item, typename Make>
std::vector<Item> PageItems(int32_t n, bool translucent, Make make)
{
    std::mt19937 rng(uint32_t(n) * 7 + (translucent ? 1 : 0));
    std::vector<Item> items;
    for (int32_t i = 0; i < n; ++i) {
        int32_t w = 20 + int32_t(rng() % 200), h = 20 + int32_t(rng() % 150);
        int32_t x = int32_t(rng() % uint32_t(kPageWidth - w)), y = int32_t(rng() % uint32_t(kPageHeight - h));
        const RKRect rect(x, y, x + w, y + h);
        items.push_back(make(rect, uint32_t(rng() & 0xFFFFFF)));
    }
    return items;
}

} // namespace RKBench
