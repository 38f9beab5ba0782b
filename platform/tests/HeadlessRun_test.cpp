// A run as the player's tests drive it: RK_DISPLAY=headless, RK_SCREEN,
// RK_INPUT, RK_FRAMES and RK_TRACE from the environment (set by CTest for
// this test alone). Skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysPaneTrace.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace {

struct RunSeen {
    uint64_t time;
    uint32_t message;
    RKSysWPARAM wParam;
    RKSysLPARAM lParam;
};
std::vector<RunSeen> g_runSeen;

RKSysLRESULT RunProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    switch (m) {
    case RK_WM_PAINT: {
        RKSysPaintStruct ps;
        if (RKSysWindowDC* dc = RKSysBeginPaint(h, ps))
            dc->FillSolid(RKSysRect{0, 0, 1000, 1000}, 0x00204080u);
        RKSysEndPaint(h, ps);
        return 0;
    }
    case RK_WM_LBUTTONDOWN:
    case RK_WM_KEYDOWN:
    case RK_WM_CHAR:
    case RK_WM_MOUSEWHEEL:
        g_runSeen.push_back(RunSeen{RKSysGetTickCount64(), m, w, l});
        if (m == RK_WM_LBUTTONDOWN) {
            // Each click repaints: one more frame.
            RKSysInvalidateRect(h, nullptr, false);
            RKSysPaneTrace::Write("", "clicked\n");
            RKSysPaneTrace::Write("Log", "at 200\n");
        }
        return 0;
    case RK_WM_DESTROY:
        RKSysPostQuitMessage(0);
        return 0;
    default:
        return RKSysDefWindowProc(h, m, w, l);
    }
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HeadlessRun, SettingsDriveTheRun)
{
    const char* dir = std::getenv("RK_HEADLESS_RUN_DIR");
    if (!dir)
        GTEST_SKIP() << "runs only with the headless-run settings";
    std::remove((std::string(dir) + "/trace.txt").c_str());
    ASSERT_TRUE(RKSysGetDisplayBackend().IsHeadless());
    EXPECT_TRUE(RKSysIsVirtualClock());
    EXPECT_EQ(RKSysGetTickCount64(), 0u) << "the virtual clock starts at 0";
    EXPECT_EQ(RKSysGetSystemMetrics(RK_SM_CXSCREEN), 800);
    RKSysWndClass wc;
    wc.className = "RKRun";
    wc.proc = RunProc;
    ASSERT_TRUE(RKSysRegisterClass(wc));
    RKSysHWND main = RKSysCreateWindowEx(0, "RKRun", "Run", RK_WS_OVERLAPPEDWINDOW | RK_WS_VISIBLE, 50, 60, 200, 150, 0, 0);
    ASSERT_NE(main, 0u);
    RKSysSetFocus(main);
    RKSysMSG msg;
    while (RKSysGetMessage(msg, 0, 0, 0) > 0) {
        RKSysTranslateMessage(msg);
        RKSysDispatchMessage(msg);
    }
    EXPECT_EQ(RKSysGetTickCount64(), 1500u) << "1 s after the last event";
    EXPECT_FALSE(RKSysIsWindow(main));
    ASSERT_EQ(g_runSeen.size(), 5u);
    EXPECT_EQ(g_runSeen[0].time, 200u);
    EXPECT_EQ(g_runSeen[0].message, RK_WM_LBUTTONDOWN);
    EXPECT_EQ(g_runSeen[0].lParam, RKSysMakePointParam(30, 40)) << "script points are client points";
    EXPECT_EQ(g_runSeen[1].time, 300u);
    EXPECT_EQ(g_runSeen[1].wParam, 0x41u);
    EXPECT_EQ(g_runSeen[2].wParam, static_cast<RKSysWPARAM>('H'));
    EXPECT_EQ(g_runSeen[3].wParam, static_cast<RKSysWPARAM>('i'));
    EXPECT_EQ(g_runSeen[4].time, 500u);
    EXPECT_EQ(static_cast<int16_t>(RKSysHiWord(g_runSeen[4].wParam)), 120);
    // Frames: the first paint at 0 and the repaint after the click.
    std::string frames = ReadText(std::string(dir) + "/frames/frames.txt");
    EXPECT_EQ(frames, "000001 0 192x120 Run\n000002 200 192x120 Run\n");
    std::ifstream png(std::string(dir) + "/frames/000002.png", std::ios::binary);
    EXPECT_TRUE(png.good());
    EXPECT_EQ(ReadText(std::string(dir) + "/trace.txt"), "clicked\nLog: at 200\n");
}

} // namespace
