// The window movie player on ffmpeg-made clips: its video window inside a
// host window showing ffmpeg's frames, play ranges and their restarts, the
// end announced to the host as message 1037, seeks past the end, showing a
// loaded movie, sound levels, and movies inside a publication.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKDSVideo/RKAMovie.h"
#include "rklib2/RKDSVideo/RKDSVideoStream.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKVideoLib/tests/VideoTestContainer.h"
#include "testsupport/RKTestHttpServer.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestXvfb.h"

namespace {


struct MovieHost {
    static MovieHost*& Current()
    {
        static MovieHost* current = nullptr;
        return current;
    }
    MovieHost()
    {
        Current() = this;
        RKSysWndClass wc;
        wc.className = "RKMovieHost";
        wc.proc = [](RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l) -> RKSysLRESULT {
            MovieHost* host = Current();
            if (host && m == RKAMovie::kGraphMessage) {
                host->notes.push_back({w, l});
                if (host->movie && host->movie->HandleMessage(m, w, l))
                    return 0;
            }
            return RKSysDefWindowProc(h, m, w, l);
        };
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "RKMovieHost", "host", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 400, 300, 0, 0);
        movie.Attach(new RKAMovie);
    }
    ~MovieHost()
    {
        movie.Release();
        RKSysDestroyWindow(window);
        Current() = nullptr;
    }
    // Moves the clock in 10 ms steps, dispatching what comes due.
    void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            RKSysAdvanceVirtualClock(10);
            Pump();
        }
    }
    void Pump()
    {
        RKSysMSG msg;
        while (RKSysPeekMessage(msg, 0, 0, 0, 1))
            RKSysDispatchMessage(msg);
    }
    int32_t FrameDifference(int32_t index, const std::vector<uint8_t>& frames) const
    {
        const auto& f = movie->GetGraph()->GetFrame();
        int32_t worst = 0;
        const size_t base = size_t(index) * kW * kH * 4;
        for (size_t i = 0; i < f.size(); ++i)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int32_t((f[i] >> (8 * c)) & 0xFF) - frames[base + i * 4 + size_t(c)]));
        return worst;
    }
    struct Note {
        RKSysWPARAM w;
        RKSysLPARAM l;
    };
    std::vector<Note> notes;
    RKSysHWND window = 0;
    RKInterfacePtr<RKAMovie> movie;
};

class AMovieTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(host.window, 0u); }
    VideoWindow display; // the application and its graphics library
    MovieHost host;
};

TEST_F(AMovieTest, LoadedMovieShowsItsFirstFrameInTheHost)
{
    const auto frames = VideoFixtureBytes("clip_avi.bgr0");
    ASSERT_TRUE(host.movie->Open(VideoFixture("clip.avi").c_str(), host.window, RKRect(20, 10, 180, 130), false));
    EXPECT_TRUE(host.movie->IsFinished()) << "before the first run";
    RKRect natural;
    host.movie->GetRect(&natural);
    EXPECT_EQ(natural, RKRect(0, 0, kW, kH));
    EXPECT_NEAR(host.movie->GetLength(), 2000, 100);
    const RKSysHWND video = host.movie->GetGraph()->GetVideoWindow();
    EXPECT_EQ(RKSysGetParent(video), host.window);
    EXPECT_FALSE(RKSysIsWindowVisible(video));
    EXPECT_TRUE(host.movie->Show(true));
    EXPECT_TRUE(RKSysIsWindowVisible(video));
    int32_t state = -1;
    host.movie->GetGraph()->GetState(0, &state);
    EXPECT_EQ(state, RKSysMediaGraph::kPaused) << "shown while not playing: paused on a frame";
    EXPECT_LE(host.FrameDifference(0, frames), 1);
    RKSysRect where{};
    RKSysGetClientRect(video, where);
    EXPECT_EQ(where.right, 160);
    EXPECT_EQ(where.bottom, 120);
    EXPECT_TRUE(host.movie->Show(false));
    EXPECT_FALSE(RKSysIsWindowVisible(video));
}

TEST_F(AMovieTest, PlaysToTheEndAndRestartsOrResumes)
{
    const auto frames = VideoFixtureBytes("clip_avi.bgr0");
    ASSERT_TRUE(host.movie->Open(VideoFixture("clip.avi").c_str(), host.window, RKRect(0, 0, kW, kH), false));
    ASSERT_TRUE(host.movie->Play(-1, -1));
    EXPECT_FALSE(host.movie->IsFinished());
    host.Run(1000);
    EXPECT_NEAR(host.movie->GetPosition(), 1000, 20);
    EXPECT_LE(host.FrameDifference(25, frames), 1) << "frame 25 starts at 1 s";
    // Stopped midway, play goes on from there.
    host.movie->Stop();
    host.Run(500);
    EXPECT_NEAR(host.movie->GetPosition(), 1000, 20);
    ASSERT_TRUE(host.movie->Play(-1, -1));
    EXPECT_NEAR(host.movie->GetPosition(), 1000, 20) << "resumed";
    host.Run(1200);
    EXPECT_TRUE(host.movie->IsFinished());
    EXPECT_FALSE(host.movie->IsPlaying());
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.back().l, 5);
    EXPECT_LE(host.FrameDifference(49, frames), 1) << "the last frame stays";
    // Finished, the same call starts again from the start.
    host.notes.clear();
    ASSERT_TRUE(host.movie->Play(-1, -1));
    EXPECT_LT(host.movie->GetPosition(), 50);
    host.Run(300);
    EXPECT_NEAR(host.movie->GetPosition(), 300, 20);
    EXPECT_TRUE(host.notes.empty());
}

TEST_F(AMovieTest, LateTicksShowTheFrameDueAndTheEndComesOnTime)
{
    // A busy player gets its timer late: each tick shows the frame due
    // then, not the one after the last shown, so the clip does not fall
    // behind its sound and ends with its last frame on time.
    const auto frames = VideoFixtureBytes("clip_avi.bgr0");
    ASSERT_TRUE(host.movie->Open(VideoFixture("clip.avi").c_str(), host.window, RKRect(0, 0, kW, kH), false));
    ASSERT_TRUE(host.movie->Play(-1, -1));
    struct Step {
        uint32_t ms;   // the clock moves on by this much before one tick
        int32_t frame; // shown afterwards
    } steps[] = {{130, 3}, {500, 15}, {45, 16}, {1000, 41}, {250, 48}};
    for (const Step& s : steps) {
        RKSysAdvanceVirtualClock(s.ms);
        host.Pump();
        EXPECT_LE(host.FrameDifference(s.frame, frames), 1) << "after " << s.ms << " ms, frame " << s.frame;
        EXPECT_FALSE(host.movie->IsFinished());
    }
    RKSysAdvanceVirtualClock(300); // 2225 ms: past the end
    host.Pump();
    EXPECT_TRUE(host.movie->IsFinished());
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.back().l, 5);
    EXPECT_LE(host.FrameDifference(49, frames), 1) << "the last frame is shown, not passed over";
}

TEST_F(AMovieTest, RangesAndSeeks)
{
    ASSERT_TRUE(host.movie->Open(VideoFixture("clip.avi").c_str(), host.window, RKRect(0, 0, kW, kH), false));
    ASSERT_TRUE(host.movie->Play(500, 800));
    EXPECT_NEAR(host.movie->GetPosition(), 500, 20);
    host.Run(400);
    EXPECT_TRUE(host.movie->IsFinished()) << "the range ends at 800";
    EXPECT_NEAR(host.movie->GetPosition(), 800, 20);
    float stop = 0;
    host.movie->GetStopSeconds(&stop);
    EXPECT_NEAR(stop, 0.8, 0.01);

    // A seek past the end while playing finishes at once and tells the host.
    ASSERT_TRUE(host.movie->Play(0, -1));
    host.notes.clear();
    host.movie->Seek(0, 5000);
    EXPECT_TRUE(host.movie->IsFinished());
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0].w, 5);
    EXPECT_EQ(host.notes[0].l, 5);
    host.movie->Stop();
    host.movie->Seek(0, 600);
    EXPECT_NEAR(host.movie->GetPosition(), 600, 1);
    host.movie->Seek(1, 200);
    EXPECT_NEAR(host.movie->GetPosition(), 800, 1);
    host.movie->Seek(2, -500);
    EXPECT_NEAR(host.movie->GetPosition(), 1500, 100);

    EXPECT_FALSE(host.movie->HandleMessage(RKAMovie::kGraphMessage, 0, 6)) << "another lParam";
    EXPECT_TRUE(host.movie->HandleMessage(RKAMovie::kGraphMessage, 0, 5));
    EXPECT_FALSE(host.movie->HandleMessage(RK_WM_PAINT, 0, 0));
    EXPECT_EQ(host.movie->GetSeekCaps(), 7);
}

TEST_F(AMovieTest, SoundLevels)
{
    ASSERT_TRUE(host.movie->Open(VideoFixture("clip.avi").c_str(), host.window, RKRect(0, 0, kW, kH), false));
    RKSysMediaGraph* graph = host.movie->GetGraph();
    struct {
        bool right;
        uint8_t level;
        int32_t volume, balance; // what the graph holds afterwards
    } steps[] = {
        {true, 0, -5000, -10000}, // the right side off: half the sum, all to the left
        {true, 1, -5000, 3333},   // a sum of 1.5: volume 5000 is out of range and refused, the balance taken
        {false, 0, -3333, 10000}, // the left side off: all to the right
    };
    for (auto s : steps) {
        if (s.right)
            host.movie->SetAudioRight(s.level);
        else
            host.movie->SetAudioLeft(s.level);
        int32_t volume = 1, balance = 1;
        graph->GetVolume(&volume);
        graph->GetBalance(&balance);
        EXPECT_EQ(volume, s.volume) << int(s.level);
        EXPECT_EQ(balance, s.balance) << int(s.level);
    }
}

TEST_F(AMovieTest, MoviesInsideAPublicationAndFilesThatDoNotRender)
{
    RKTestTempDir dir;
    const std::string path = dir / "pub.plx";
    ASSERT_TRUE(VideoTestContainer::Write(path, {VideoFixtureBytes("clip.mpg"), {'n', 'o', 'p', 'e'}}));
    auto file = VideoTestContainer::Open(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(host.movie->OpenStream(file.Get(), 1, host.window, RKRect(0, 0, kW, kH)));
    EXPECT_EQ(RKSysGetParent(host.movie->GetGraph()->GetVideoWindow()), host.window);
    ASSERT_TRUE(host.movie->Play(-1, -1));
    host.Run(2200);
    EXPECT_TRUE(host.movie->IsFinished());
    host.movie->Close();
    EXPECT_FALSE(host.movie->OpenStream(file.Get(), 2, host.window, RKRect(0, 0, kW, kH)));
    EXPECT_EQ(host.movie->GetMediaType()->subtype, RKMediaSubtypeWave) << "every subtype was tried";
    EXPECT_FALSE(host.movie->OpenStream(file.Get(), 7, host.window, RKRect(0, 0, kW, kH))) << "no such folder";
    EXPECT_FALSE(host.movie->Open("/no/such.avi", host.window, RKRect(), false));
}

TEST_F(AMovieTest, NamesOpenLocalFilesOnlyNeverAnAddressOrAnotherProtocol)
{
    // The clip served on loopback: neither the movie nor the stream fetches
    // it, nor reaches it through FFmpeg's nesting protocols.
    RKTestHttpServer server;
    RKTestHttpServer::Response clip;
    const auto bytes = VideoFixtureBytes("clip.avi");
    clip.body.assign(bytes.begin(), bytes.end());
    server.Serve("/clip.avi", clip);
    const std::string local = VideoFixture("clip.avi");
    const std::string names[] = {server.Url("/clip.avi"), "tcp://127.0.0.1:" + std::to_string(server.Port()),
                                 "concat:" + local + "|" + local, "subfile,,start,0,end,0,,:" + local,
                                 "file:" + local + "?x"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(host.movie->Open(name.c_str(), host.window, RKRect(0, 0, kW, kH), false));
        RKDSVideoStream stream;
        EXPECT_FALSE(static_cast<IRKVideoStream&>(stream).Open(name.c_str(), nullptr, RKRect(0, 0, kW, kH), -1, 0));
    }
    EXPECT_EQ(server.RequestCount("/clip.avi"), 0);
    // A local file by its plain name still opens.
    EXPECT_TRUE(host.movie->Open(local.c_str(), host.window, RKRect(0, 0, kW, kH), false));
}

} // namespace

namespace {

// The movie's window in a real SDL2 window on the smoke-test Xvfb shows
// ffmpeg's first frame where the host placed it.
TEST(AMovieXvfb, RealWindowShowsTheFirstFrame)
{
    const char* fb = std::getenv("RK_XVFB_FBDIR");
    if (!fb)
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    VideoWindow display;
    MovieHost host;
    const auto frames = VideoFixtureBytes("clip_avi.bgr0");
    ASSERT_TRUE(host.movie->Open(VideoFixture("clip.avi").c_str(), host.window, RKRect(40, 30, 200, 150), false));
    ASSERT_TRUE(host.movie->Show(true));
    const int32_t points[][2] = {{5, 5}, {80, 60}, {150, 110}, {30, 90}};
    auto expected = [&](int32_t x, int32_t y) {
        const uint8_t* e = &frames[(size_t(y) * kW + size_t(x)) * 4];
        return (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
    };
    auto near = [](uint32_t a, uint32_t b) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int32_t((a >> s) & 0xFF) - int32_t((b >> s) & 0xFF)) > 2)
                return false;
        return true;
    };
    bool shown = false;
    uint32_t seen = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(RKTestXvfbBoundMs());
    while (!shown && std::chrono::steady_clock::now() < end) {
        host.Pump();
        RKSysInvalidateRect(host.movie->GetGraph()->GetVideoWindow(), nullptr, false);
        host.Pump();
        shown = true;
        for (const auto& p : points)
            if (!RKTestXvfbPixel(fb, 40 + p[0], 30 + p[1], seen) || !near(seen, expected(p[0], p[1])))
                shown = false;
        if (!shown)
            usleep(20000);
    }
    EXPECT_TRUE(shown) << std::hex << seen;
}

} // namespace
