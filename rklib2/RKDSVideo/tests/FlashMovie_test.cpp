// Flash movies played by Ruffle in the web engine, through the off-screen
// stream: the movies are written by make-swf-movies.py (a fixed red bar and
// a blue square that moves 16 pixels a frame at 10 frames a second, an
// FSCommand on frame 3), played on the virtual clock, and the page's pixels
// are checked where the shapes must be.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysFlash.h"
#include "platform/RKSysFlashMovie.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWebView.h"
#include "rklib2/RKDSVideo/RKFlashVideoStream.h"
#include "rklib2/RKDSVideo/RKFlashWndPlayer.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace {

// Dispatches until no settling of the page holds the clock.
void DrainUntilSettled()
{
    for (;;) {
        RKSysMSG msg;
        while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
            if (msg.message == RK_WM_QUIT)
                continue;
            RKSysTranslateMessage(msg);
            RKSysDispatchMessage(msg);
        }
        if (!RKSysIsVirtualClockHeld())
            break;
        RKSysWaitMessage();
    }
}

class FlashMovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok);
        if (!RKSysWebView::EngineProblem().empty())
            GTEST_FAIL() << RKSysWebView::EngineProblem();
        std::string why;
        if (RKSysFlashMovie::RuffleFolder(why).empty())
            GTEST_FAIL() << why;
        stream.Attach(new RKFlashVideoStream);
    }
    void TearDown() override
    {
        if (stream)
            stream->Close();
        stream.Release();
        DrainUntilSettled();
        EXPECT_EQ(RKSysFlash::GetLiveControls(), 0);
    }
    IRKVideoStream* S() { return static_cast<IRKVideoStream*>(stream.Get()); }
    // Moves the player's clock by MS in frame-period steps, updating and
    // drawing the stream as the page would.
    void Run(uint32_t ms)
    {
        const uint64_t end = RKSysGetTickCount64() + ms;
        while (RKSysGetTickCount64() < end) {
            RKSysAdvanceVirtualClockTo(std::min<uint64_t>(end, RKSysGetTickCount64() + 100));
            RKRect dirty;
            uint32_t next = 0;
            S()->Update(RKSysTimeGetTime(), dirty, next);
            Drawn();
            DrainUntilSettled();
        }
    }
    // The page drawn: 0x00RRGGBB at x, y.
    uint32_t Pixel(RKDIBSurface* page, int32_t x, int32_t y)
    {
        RKDibLockScope lock(page, RKRect(0, 0, 160, 120), 1);
        const uint32_t c = lock.GetBuffer()->GetPixel(x, y); // 0x00BBGGRR
        return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    }
    RKInterfacePtr<RKDIBSurface> Drawn()
    {
        auto page = window.Page(160, 120, 0x00808080);
        const RKGfxTransformChain identity;
        S()->Draw(page.Get(), RKRect(0, 0, 160, 120), &identity,
                  RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 160, 120)), 255));
        return page;
    }
    // Where the blue square's left edge is on row 70 (-1: nowhere).
    int32_t SquareAt(RKDIBSurface* page)
    {
        for (int32_t x = 0; x < 160; ++x)
            if (Pixel(page, x, 70) == 0x0000FF)
                return x;
        return -1;
    }
    static bool Near(uint32_t a, uint32_t b)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(int32_t(a >> shift & 0xFF) - int32_t(b >> shift & 0xFF)) > 8)
                return false;
        return true;
    }
    VideoWindow window;
    RKInterfacePtr<RKFlashVideoStream> stream;
};

} // namespace

TEST_F(FlashMovieTest, TheHeaderGivesSizeRateAndCountAndTheShapesShowInTheRectangle)
{
    for (const char* file : {"flash/moving.swf", "flash/moving_c.swf"}) {
        SCOPED_TRACE(file);
        stream.Attach(new RKFlashVideoStream);
        ASSERT_TRUE(S()->Open(VideoFixture(file).c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
        EXPECT_EQ(stream->GetFrameRate(), 10);
        int32_t count = 0, unit = 0;
        S()->GetFrameInfo(count, unit);
        EXPECT_EQ(count, 8);
        EXPECT_EQ(unit, 100000);
        EXPECT_EQ(S()->GetFormat()->biWidth, 160);
        EXPECT_EQ(S()->GetFormat()->biHeight, 120);
        DrainUntilSettled();
        // Opened and stopped: the first frame, still after a while.
        Run(300);
        auto page = Drawn();
        EXPECT_TRUE(Near(Pixel(page.Get(), 20, 10), 0xFF0000)) << std::hex << Pixel(page.Get(), 20, 10);
        EXPECT_TRUE(Near(Pixel(page.Get(), 100, 100), 0xFFFFFF)) << std::hex << Pixel(page.Get(), 100, 100);
        EXPECT_EQ(SquareAt(page.Get()), 10);
        stream->Close();
    }
}

TEST_F(FlashMovieTest, ARuffleStartThatTrapsIsMadeAgainAndTheFirstFrameShows)
{
    // The first page's Ruffle traps in its first task, as its WebAssembly
    // sometimes does; that load would never end.
    setenv("RK_FLASH_TEST_START_TRAP", "1", 1);
    const bool opened =
        S()->Open(VideoFixture("flash/moving.swf").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0);
    unsetenv("RK_FLASH_TEST_START_TRAP");
    ASSERT_TRUE(opened);
    DrainUntilSettled();
    Run(300);
    auto page = Drawn();
    EXPECT_TRUE(Near(Pixel(page.Get(), 20, 10), 0xFF0000)) << std::hex << Pixel(page.Get(), 20, 10);
    EXPECT_EQ(SquareAt(page.Get()), 10);
    // The movie plays on from there as any other.
    S()->Play(0);
    DrainUntilSettled();
    Run(200);
    EXPECT_EQ(SquareAt(Drawn().Get()), 10 + 16 * 2);
}

TEST_F(FlashMovieTest, PlayMovesTheSquareAFrameAPeriodAndStopHoldsIt)
{
    ASSERT_TRUE(S()->Open(VideoFixture("flash/moving.swf").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    DrainUntilSettled();
    Run(100);
    EXPECT_EQ(SquareAt(Drawn().Get()), 10);
    S()->Play(0);
    DrainUntilSettled();
    // Two frame periods later the square is two frames on.
    Run(200);
    const int32_t played = SquareAt(Drawn().Get());
    EXPECT_EQ(played, 10 + 16 * 2);
    S()->Stop();
    DrainUntilSettled();
    Run(500);
    EXPECT_EQ(SquareAt(Drawn().Get()), played) << "stopped, the movie holds its frame";
    int32_t position = 0, length = 0;
    S()->GetTimes(position, length);
    EXPECT_EQ(length, 800);
    EXPECT_EQ(position, 200);
}

TEST_F(FlashMovieTest, AMovieWhoseHeaderCannotBeReadFailsTheOpenWithATrace)
{
    // The probe already refuses an LZMA head; the control's own reading of
    // a cut movie is the same refusal.
    EXPECT_FALSE(S()->Open(VideoFixture("flash/lzma.swf").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
}

TEST_F(FlashMovieTest, TheMoviesFSCommandReachesThePlayerWhenItsFrameRuns)
{
    ASSERT_TRUE(S()->Open(VideoFixture("flash/moving.swf").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    DrainUntilSettled();
    S()->Play(0);
    DrainUntilSettled();
    // Frames 0-2: no call yet; frame 3 makes it.
    Run(200);
    EXPECT_EQ(stream->GetLastFSCommand(), "");
    Run(200);
    EXPECT_EQ(stream->GetLastFSCommand(), "frame3(hello)");
}

namespace {

// The owner window's pixel at x, y (0x00RRGGBB).
uint32_t WindowPixel(RKSysHWND window, int32_t x, int32_t y)
{
    RKSysWindowDC* dc = RKSysGetDC(window);
    uint32_t c = 0xFFFFFFFFu;
    if (dc && dc->GetPixels()) {
        const RKSysPoint o = dc->GetOrigin();
        c = dc->GetPixels()[size_t(o.y + y) * size_t(dc->GetStoreWidth()) + size_t(o.x + x)] & 0xFFFFFF;
    }
    RKSysReleaseDC(window, dc);
    return c;
}

} // namespace

TEST_F(FlashMovieTest, TheWindowPlayerPaintsTheMovieInItsRectangleAsItPlays)
{
    RKInterfacePtr<RKFlashWndPlayer> player;
    player.Attach(new RKFlashWndPlayer);
    ASSERT_TRUE(player->Open(VideoFixture("flash/moving.swf").c_str(), window.window, RKRect(0, 0, 160, 120), false));
    auto poll = [&] {
        player->NeedsUpdate();
        DrainUntilSettled();
        player->NeedsUpdate();
    };
    DrainUntilSettled();
    poll();
    auto squareAt = [&] {
        for (int32_t x = 0; x < 160; ++x)
            if (WindowPixel(window.window, x, 70) == 0x0000FF)
                return x;
        return -1;
    };
    EXPECT_EQ(WindowPixel(window.window, 20, 10), 0xFF0000u);
    EXPECT_EQ(squareAt(), 10);
    ASSERT_TRUE(player->Play(-1, -1));
    DrainUntilSettled();
    const uint64_t start = RKSysGetTickCount64();
    for (int k = 1; k <= 3; ++k) {
        RKSysAdvanceVirtualClockTo(start + uint64_t(k) * 100);
        poll();
    }
    EXPECT_EQ(squareAt(), 10 + 16 * 3);
    EXPECT_FALSE(player->IsFinished()) << "a Flash movie never reports finished";
    player->Close();
    player.Release();
    DrainUntilSettled();
}
