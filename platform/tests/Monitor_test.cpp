#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/RKSysEnvironment.h"
#include "platform/RKSysMonitor.h"

namespace {

struct MonitorFixture : ::testing::Test {
    ~MonitorFixture() override
    {
        RKSysSetEnvironmentVariable("RK_SCREEN", nullptr);
        RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
    }
};

TEST_F(MonitorFixture, TestRunsAreHeadlessWithOneMonitor)
{
    EXPECT_EQ(RKSysGetMonitorBackend(), RKSysMonitorBackend::Headless);
    std::vector<RKSysMonitorHandle> monitors;
    EXPECT_TRUE(RKSysEnumDisplayMonitors([&](RKSysMonitorHandle m, const RKSysRect& r) {
        monitors.push_back(m);
        EXPECT_EQ(r, (RKSysRect{0, 0, 1024, 768}));
        return true;
    }));
    ASSERT_EQ(monitors.size(), 1u);
    RKSysMonitorInfo info;
    ASSERT_TRUE(RKSysGetMonitorInfo(monitors[0], info));
    EXPECT_EQ(info.monitor, (RKSysRect{0, 0, 1024, 768}));
    EXPECT_EQ(info.flags, uint32_t(RK_MONITORINFOF_PRIMARY));
    EXPECT_EQ(info.deviceName, "\\\\.\\DISPLAY1");
    EXPECT_FALSE(RKSysGetMonitorInfo(nullptr, info));

    RKSysDisplayDevice device;
    ASSERT_TRUE(RKSysEnumDisplayDevices(0, device));
    EXPECT_EQ(device.deviceName, "\\\\.\\DISPLAY1");
    EXPECT_EQ(device.stateFlags & RK_DISPLAY_DEVICE_ATTACHED_TO_DESKTOP, 1u);
    EXPECT_FALSE(RKSysEnumDisplayDevices(1, device));
    EXPECT_EQ(RKSysGetScreenWidth(), 1024);
    EXPECT_EQ(RKSysGetScreenHeight(), 768);
}

TEST_F(MonitorFixture, HeadlessSizeFromTheSetting)
{
    RKSysSetEnvironmentVariable("RK_SCREEN", "800x600");
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
    EXPECT_EQ(RKSysGetScreenWidth(), 800);
    EXPECT_EQ(RKSysGetScreenHeight(), 600);
    RKSysSetEnvironmentVariable("RK_SCREEN", "huge");
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
    EXPECT_EQ(RKSysGetScreenWidth(), 1024) << "an unusable setting keeps the default";
}

TEST(Monitor, ScreenSizeText)
{
    struct {
        const char* text;
        bool ok;
        int32_t w, h;
    } cases[] = {{"640x480", true, 640, 480}, {"1920X1080", true, 1920, 1080}, {"x480", false, 0, 0},
                 {"640x", false, 0, 0},       {"0x480", false, 0, 0},       {"-640x480", false, 0, 0},
                 {"640x480 ", false, 0, 0},   {"640*480", false, 0, 0},     {"99999x1", false, 0, 0}};
    for (const auto& c : cases) {
        int32_t w = -1, h = -1;
        EXPECT_EQ(RKSysParseScreenSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        } else {
            EXPECT_EQ(w, -1) << c.text;
        }
    }
}

// The SDL2 backend, through SDL's own display-less video driver.
TEST_F(MonitorFixture, SDLBackendListsSDLDisplays)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    RKSysSetMonitorBackend(RKSysMonitorBackend::SDL);
    if (RKSysGetMonitorBackend() != RKSysMonitorBackend::SDL)
        GTEST_SKIP() << "SDL2 video did not start";
    int count = 0;
    RKSysEnumDisplayMonitors([&](RKSysMonitorHandle m, const RKSysRect& r) {
        RKSysMonitorInfo info;
        EXPECT_TRUE(RKSysGetMonitorInfo(m, info));
        EXPECT_EQ(info.monitor, r);
        EXPECT_GT(r.right - r.left, 0);
        ++count;
        return true;
    });
    EXPECT_GE(count, 1);
    RKSysDisplayDevice device;
    EXPECT_TRUE(RKSysEnumDisplayDevices(0, device));
    EXPECT_GT(RKSysGetScreenWidth(), 0);
}

} // namespace
