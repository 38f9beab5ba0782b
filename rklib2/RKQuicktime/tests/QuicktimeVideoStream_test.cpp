// The QuickTime video stream on ffmpeg-made movies: frames drawn by the
// movie layer into its surface and copied into the page against ffmpeg's
// decode, the frame counts, times and seeks in the track's scale, the box
// moved to the origin, the shared hidden window, and the sound levels.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysMovies.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKQuicktime/RKQuicktimeVideoStream.h"
#include "rklib2/RKQuicktime/tests/MovieFixtures.h"

namespace {

class QuicktimeStreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.ok); }
    // The session holds a listening stream: each is closed at the end.
    void TearDown() override
    {
        for (auto& s : made)
            s->Close();
    }
    RKInterfacePtr<RKQuicktimeVideoStream> Make(int32_t mode = 3)
    {
        RKInterfacePtr<RKQuicktimeVideoStream> s;
        s.Attach(new RKQuicktimeVideoStream);
        s->SetPreferredMode(mode);
        made.push_back(s);
        return s;
    }
    bool Open(RKQuicktimeVideoStream* s, const std::string& name)
    {
        return s->Open(MovieFixture(name).c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0);
    }
    // The page's top-left pixels against one of ffmpeg's frames.
    int32_t Shown(RKQuicktimeVideoStream* s, const std::vector<uint8_t>& frames, int32_t index, int32_t w = 160,
                  int32_t h = 120)
    {
        auto page = window.Page(w, h);
        s->DrawToTarget(page.Get(), RKRect(0, 0, w, h), nullptr, 0);
        return CompareFrame(page.Get(), frames, index, w, h).largest;
    }
    VideoWindow window;
    std::vector<RKInterfacePtr<RKQuicktimeVideoStream>> made;
};

} // namespace

TEST(QuicktimeStreamBox, TheNaturalBoxMovesToTheOrigin)
{
    const struct {
        RKRect box, expected;
    } cases[] = {{RKRect(10, 20, 330, 260), RKRect(0, 0, 320, 240)},
                 {RKRect(0, 0, 160, 120), RKRect(0, 0, 160, 120)},
                 {RKRect(0, 5, 100, 55), RKRect(0, 0, 100, 50)},
                 {RKRect(-8, 0, 24, 24), RKRect(0, 0, 32, 24)}};
    for (const auto& c : cases)
        EXPECT_EQ(RKQuicktimeVideoStream::BoxAtOrigin(c.box), c.expected);
}

TEST_F(QuicktimeStreamTest, MoviesPlayTheirFramesAsFfmpegDecodesThem)
{
    for (const char* name : {"movie.mov", "movie.mp4"}) {
        SCOPED_TRACE(name);
        const std::string base = MovieBase(name);
        const auto frames = MovieFixtureBytes(base + ".bgr0");
        const MovieProbe probe = MovieFixtureProbe(base);
        auto s = Make();
        EXPECT_EQ(s->GetFormat(), nullptr);
        ASSERT_TRUE(Open(s.Get(), name));
        EXPECT_EQ(s->GetMode(), 3);
        EXPECT_TRUE(s->IsMovieOpen());
        EXPECT_EQ(s->GetMovieBox(), RKRect(0, 0, 160, 120));
        const RKSysBitmapInfoHeader* h = s->GetFormat();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->biSize, 40u);
        EXPECT_EQ(h->biWidth, 160);
        EXPECT_EQ(h->biHeight, 120);
        EXPECT_EQ(h->biBitCount, 24);
        int32_t count = 0, unit = 0;
        s->GetFrameInfo(count, unit);
        EXPECT_EQ(count, probe.duration);
        EXPECT_EQ(unit, 1000000 / 600);
        int32_t position = -1, length = 0;
        s->GetTimes(position, length);
        EXPECT_EQ(length, probe.duration * 1000 / 600);
        EXPECT_EQ(position, 0);
        RKRect dirty;
        uint32_t next = 0;
        // The first update shows the first frame before any run.
        ASSERT_TRUE(s->Update(500, dirty, next));
        EXPECT_EQ(next, 516u);
        EXPECT_EQ(dirty, RKRect(0, 0, 160, 120));
        EXPECT_LE(Shown(s.Get(), frames, 0), 1);
        ASSERT_TRUE(s->Update(510, dirty, next));
        EXPECT_EQ(dirty, RKRect(0, 0, -1, -1)) << "nothing new";
        const uint64_t start = RKSysGetTickCount64();
        s->Play(0);
        int32_t shown = 0;
        for (int32_t k = 1; k < probe.frames + 5; ++k) {
            RKSysAdvanceVirtualClockTo(start + uint64_t(k) * 40 + 1);
            if (!s->Update(uint32_t(k), dirty, next))
                break;
            ASSERT_LT(k, probe.frames);
            EXPECT_EQ(dirty, RKRect(0, 0, 160, 120)) << "frame " << k;
            ++shown;
            ASSERT_LE(Shown(s.Get(), frames, k), 1) << "frame " << k;
        }
        EXPECT_EQ(shown, probe.frames - 1);
        s->GetTimes(position, length);
        EXPECT_EQ(position, length);
        // Sought back while stopped, the frame of the time shows.
        s->Stop();
        EXPECT_EQ(s->Seek(1000), 0);
        ASSERT_TRUE(s->Update(0, dirty, next));
        EXPECT_EQ(dirty, RKRect(0, 0, 160, 120));
        EXPECT_LE(Shown(s.Get(), frames, 25), 1);
        s->GetTimes(position, length);
        EXPECT_EQ(position, 1000);
        s->Close();
        EXPECT_EQ(s->GetFormat(), nullptr);
        EXPECT_FALSE(s->Update(0, dirty, next));
    }
}

TEST_F(QuicktimeStreamTest, ScaleDurationAndSeekFollowTheTrack)
{
    auto s = Make();
    ASSERT_TRUE(Open(s.Get(), "long.mov"));
    int32_t count = 0, unit = 0;
    s->GetFrameInfo(count, unit);
    EXPECT_EQ(count, 6000);
    EXPECT_EQ(unit, 1666);
    const struct {
        int32_t ms, value;
    } seeks[] = {{2500, 1500}, {0, 0}, {9999, 5999}, {20000, 6000}};
    for (auto c : seeks) {
        s->Seek(c.ms);
        EXPECT_EQ(s->GetMovie()->GetTime(), c.value) << c.ms;
    }
    // The offset movie: its box and format at the origin.
    ASSERT_TRUE(Open(s.Get(), "offset.mov"));
    EXPECT_EQ(s->GetMovieBox(), RKRect(0, 0, 320, 240));
    ASSERT_NE(s->GetFormat(), nullptr);
    EXPECT_EQ(s->GetFormat()->biWidth, 320);
    EXPECT_EQ(s->GetFormat()->biHeight, 240);
    RKRect dirty;
    uint32_t next = 0;
    s->Update(0, dirty, next);
    EXPECT_EQ(dirty, RKRect(0, 0, 320, 240));
    EXPECT_LE(Shown(s.Get(), MovieFixtureBytes("offset_mov.bgr0"), 0, 320, 240), 1);
    // An empty name closes the movie before failing.
    EXPECT_FALSE(s->Open("", window.gfx.Get(), RKRect(0, 0, 1, 1), -1, 0));
    EXPECT_FALSE(s->IsMovieOpen());
    EXPECT_EQ(s->GetMovie(), nullptr);
    EXPECT_FALSE(Open(s.Get(), "movie_mov.pcm")) << "sound alone";
}

TEST_F(QuicktimeStreamTest, StreamsShareTheHiddenWindowUntilTheLastCloses)
{
    EXPECT_FALSE(RKQuicktimeVideoStream::HasHiddenWindow());
    auto a = Make(), b = Make(2);
    ASSERT_TRUE(Open(a.Get(), "movie.mov"));
    ASSERT_TRUE(Open(b.Get(), "long.mov"));
    EXPECT_EQ(b->GetMode(), 2);
    EXPECT_EQ(RKQuicktimeVideoStream::GetHiddenUsers(), 2);
    EXPECT_NE(a->GetGWorldSurface(), b->GetGWorldSurface());
    a->Close();
    EXPECT_TRUE(RKQuicktimeVideoStream::HasHiddenWindow());
    EXPECT_EQ(RKQuicktimeVideoStream::GetHiddenUsers(), 1);
    b->Close();
    EXPECT_FALSE(RKQuicktimeVideoStream::HasHiddenWindow());
    EXPECT_EQ(RKQuicktimeVideoStream::GetHiddenUsers(), 0);
    // A reopened stream attaches again.
    ASSERT_TRUE(Open(a.Get(), "movie.mov"));
    EXPECT_EQ(RKQuicktimeVideoStream::GetHiddenUsers(), 1);
    EXPECT_EQ(a->GetMode(), 3);
}

TEST_F(QuicktimeStreamTest, LeftAndRightLevelsSetTheSoundTrack)
{
    auto s = Make();
    ASSERT_TRUE(Open(s.Get(), "movie.mov"));
    RKSysMovieTrack* sound = RKQuicktimePlayer::FindSoundTrack(s->GetMovie());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetVolume(), 256);
    // Worked through by hand from a full, centred track.
    const struct {
        bool left;
        bool on;
        int16_t volume, balance;
    } steps[] = {{true, false, 128, -127}, {false, false, 0, 0}, {false, true, 382, -42}, {true, true, 509, 0}};
    for (const auto& c : steps) {
        if (c.left)
            s->SetAudioLeft(c.on);
        else
            s->SetAudioRight(c.on);
        EXPECT_EQ(sound->GetVolume(), c.volume) << c.left << c.on;
        EXPECT_EQ(sound->GetSoundBalance(), c.balance) << c.left << c.on;
    }
    // A movie without sound is left alone.
    ASSERT_TRUE(Open(s.Get(), "long.mov"));
    s->SetAudioLeft(false);
    EXPECT_EQ(RKQuicktimePlayer::FindSoundTrack(s->GetMovie()), nullptr);
}

TEST_F(QuicktimeStreamTest, TheSoundTrackPlaysThroughTheMixerAsFfmpegDecodesIt)
{
    for (const char* name : {"movie.mov", "movie.mp4"}) {
        SCOPED_TRACE(name);
        const std::string base = MovieBase(name);
        const auto pcmBytes = MovieFixtureBytes(base + ".pcm");
        std::vector<int16_t> expected(pcmBytes.size() / 2);
        std::memcpy(expected.data(), pcmBytes.data(), expected.size() * 2);
        auto s = Make();
        ASSERT_TRUE(Open(s.Get(), name));
        // The movie ends with its track: the encoder's padding after it is
        // not played.
        int32_t position = 0, length = 0;
        s->GetTimes(position, length);
        expected.resize(std::min(expected.size(), size_t(length) * 441 / 10 * 2));
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        mixer.CatchUp();
        const uint64_t first = mixer.GetFrame();
        const uint64_t start = RKSysGetTickCount64();
        s->Play(0);
        RKRect dirty;
        uint32_t next = 0;
        for (uint32_t t = 10; t <= 2300; t += 10) {
            RKSysAdvanceVirtualClockTo(start + t);
            s->Update(t, dirty, next);
        }
        mixer.CatchUp();
        s->Close();
        const auto capture = mixer.GetCapture();
        ASSERT_GT(capture.size(), first * 2 + expected.size());
        // Aligned at the first sound, the mix is ffmpeg's decode.
        const SoundDifference d = CompareSound(capture, first, expected);
        EXPECT_LE(d.start, 44100u * 2 / 20) << "the sound starts with the picture";
        EXPECT_LE(d.largest, 1);
        EXPECT_GT(d.compared, expected.size() * 9 / 10);
    }
}

TEST_F(QuicktimeStreamTest, DisplayModesFallBackAndTheOverlayGetsNoDirtyArea)
{
    // Without an owner the session's overlay cannot be used: the offscreen
    // fallback takes over.
    auto s = Make(1);
    ASSERT_TRUE(Open(s.Get(), "movie.mov"));
    EXPECT_EQ(s->GetMode(), 2);
    EXPECT_EQ(s->GetVideoSurface(), s->GetGWorldSurface());
    auto o = Make(0);
    ASSERT_TRUE(Open(o.Get(), "movie.mov"));
    ASSERT_EQ(o->GetMode(), 0);
    EXPECT_TRUE(o->CopiesToOverlay());
    EXPECT_NE(o->GetOverlaySurface(), nullptr);
    EXPECT_EQ(o->GetVideoSurface(), o->GetGWorldSurface());
    RKRect dirty0;
    uint32_t next0 = 0;
    auto page = window.Page(160, 120);
    o->Update(0, dirty0, next0);
    o->DrawToTarget(page.Get(), RKRect(0, 0, 160, 120), nullptr, 0); // places the overlay
    const uint64_t start = RKSysGetTickCount64();
    o->Play(0);
    for (int32_t k = 1; k < 10; ++k) {
        RKSysAdvanceVirtualClockTo(start + uint64_t(k) * 40 + 1);
        RKRect dirty;
        uint32_t next = 0;
        ASSERT_TRUE(o->Update(uint32_t(k), dirty, next));
        EXPECT_EQ(dirty, RKRect(0, 0, -1, -1)) << "frame " << k;
        EXPECT_EQ(o->GetMovie()->GetFramesDrawn(), k + 1) << "a new frame for the overlay";
        o->DrawToTarget(page.Get(), RKRect(0, 0, 160, 120), nullptr, 0);
    }
    // A forced window move makes one update of its own.
    const int32_t drawn = s->GetMovie()->GetFramesDrawn();
    s->OnWindowPositionChanged(RKPoint(0, 0), true);
    EXPECT_EQ(s->GetMovie()->GetFramesDrawn(), drawn + 1) << "redrawn in the new place";
    EXPECT_TRUE(s->IsFrameReady());
}

TEST_F(QuicktimeStreamTest, AKeyColourGivesTheSurfaceAlphaAndNoSessionMakesItsOwn)
{
    auto s = Make();
    ASSERT_TRUE(s->Open(MovieFixture("movie.mov").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), 0x00FF00, 8));
    EXPECT_TRUE(s->IsTransparent());
    EXPECT_EQ(s->GetKeyColor(), 0x00FF00);
    ASSERT_NE(s->GetGWorldSurface(), nullptr);
    EXPECT_EQ(s->GetGWorldSurface()->GetAlphaMode(), 1);
    ASSERT_TRUE(Open(s.Get(), "movie.mov"));
    EXPECT_FALSE(s->IsTransparent());
    EXPECT_EQ(s->GetGWorldSurface()->GetAlphaMode(), 0);
    // Without a session the stream makes one of its own, with no window.
    auto own = Make();
    ASSERT_TRUE(own->Open(MovieFixture("movie.mov").c_str(), nullptr, RKRect(0, 0, 160, 120), -1, 0));
    RKRect dirty;
    uint32_t next = 0;
    ASSERT_TRUE(own->Update(0, dirty, next));
    EXPECT_LE(Shown(own.Get(), MovieFixtureBytes("movie_mov.bgr0"), 0), 1);
}

// A running movie's frame goes straight into a page whose rows the converter
// writes as it writes the stream's surface, row by row from the converter's
// own picture into a wider page, and by a copy from the surface where the
// update region leaves part of it out: all hold the same bytes, and a wider
// page's other pixels stay as they were.
TEST_F(QuicktimeStreamTest, FramesDrawnStraightEqualTheCopiedOnes)
{
    auto s = Make();
    ASSERT_TRUE(Open(s.Get(), "movie.mov"));
    const auto frames = MovieFixtureBytes(MovieBase("movie.mov") + ".bgr0");
    RKRect dirty;
    uint32_t next = 0;
    ASSERT_TRUE(s->Update(0, dirty, next));
    const uint64_t start = RKSysGetTickCount64();
    s->Play(0);
    constexpr int32_t kW = 160, kH = 120, kWide = kW + 24;
    for (int32_t k = 1; k < 12; ++k) {
        SCOPED_TRACE(k);
        RKSysAdvanceVirtualClockTo(start + uint64_t(k) * 40 + 1);
        ASSERT_TRUE(s->Update(uint32_t(k), dirty, next));
        auto straight = window.Page(kW, kH);
        s->DrawToTarget(straight.Get(), RKRect(0, 0, kW, kH), nullptr, 0);
        auto copied = window.Page(kWide, kH, 0x00ABCDEF);
        s->DrawToTarget(copied.Get(), RKRect(0, 0, kW, kH), nullptr, 0);
        auto paper = window.Page(1, 1, 0x00ABCDEF);
        const uint8_t* a = static_cast<const uint8_t*>(straight->GetBits());
        const uint8_t* b = static_cast<const uint8_t*>(copied->GetBits());
        for (int32_t y = 0; y < kH; ++y) {
            ASSERT_EQ(std::memcmp(a + size_t(y) * kW * 4, b + size_t(y) * kWide * 4, size_t(kW) * 4), 0) << "row " << y;
            for (int32_t x = kW; x < kWide; ++x)
                ASSERT_EQ(std::memcmp(b + (size_t(y) * kWide + size_t(x)) * 4, paper->GetBits(), 4), 0) << x << "," << y;
        }
        EXPECT_LE(CompareFrame(straight.Get(), frames, k, kW, kH).largest, 1);
        // An update region short of the frame takes the copy from the
        // surface: the same bytes wherever it draws.
        RKGfxRegion part(RKRect(0, 0, kW, kH));
        part.Subtract(RKGfxRegion(RKRect(kW - 1, kH - 1, kW, kH)));
        auto clipped = window.Page(kWide + 8, kH, 0x00ABCDEF);
        s->Draw(clipped.Get(), RKRect(0, 0, kW, kH), nullptr, RKGfxDrawRequest(part, 255));
        const uint8_t* c = static_cast<const uint8_t*>(clipped->GetBits());
        for (int32_t y = 0; y < kH; ++y) {
            const size_t n = size_t(y == kH - 1 ? kW - 1 : kW) * 4;
            ASSERT_EQ(std::memcmp(a + size_t(y) * kW * 4, c + size_t(y) * (kWide + 8) * 4, n), 0) << "row " << y;
        }
        ASSERT_EQ(std::memcmp(c + (size_t(kH - 1) * (kWide + 8) + kW - 1) * 4, paper->GetBits(), 4), 0);
    }
}
