// The Flash window player in a real SDL2 window on the smoke-test Xvfb: the
// screen shows ffmpeg's frame of the FLV's time where the control paints.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include "platform/RKSysClock.h"
#include "platform/RKSysMessage.h"
#include "rklib2/RKDSVideo/RKFlashWndPlayer.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "testsupport/RKTestXvfb.h"

TEST(FlashXvfb, RealWindowShowsTheFlvsFrames)
{
    const char* fb = std::getenv("RK_XVFB_FBDIR");
    if (!fb)
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    VideoWindow display;
    ASSERT_TRUE(display.ok);
    const auto frames = VideoFixtureBytes("clipsnd_flv.bgr0");
    RKInterfacePtr<RKFlashWndPlayer> player;
    player.Attach(new RKFlashWndPlayer);
    IRKWndVideoPlayer* w = player.Get();
    const RKRect rect(0, 0, 160, 120);
    ASSERT_TRUE(w->Open(VideoFixture("clipsnd.flv").c_str(), display.window, rect, false));
    auto poll = [&] {
        RKSysAdvanceVirtualClockTo(RKSysGetTickCount64() + 1);
        uint32_t next = 0;
        player->UpdateScheduled(RKSysTimeGetTime(), next);
    };
    for (int i = 0; i < 10 && player->IsCommandPending(); ++i)
        poll();
    ASSERT_TRUE(w->Play(0, -1));
    for (int i = 0; i < 10 && player->IsCommandPending(); ++i)
        poll();
    const uint64_t start = RKSysGetTickCount64();
    const int32_t points[][2] = {{5, 5}, {80, 60}, {150, 110}, {30, 90}};
    auto near = [](uint32_t a, uint32_t b) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int32_t((a >> s) & 0xFF) - int32_t((b >> s) & 0xFF)) > 2)
                return false;
        return true;
    };
    for (int32_t frame : {12, 31}) {
        RKSysAdvanceVirtualClockTo(start + uint64_t(frame) * 40 + 1);
        w->NeedsUpdate();
        bool shown = false;
        uint32_t seen = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(RKTestXvfbBoundMs());
        while (!shown && std::chrono::steady_clock::now() < end) {
            // Placing the control again repaints its current frame.
            w->SetRect(&rect);
            RKSysMSG msg;
            while (RKSysPeekMessage(msg, 0, 0, 0, 1))
                RKSysDispatchMessage(msg);
            shown = true;
            for (const auto& p : points) {
                const uint8_t* e = &frames[(size_t(frame) * 160 * 120 + size_t(p[1]) * 160 + size_t(p[0])) * 4];
                const uint32_t expected = (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
                if (!RKTestXvfbPixel(fb, p[0], p[1], seen) || !near(seen, expected))
                    shown = false;
            }
            if (!shown)
                usleep(20000);
        }
        EXPECT_TRUE(shown) << "frame " << frame << ": " << std::hex << seen;
    }
    w->Close();
}
