// The QuickTime window player: a movie drawn into the host window's own
// pixels on idle messages against ffmpeg's decode, play ranges as active
// segments in the track's scale, seeks from each origin, the controller that
// takes every message, and the answers without a movie.
#include <gtest/gtest.h>

#include "platform/RKSysClock.h"
#include "platform/RKSysMovies.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKQuicktime/RKQuicktimeWndPlayer.h"
#include "rklib2/RKQuicktime/tests/MovieFixtures.h"

namespace {

class QuicktimeWndPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok);
        player.Attach(new RKQuicktimeWndPlayer);
    }
    VideoWindow window;
    RKInterfacePtr<RKQuicktimeWndPlayer> player;
};

} // namespace

TEST_F(QuicktimeWndPlayerTest, WithoutAMovieItAnswersEmpty)
{
    EXPECT_EQ(player->GetLength(), -1);
    EXPECT_EQ(player->GetPosition(), -1);
    EXPECT_TRUE(player->IsFinished());
    EXPECT_FALSE(player->NeedsUpdate());
    EXPECT_TRUE(player->Show(false));
    EXPECT_FALSE(player->HandleMessage(15, 0, 0));
    EXPECT_TRUE(player->HandleMessage(RKQuicktimeWndPlayer::kIdleMessage, 0, 0));
    EXPECT_FALSE(player->HandleMessage(0x0200, 0, 0));
    // A failed open keeps the window it bound.
    EXPECT_FALSE(player->Open("", window.window, RKRect(0, 0, 10, 10), false));
    EXPECT_EQ(player->GetWindow(), window.window);
    EXPECT_NE(RKSysMoviePorts::GetWindowPort(window.window), nullptr);
    EXPECT_FALSE(player->Open(MovieFixture("none.mov").c_str(), window.window, RKRect(0, 0, 10, 10), false));
    EXPECT_EQ(player->GetMovie(), nullptr);
}

TEST_F(QuicktimeWndPlayerTest, IdleMessagesDrawTheMovieIntoTheWindow)
{
    const auto frames = MovieFixtureBytes("movie_mov.bgr0");
    const MovieProbe probe = MovieFixtureProbe("movie_mov");
    ASSERT_TRUE(player->Open(MovieFixture("movie.mov").c_str(), window.window, RKRect(0, 0, 160, 120), false));
    RKRect natural;
    player->GetRect(&natural);
    EXPECT_EQ(natural, RKRect(0, 0, 160, 120));
    EXPECT_EQ(player->GetLength(), 2000);
    EXPECT_EQ(player->GetPosition(), 0);
    EXPECT_FALSE(player->IsFinished());
    ASSERT_NE(player->GetSoundMedia(), nullptr);
    ASSERT_NE(player->GetVideoMedia(), nullptr);
    EXPECT_EQ(player->GetVideoMedia()->GetHandlerType(), RKSysMovies::kVideoType);
    EXPECT_TRUE(player->HandleMessage(RKQuicktimeWndPlayer::kIdleMessage, 0, 0));
    EXPECT_LE(WindowDifference(window.window, frames, 0, 160, 120), 1);
    EXPECT_TRUE(player->Play(-1, -1));
    const uint64_t start = RKSysGetTickCount64();
    for (int32_t k = 1; k < probe.frames; ++k) {
        RKSysAdvanceVirtualClockTo(start + uint64_t(k) * 40 + 1);
        player->HandleMessage(RKQuicktimeWndPlayer::kIdleMessage, 0, 0);
        ASSERT_LE(WindowDifference(window.window, frames, k, 160, 120), 1) << "frame " << k;
    }
    RKSysAdvanceVirtualClockTo(start + 2100);
    player->HandleMessage(RKQuicktimeWndPlayer::kIdleMessage, 0, 0);
    EXPECT_TRUE(player->IsFinished());
    EXPECT_EQ(player->GetPosition(), 2000);
    // Paints and sizes redraw at the next idle message.
    const int32_t drawn = player->GetMovie()->GetFramesDrawn();
    for (uint32_t m : {15u, 5u, 532u}) {
        EXPECT_FALSE(player->HandleMessage(m, 0, 0));
        player->HandleMessage(RKQuicktimeWndPlayer::kIdleMessage, 0, 0);
    }
    EXPECT_EQ(player->GetMovie()->GetFramesDrawn(), drawn + 3);
    player->Close();
    EXPECT_EQ(player->GetMovie(), nullptr);
    EXPECT_TRUE(player->IsFinished());
}

TEST_F(QuicktimeWndPlayerTest, RangesBecomeSegmentsAndSeeksClampToTheMovie)
{
    ASSERT_TRUE(player->Open(MovieFixture("long.mov").c_str(), window.window, RKRect(0, 0, 32, 24), false));
    ASSERT_EQ(player->GetLength(), 10000);
    RKSysMovie* movie = player->GetMovie();
    EXPECT_TRUE(player->Play(2000, 5000));
    int32_t start = 0, duration = 0;
    movie->GetActiveSegment(start, duration);
    EXPECT_EQ(start, 1200);
    EXPECT_EQ(duration, 1800);
    EXPECT_EQ(player->GetPosition(), 2000);
    EXPECT_EQ(movie->GetRate(), 1.0);
    const uint64_t t0 = RKSysGetTickCount64();
    RKSysAdvanceVirtualClockTo(t0 + 3500);
    player->HandleMessage(RKQuicktimeWndPlayer::kIdleMessage, 0, 0);
    EXPECT_TRUE(player->IsFinished()) << "the range ended at 5000 ms";
    EXPECT_EQ(player->GetPosition(), 5000);
    player->Stop();
    const struct {
        int32_t origin, ms, from, expected;
    } seeks[] = {{1, 10000, 9000, 10000}, {0, -5, 3000, 0},     {2, -1000, 0, 9000},
                 {1, -500, 4000, 3500},   {7, 1234, 4000, 4000}, {0, 2500, 0, 2500}};
    for (const auto& c : seeks) {
        player->Seek(0, c.from);
        player->Seek(c.origin, c.ms);
        EXPECT_EQ(player->GetPosition(), c.expected) << c.origin << " " << c.ms;
        movie->GetActiveSegment(start, duration);
        EXPECT_EQ(duration, 6000) << "the whole movie is active again";
    }
    // From the current position to the end.
    player->Seek(0, 8000);
    EXPECT_TRUE(player->Play(-1, -1));
    movie->GetActiveSegment(start, duration);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(duration, 6000);
    EXPECT_EQ(player->GetPosition(), 8000);
}

TEST_F(QuicktimeWndPlayerTest, AControllerTakesEveryMessageAndRedrawsOnPaints)
{
    const auto frames = MovieFixtureBytes("long_mov.bgr0");
    ASSERT_TRUE(player->Open(MovieFixture("long.mov").c_str(), window.window, RKRect(0, 0, 32, 24), true));
    RKSysMovieController* controller = player->GetController();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->IsVisible());
    EXPECT_EQ(controller->GetRect().right, 32);
    EXPECT_EQ(controller->GetFlags(), 2u);
    EXPECT_FALSE(player->HandleMessage(15, 0, 0)) << "the paint goes to the controller";
    EXPECT_EQ(controller->GetEventsTaken(), 1);
    EXPECT_EQ(player->GetMovie()->GetFramesDrawn(), 1) << "the controller drew the movie";
    EXPECT_LE(WindowDifference(window.window, frames, 0, 32, 24), 1);
    player->Seek(0, 4100);
    EXPECT_FALSE(player->HandleMessage(RKQuicktimeWndPlayer::kIdleMessage, 0, 0));
    EXPECT_EQ(controller->GetEventsTaken(), 2);
    EXPECT_LE(WindowDifference(window.window, frames, 20, 32, 24), 1) << "the idle event ran the movie";
    // A new rectangle scales the movie to its size at the window's origin.
    player->SetMovieRect(RKRect(50, 40, 114, 88));
    const RKSysRect box = player->GetMovie()->GetBox();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 64);
    EXPECT_EQ(box.bottom, 48);
}
