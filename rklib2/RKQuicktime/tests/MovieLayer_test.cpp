// The movie layer over ffmpeg-made movies: its start and stop, what a movie
// says of its first video track against ffprobe, frames drawn into a bitmap
// port on the virtual clock against ffmpeg's decode, time values, active
// segments and the end, tracks and their sound settings, and the controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysMovies.h"
#include "rklib2/RKQuicktime/tests/MovieFixtures.h"

namespace {

class MovieLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RKSysMovies::Initialise(2), RKSysMovies::kNoError);
        ASSERT_EQ(RKSysMovies::Enter(), RKSysMovies::kNoError);
    }
    void TearDown() override
    {
        RKSysMovies::Exit();
        RKSysMovies::Terminate();
    }
    std::unique_ptr<RKSysMovie> Open(const std::string& name)
    {
        std::unique_ptr<RKSysMovie> movie;
        EXPECT_EQ(RKSysMovie::OpenFile(MovieFixture(name).c_str(), movie), RKSysMovies::kNoError) << name;
        return movie;
    }
};

// A top-down 32-bit section as the DIB surfaces make them.
struct Section {
    explicit Section(int32_t w, int32_t h) : width(w)
    {
        RKSysBitmapInfo info{};
        info.bmiHeader.biSize = 40;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        bitmap = RKSysBitmap::CreateDIBSection(&info, RKSYS_DIB_RGB_COLORS, &bits);
    }
    ~Section() { RKSysGdiObject::DeleteObject(bitmap); }
    const uint32_t* Pixels() const { return static_cast<const uint32_t*>(bits); }
    int32_t width;
    void* bits = nullptr;
    RKSysBitmap* bitmap = nullptr;
};

int32_t Counted(RKSysMovie*, void* data)
{
    ++*static_cast<int32_t*>(data);
    return 0;
}

} // namespace

TEST(MovieLayerStart, MoviesOpenOnlyWhileTheLayerIsEntered)
{
    std::unique_ptr<RKSysMovie> movie;
    EXPECT_EQ(RKSysMovie::OpenFile(MovieFixture("movie.mov").c_str(), movie), RKSysMovies::kNotEntered);
    EXPECT_EQ(RKSysMovies::Enter(), RKSysMovies::kNotEntered) << "before the media layer";
    RKSysMovies::SetInitialiseFails(true);
    EXPECT_EQ(RKSysMovies::Initialise(2), RKSysMovies::kCannotInitialise);
    RKSysMovies::SetInitialiseFails(false);
    ASSERT_EQ(RKSysMovies::Initialise(2), RKSysMovies::kNoError);
    ASSERT_EQ(RKSysMovies::Enter(), RKSysMovies::kNoError);
    EXPECT_EQ(RKSysMovie::OpenFile(MovieFixture("movie.mov").c_str(), movie), RKSysMovies::kNoError);
    EXPECT_TRUE(movie);
    RKSysMovies::Exit();
    RKSysMovies::Terminate();
    EXPECT_FALSE(RKSysMovies::IsEntered());
}

TEST_F(MovieLayerTest, TheFirstVideoTrackGivesScaleDurationBoxAndTracks)
{
    struct {
        const char* movie;
        RKSysRect box;
        int32_t tracks;
    } cases[] = {{"movie.mov", {0, 0, 160, 120}, 2},
                 {"movie.mp4", {0, 0, 160, 120}, 2},
                 {"long.mov", {0, 0, 32, 24}, 1},
                 {"offset.mov", {10, 20, 330, 260}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        const std::string base = MovieBase(c.movie);
        const MovieProbe probe = MovieFixtureProbe(base);
        ASSERT_EQ(probe.baseNum, 1);
        auto movie = Open(c.movie);
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->GetTimeScale(), probe.baseDen);
        EXPECT_EQ(movie->GetTimeScale(), 600);
        EXPECT_EQ(movie->GetDuration(), probe.duration);
        const RKSysRect b = movie->GetNaturalBox();
        EXPECT_EQ(b.left, c.box.left);
        EXPECT_EQ(b.top, c.box.top);
        EXPECT_EQ(b.right, c.box.right);
        EXPECT_EQ(b.bottom, c.box.bottom);
        ASSERT_EQ(movie->GetTrackCount(), c.tracks);
        EXPECT_EQ(movie->GetTrack(1)->GetHandlerType(), RKSysMovies::kVideoType);
        if (c.tracks == 2)
            EXPECT_EQ(movie->GetTrack(2)->GetHandlerType(), RKSysMovies::kSoundType);
        EXPECT_EQ(movie->GetTrack(c.tracks + 1), nullptr);
        EXPECT_EQ(movie->GetTrack(0), nullptr);
        EXPECT_NE(movie->GetError(), RKSysMovies::kNoError);
    }
    // The long movie: 50 frames of 120 units.
    EXPECT_EQ(Open("long.mov")->GetDuration(), 6000);
}

TEST_F(MovieLayerTest, BadFilesDoNotOpen)
{
    std::unique_ptr<RKSysMovie> movie;
    EXPECT_EQ(RKSysMovie::OpenFile("", movie), RKSysMovies::kParamError);
    EXPECT_EQ(RKSysMovie::OpenFile(MovieFixture("none.mov").c_str(), movie), RKSysMovies::kInvalidMovie);
    // Sound alone and a truncated movie.
    const auto bytes = MovieFixtureBytes("movie.mov");
    ASSERT_GT(bytes.size(), 4096u);
    const std::string cut = MovieFixture("cut.mov"), pcm = MovieFixture("movie_mov.pcm");
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 4096);
    EXPECT_EQ(RKSysMovie::OpenFile(cut.c_str(), movie), RKSysMovies::kInvalidMovie);
    EXPECT_EQ(RKSysMovie::OpenFile(pcm.c_str(), movie), RKSysMovies::kInvalidMovie);
    EXPECT_FALSE(movie);
    std::remove(cut.c_str());
}

TEST_F(MovieLayerTest, TasksDrawTheFrameOfTheTimeIntoABitmapPort)
{
    for (const char* name : {"movie.mov", "movie.mp4"}) {
        SCOPED_TRACE(name);
        const std::string base = MovieBase(name);
        const auto frames = MovieFixtureBytes(base + ".bgr0");
        const MovieProbe probe = MovieFixtureProbe(base);
        ASSERT_EQ(frames.size(), size_t(probe.frames) * 160 * 120 * 4);
        auto movie = Open(name);
        ASSERT_TRUE(movie);
        Section section(200, 150);
        std::unique_ptr<RKSysMoviePort> port;
        ASSERT_EQ(RKSysMoviePort::FromBitmap(section.bitmap, nullptr, port), RKSysMovies::kNoError);
        movie->SetPort(port.get());
        int32_t drawn = 0;
        movie->SetDrawingComplete(Counted, &drawn);
        movie->Task(100);
        EXPECT_EQ(drawn, 1) << "the first frame, before any run";
        EXPECT_LE(LargestDifference(section.Pixels(), 200, frames, 0, 160, 120), 1);
        EXPECT_EQ(movie->GetRate(), 0.0);
        movie->Start();
        EXPECT_EQ(movie->GetRate(), 1.0);
        const uint64_t start = RKSysGetTickCount64();
        for (int32_t k = 1; k < probe.frames; ++k) {
            RKSysAdvanceVirtualClockTo(start + uint64_t(k) * 40 + 1);
            movie->Task(100);
            EXPECT_EQ(drawn, k + 1);
            EXPECT_EQ(movie->GetTime(), (k * 40 + 1) * 600 / 1000);
            ASSERT_LE(LargestDifference(section.Pixels(), 200, frames, k, 160, 120), 1) << "frame " << k;
            EXPECT_FALSE(movie->IsDone());
        }
        // Nothing new until the end; there the run stops.
        RKSysAdvanceVirtualClockTo(start + 2000);
        movie->Task(100);
        EXPECT_EQ(drawn, probe.frames);
        EXPECT_TRUE(movie->IsDone());
        EXPECT_EQ(movie->GetRate(), 0.0);
        EXPECT_EQ(movie->GetTime(), 1200);
        RKSysAdvanceVirtualClockTo(start + 2500);
        EXPECT_EQ(movie->GetTime(), 1200) << "the time stays at the end";
        // An update draws the frame again, into the new box.
        movie->SetBox(RKSysRect{40, 30, 120, 90});
        movie->Update();
        movie->Task(100);
        EXPECT_EQ(drawn, probe.frames + 1);
    }
}

TEST_F(MovieLayerTest, AFrameDecodedInPlaceLeavesTheRowsBelowItsBoxAsTheyWere)
{
    // A box of whole rows with rows of the bitmap below it is decoded in
    // place: the converter runs past each row's end at this width, and
    // puts back what lay after the box. With less room below, through the
    // converter's own picture.
    const auto frames = MovieFixtureBytes("narrow_mov.bgr0");
    const MovieProbe probe = MovieFixtureProbe("narrow_mov");
    constexpr int32_t kW = 90, kH = 50;
    ASSERT_EQ(frames.size(), size_t(probe.frames) * kW * kH * 4);
    for (int32_t rows : {54, 52, 51, 50}) {
        SCOPED_TRACE(rows);
        auto movie = Open("narrow.mov");
        ASSERT_TRUE(movie);
        Section section(kW, rows);
        ASSERT_TRUE(section.bits);
        uint32_t* pixels = static_cast<uint32_t*>(section.bits);
        const size_t first = size_t(kW) * kH, last = size_t(kW) * size_t(rows);
        for (size_t i = first; i < last; ++i)
            pixels[i] = 0x00123456u + uint32_t(i);
        std::unique_ptr<RKSysMoviePort> port;
        ASSERT_EQ(RKSysMoviePort::FromBitmap(section.bitmap, nullptr, port), RKSysMovies::kNoError);
        int32_t pitch = 0;
        size_t slack = 99;
        ASSERT_NE(port->GetDirectPixels(kW, kH, RKSysRect{0, 0, kW, kH}, pitch, &slack), nullptr);
        EXPECT_EQ(slack, size_t(rows - kH) * kW * 4);
        movie->SetPort(port.get());
        movie->Start();
        const uint64_t start = RKSysGetTickCount64();
        for (int32_t k = 0; k < probe.frames; ++k) {
            RKSysAdvanceVirtualClockTo(start + uint64_t(k) * 40 + 1);
            movie->Task(100);
            ASSERT_LE(LargestDifference(section.Pixels(), kW, frames, k, kW, kH), 1) << "frame " << k;
            for (size_t i = first; i < last; ++i)
                ASSERT_EQ(pixels[i], 0x00123456u + uint32_t(i)) << "pixel " << i << " after frame " << k;
        }
    }
    // A box that is not whole rows has no room below it.
    Section wide(200, 150);
    std::unique_ptr<RKSysMoviePort> port;
    ASSERT_EQ(RKSysMoviePort::FromBitmap(wide.bitmap, nullptr, port), RKSysMovies::kNoError);
    int32_t pitch = 0;
    size_t slack = 99;
    ASSERT_NE(port->GetDirectPixels(kW, kH, RKSysRect{0, 0, kW, kH}, pitch, &slack), nullptr);
    EXPECT_EQ(slack, 0u);
}

TEST_F(MovieLayerTest, TimeValuesAndActiveSegmentsBoundTheRun)
{
    const auto frames = MovieFixtureBytes("long_mov.bgr0");
    auto movie = Open("long.mov");
    ASSERT_TRUE(movie);
    Section section(32, 24);
    std::unique_ptr<RKSysMoviePort> port;
    ASSERT_EQ(RKSysMoviePort::FromBitmap(section.bitmap, nullptr, port), RKSysMovies::kNoError);
    movie->SetPort(port.get());
    // Time value 1500 is 2.5 s: frame 12 of the 200 ms ones, stopped.
    movie->SetTimeValue(1500);
    EXPECT_EQ(movie->GetTime(), 1500);
    movie->Task(100);
    EXPECT_LE(LargestDifference(section.Pixels(), 32, frames, 12, 32, 24), 1);
    // The segment from 1200 for 1800 units: 2 s to 5 s.
    movie->SetActiveSegment(1200, 1800);
    int32_t start = 0, duration = 0;
    movie->GetActiveSegment(start, duration);
    EXPECT_EQ(start, 1200);
    EXPECT_EQ(duration, 1800);
    movie->Start();
    const uint64_t t0 = RKSysGetTickCount64();
    RKSysAdvanceVirtualClockTo(t0 + 2499);
    movie->Task(100);
    EXPECT_FALSE(movie->IsDone());
    EXPECT_LE(LargestDifference(section.Pixels(), 32, frames, 24, 32, 24), 1);
    RKSysAdvanceVirtualClockTo(t0 + 2600);
    movie->Task(100);
    EXPECT_TRUE(movie->IsDone());
    EXPECT_EQ(movie->GetTime(), 3000);
    EXPECT_EQ(movie->GetRate(), 0.0);
    // A time outside a new segment moves to its start; a negative one makes
    // the whole movie active again.
    movie->SetActiveSegment(0, 600);
    EXPECT_EQ(movie->GetTime(), 0);
    movie->SetActiveSegment(-1, -1);
    movie->GetActiveSegment(start, duration);
    EXPECT_EQ(duration, 6000);
    movie->SetTimeValue(99999);
    EXPECT_EQ(movie->GetTime(), 6000) << "clamped to the duration";
    EXPECT_TRUE(movie->IsDone());
}

TEST_F(MovieLayerTest, TheControllerRedrawsOnUpdatesAndRunsOnNullEvents)
{
    auto movie = Open("long.mov");
    ASSERT_TRUE(movie);
    int32_t drawn = 0;
    movie->SetDrawingComplete(Counted, &drawn);
    RKSysMovieController controller(movie.get(), RKSysRect{0, 0, 32, 24}, 2);
    controller.SetVisible(false);
    const struct {
        uint32_t message;
        uint16_t what;
        bool taken;
        int32_t drawnAfter;
    } cases[] = {{0x000F, RKSysMovieEvent::kUpdate, true, 1},   {0x7FFF, RKSysMovieEvent::kNull, false, 1},
                 {0x000F, RKSysMovieEvent::kUpdate, true, 2},   {0x0201, RKSysMovieEvent::kMouseDown, false, 2},
                 {0x0100, RKSysMovieEvent::kKeyDown, false, 2}, {0x0006, RKSysMovieEvent::kActivate, false, 2}};
    for (const auto& c : cases) {
        RKSysMovieWindowMessage m;
        m.message = c.message;
        m.wParam = 0x41;
        m.time = 1234;
        m.point = RKSysPoint{5, 6};
        const RKSysMovieEvent e = RKSysMovieEventFromMessage(m);
        EXPECT_EQ(e.what, c.what) << c.message;
        EXPECT_EQ(e.when, 1234u);
        EXPECT_EQ(e.where.x, 5);
        EXPECT_EQ(controller.IsPlayerEvent(e), c.taken) << c.message;
        EXPECT_EQ(drawn, c.drawnAfter) << c.message;
    }
    EXPECT_EQ(controller.GetEventsTaken(), 6);
    EXPECT_FALSE(controller.IsVisible());
}
