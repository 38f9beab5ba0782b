// The keyboard repeat-speed setting: the documented intervals of its 32
// steps, no answer without an X server, and on the smoke test's Xvfb the
// rate xset gives the server read back as the setting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysKeyboardSpeed.h"
#include "platform/RKSysWindow.h"

TEST(KeyboardSpeed, StepsRunFromTwoAndAHalfToThirtyRepeatsASecond)
{
    EXPECT_EQ(RKSysKeyboardRepeatInterval(0), 400u);
    EXPECT_EQ(RKSysKeyboardRepeatInterval(31), 33u);
    EXPECT_EQ(RKSysKeyboardRepeatInterval(99), 33u);
    EXPECT_EQ(RKSysKeyboardRepeatInterval(20), 49u);
    if (RKSysGetDisplayBackend().IsHeadless()) {
        uint32_t speed = 7;
        EXPECT_FALSE(RKSysGetKeyboardSpeed(speed));
        EXPECT_EQ(speed, 7u);
    }
}

TEST(XvfbSmoke, KeyboardRepeatRateReadsAsTheSpeedSetting)
{
    if (!std::getenv("RK_XVFB_FBDIR"))
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    ASSERT_FALSE(RKSysGetDisplayBackend().IsHeadless());
    RKSysWndClass wc;
    wc.className = "RKKeySpeed";
    wc.proc = RKSysDefWindowProc;
    ASSERT_TRUE(RKSysRegisterClass(wc));
    RKSysHWND top = RKSysCreateWindowEx(0, "RKKeySpeed", "Keys", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 40, 30, 0, 0);
    ASSERT_NE(top, 0u);
    struct Rate {
        const char* command;
        uint32_t speed;
    } rates[] = {{"xset r rate 250 20", 20}, {"xset r rate 500 30", 31}, {"xset r rate 660 3", 1}};
    for (const Rate& r : rates) {
        SCOPED_TRACE(r.command);
        ASSERT_EQ(std::system(r.command), 0);
        uint32_t speed = 99;
        ASSERT_TRUE(RKSysGetKeyboardSpeed(speed));
        EXPECT_EQ(speed, r.speed);
    }
    RKSysDestroyWindow(top);
}
