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
    for (int32_t frame : {12, 31}) {
        RKSysAdvanceVirtualClockTo(start + uint64_t(frame) * 40 + 1);
        w->NeedsUpdate();
        uint32_t seen = 0;
        // Placing the control again repaints its current frame.
        EXPECT_TRUE(VideoXvfbShowsFrame(fb, frames, frame, [&] { w->SetRect(&rect); }, seen))
            << "frame " << frame << ": " << std::hex << seen;
    }
    w->Close();
}
