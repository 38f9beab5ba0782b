// The window movie player in a real SDL2 window on the smoke-test Xvfb: the
// screen shows ffmpeg's frame of the movie's time where the window is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include "platform/RKSysClock.h"
#include "platform/RKSysMessage.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKQuicktime/RKQuicktimeWndPlayer.h"
#include "rklib2/RKQuicktime/tests/MovieFixtures.h"
#include "testsupport/RKTestXvfb.h"

TEST(QuicktimeXvfb, RealWindowShowsTheMoviesFrames)
{
    const char* fb = std::getenv("RK_XVFB_FBDIR");
    if (!fb)
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    VideoWindow display;
    ASSERT_TRUE(display.ok);
    const auto frames = MovieFixtureBytes("movie_mov.bgr0");
    RKInterfacePtr<RKQuicktimeWndPlayer> player;
    player.Attach(new RKQuicktimeWndPlayer);
    ASSERT_TRUE(player->Open(MovieFixture("movie.mov").c_str(), display.window, RKRect(0, 0, 160, 120), false));
    ASSERT_TRUE(player->Play(-1, -1));
    const uint64_t start = RKSysGetTickCount64();
    for (int32_t frame : {0, 12, 31}) {
        RKSysAdvanceVirtualClockTo(start + uint64_t(frame) * 40 + 1);
        player->HandleMessage(RKQuicktimeWndPlayer::kIdleMessage, 0, 0);
        uint32_t seen = 0;
        auto repaint = [&] {
            player->HandleMessage(15, 0, 0);
            player->HandleMessage(RKQuicktimeWndPlayer::kIdleMessage, 0, 0);
        };
        EXPECT_TRUE(VideoXvfbShowsFrame(fb, frames, frame, repaint, seen))
            << "frame " << frame << ": " << std::hex << seen;
    }
}
