// The decoded video stream over real clips made by ffmpeg: frames in stream
// order equal to ffmpeg's own decode, counts and lengths as ffprobe gives
// them, the end of play, stopped updates, seeks, the sound through the mixer
// against ffmpeg's decode, files inside a publication, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKDSVideo/RKDSVideoStream.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKVideoLib/tests/VideoTestContainer.h"
#include "testsupport/RKTestTempDir.h"

namespace {


class DSVideoStreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.ok); }
    RKInterfacePtr<RKDSVideoStream> Make(int32_t mode = 3, bool noAudio = true)
    {
        RKInterfacePtr<RKDSVideoStream> s;
        s.Attach(new RKDSVideoStream);
        s->SetPreferredMode(mode);
        s->SetNoAudio(noAudio);
        return s;
    }
    // The current frame as the page gets it.
    RKInterfacePtr<RKDIBSurface> Shown(RKDSVideoStream* s)
    {
        auto page = window.Page(kW, kH);
        s->DrawToTarget(page.Get(), RKRect(0, 0, kW, kH), nullptr, 0);
        return page;
    }
    VideoWindow window;
};

TEST_F(DSVideoStreamTest, ClosedStreamAnswers)
{
    auto s = Make();
    int32_t count = 0, unit = 0;
    s->GetFrameInfo(count, unit);
    EXPECT_EQ(count, 10000);
    EXPECT_EQ(unit, 10000);
    EXPECT_EQ(s->GetFormat(), nullptr);
    EXPECT_TRUE(s->ReservedQueryC());
    EXPECT_EQ(s->ReservedQueryA(), 1);
    EXPECT_EQ(s->GetLengthBytes(), -1);
    RKRect dirty;
    uint32_t shown = 0;
    EXPECT_FALSE(s->Update(0, dirty, shown)) << "mode 4 before an open";
    EXPECT_FALSE(s->Open("/no/such/clip.avi", window.gfx.Get(), RKRect(0, 0, kW, kH), -1, 0));
    struct {
        int64_t units;
        int32_t ms;
    } times[] = {{0, 0}, {9999, 0}, {20000000, 2000}, {int64_t(1) << 32, 429497}, {(int64_t(1) << 32) + 50000, 429502}};
    for (auto t : times)
        EXPECT_EQ(RKDSVideoStream::UnitsToMs(t.units), t.ms) << t.units;
}

TEST_F(DSVideoStreamTest, ClipsPlayInStreamOrderAsFfmpegDecodesThem)
{
    // The animations store no duration: their length is their last frame's end.
    for (const char* clip : {"clip.avi", "clip.mpg", "clip.asf", "clip.mp4", "silent.avi", "clip.flc", "clip.fli"}) {
        SCOPED_TRACE(clip);
        std::string base = clip;
        base[base.find('.')] = '_';
        const VideoProbe probe = VideoFixtureProbe(base);
        const double frameMs = base.ends_with("_fli") ? 1000.0 / 14 : 40;
        const auto frames = VideoFixtureBytes(base + ".bgr0");
        ASSERT_EQ(frames.size(), size_t(probe.frames) * kW * kH * 4);
        auto s = Make();
        ASSERT_TRUE(s->Open(VideoFixture(clip).c_str(), window.gfx.Get(), RKRect(0, 0, kW, kH), -1, 0));
        EXPECT_EQ(s->GetMode(), 3);
        const RKSysBitmapInfoHeader* h = s->GetFormat();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->biWidth, kW);
        EXPECT_EQ(h->biHeight, kH);
        EXPECT_EQ(h->biBitCount, 32);
        int32_t count = 0, unit = 0;
        s->GetFrameInfo(count, unit);
        EXPECT_NEAR(unit, frameMs * 1000, 1);
        EXPECT_NEAR(count, probe.frames, 1);
        int32_t position = -1, length = 0;
        s->GetTimes(position, length);
        EXPECT_NEAR(length, probe.seconds * 1000, 100);
        EXPECT_EQ(position, 0);

        const uint32_t start = RKSysTimeGetTime();
        s->Play(start);
        int32_t shownFrames = 0, worst = 0;
        RKRect dirty;
        uint32_t shownTime = 0;
        for (int32_t k = 0; k < probe.frames + 10; ++k) {
            RKSysAdvanceVirtualClockTo(uint64_t(start) + uint64_t(k * frameMs) + 1);
            if (!s->Update(RKSysTimeGetTime(), dirty, shownTime))
                break;
            EXPECT_EQ(shownTime, RKSysTimeGetTime());
            if (k >= probe.frames)
                continue; // the last frame stays until its time is over
            EXPECT_EQ(dirty, RKRect(0, 0, kW, kH)) << "frame " << k;
            ++shownFrames;
            const FrameDifference d = CompareFrame(Shown(s.Get()).Get(), frames, k, kW, kH);
            worst = std::max(worst, d.largest);
            EXPECT_LE(d.largest, 1) << "frame " << k << ", " << d.beyondOne << " pixels beyond 1";
        }
        EXPECT_EQ(shownFrames, probe.frames);
        EXPECT_EQ(s->GetFramesShown(), probe.frames);
        EXPECT_EQ(s->GetFramesDropped(), 0);
        s->Close();
        EXPECT_EQ(s->GetFormat(), nullptr);
    }
}

TEST_F(DSVideoStreamTest, LateUpdatesSkipFramesOnlyInMode3)
{
    const auto frames = VideoFixtureBytes("silent_avi.bgr0");
    struct {
        int32_t mode;
        int32_t frame;   // the frame shown after one update 300 ms late
        int32_t dropped; // frames passed over
    } cases[] = {{3, 7, 7}, {2, 0, 0}};
    for (auto c : cases) {
        auto s = Make(c.mode);
        ASSERT_TRUE(s->Open(VideoFixture("silent.avi").c_str(), window.gfx.Get(), RKRect(0, 0, kW, kH), -1, 0));
        ASSERT_EQ(s->GetMode(), c.mode);
        const uint32_t start = RKSysTimeGetTime();
        s->Play(start);
        RKSysAdvanceVirtualClockTo(uint64_t(start) + 300);
        RKRect dirty;
        uint32_t shown = 0;
        ASSERT_TRUE(s->Update(RKSysTimeGetTime(), dirty, shown));
        EXPECT_EQ(s->GetFramesDropped(), c.dropped) << c.mode;
        EXPECT_LE(CompareFrame(Shown(s.Get()).Get(), frames, c.frame, kW, kH).largest, 1) << c.mode;
        s->Close();
    }
}

TEST_F(DSVideoStreamTest, StoppedUpdateShowsTheFrameAtTheSeekPosition)
{
    const auto frames = VideoFixtureBytes("clip_avi.bgr0");
    auto s = Make(3, false);
    ASSERT_TRUE(s->Open(VideoFixture("clip.avi").c_str(), window.gfx.Get(), RKRect(0, 0, kW, kH), -1, 0));
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    const uint64_t before = mixer.GetFrame();
    struct {
        int32_t ms;
        int32_t frame;
    } seeks[] = {{1000, 25}, {0, 0}, {1500, 37}, {40, 1}};
    for (auto c : seeks) {
        s->Seek(c.ms);
        RKRect dirty;
        uint32_t shown = 0;
        EXPECT_FALSE(s->Update(RKSysTimeGetTime(), dirty, shown)) << "not running";
        EXPECT_EQ(dirty, RKRect(0, 0, kW, kH)) << "a seek redraws the whole frame";
        EXPECT_LE(CompareFrame(Shown(s.Get()).Get(), frames, c.frame, kW, kH).largest, 1) << c.ms;
        int32_t position = 0, length = 0;
        s->GetTimes(position, length);
        EXPECT_EQ(position, c.ms);
    }
    // No blip: the sound was never heard while stopped.
    RKSysAdvanceVirtualClock(50);
    mixer.CatchUp();
    const auto capture = mixer.GetCapture();
    for (uint64_t i = before * 2; i < capture.size(); ++i)
        ASSERT_EQ(capture[i], 0) << "sample " << i;
    EXPECT_EQ(s->GetMediaStream()->GetVolume(), 0) << "the volume is put back";
    s->Close();
}

TEST_F(DSVideoStreamTest, SoundPlaysThroughTheMixerAsFfmpegDecodesIt)
{
    for (const char* clip : {"clip.avi", "clip.mpg", "clip.asf", "clip.mp4"}) {
        SCOPED_TRACE(clip);
        std::string base = clip;
        base[base.find('.')] = '_';
        const auto pcmBytes = VideoFixtureBytes(base + ".pcm");
        std::vector<int16_t> expected(pcmBytes.size() / 2);
        std::memcpy(expected.data(), pcmBytes.data(), expected.size() * 2);
        auto s = Make(3, false);
        ASSERT_TRUE(s->Open(VideoFixture(clip).c_str(), window.gfx.Get(), RKRect(0, 0, kW, kH), -1, 0));
        ASSERT_TRUE(s->GetMediaStream()->HasAudio());
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        mixer.CatchUp();
        const uint64_t first = mixer.GetFrame();
        const uint32_t start = RKSysTimeGetTime();
        s->Play(start);
        RKRect dirty;
        uint32_t shown = 0;
        for (uint32_t t = 10; t <= 2300; t += 10) {
            RKSysAdvanceVirtualClockTo(uint64_t(start) + t);
            s->Update(RKSysTimeGetTime(), dirty, shown);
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

TEST_F(DSVideoStreamTest, ClipInsideAPublication)
{
    RKTestTempDir dir;
    const std::string path = dir / "pub.plx";
    ASSERT_TRUE(VideoTestContainer::Write(path, {VideoFixtureBytes("clip.mpg"), VideoFixtureBytes("clip.mp4"),
                                                 {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o'}}));
    auto file = VideoTestContainer::Open(path);
    ASSERT_TRUE(file);
    struct {
        uint32_t key;
        const char* expect;
        bool opens;
    } cases[] = {{1, "clip_mpg", true}, {2, "clip_mp4", true}, {3, nullptr, false}, {9, nullptr, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.key);
        auto s = Make(3, true);
        ASSERT_EQ(s->OpenStream(file.Get(), c.key, window.gfx.Get(), RKRect(0, 0, kW, kH), -1, 0), c.opens);
        if (!c.opens)
            continue;
        const auto frames = VideoFixtureBytes(std::string(c.expect) + ".bgr0");
        EXPECT_TRUE(s->GetMediaStream()->HasAudio()) << "the sound is read without being played";
        const uint32_t start = RKSysTimeGetTime();
        s->Play(start);
        RKRect dirty;
        uint32_t shown = 0;
        for (int32_t k = 0; k < 50; k += 7) {
            RKSysAdvanceVirtualClockTo(uint64_t(start) + uint64_t(k) * 40 + 1);
            ASSERT_TRUE(s->Update(RKSysTimeGetTime(), dirty, shown)) << k;
            EXPECT_LE(CompareFrame(Shown(s.Get()).Get(), frames, k, kW, kH).largest, 1) << k;
        }
        s->Close();
    }
}

TEST_F(DSVideoStreamTest, DamagedFilesFailToOpenOrEndTheirPlay)
{
    RKTestTempDir dir;
    auto bytes = VideoFixtureBytes("clip.avi");
    ASSERT_GT(bytes.size(), 1000u);
    struct {
        const char* name;
        size_t keep;
        bool flip;
    } cases[] = {{"half.avi", bytes.size() / 2, false}, {"head.avi", 600, false}, {"flipped.avi", bytes.size(), true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.keep));
        if (c.flip)
            for (size_t i = 4096; i < damaged.size(); i += 97)
                damaged[i] ^= 0x5A;
        const std::string path = dir / c.name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()),
                                                    std::streamsize(damaged.size()));
        auto s = Make(3, false);
        if (!s->Open(path.c_str(), window.gfx.Get(), RKRect(0, 0, kW, kH), -1, 0))
            continue;
        const uint32_t start = RKSysTimeGetTime();
        s->Play(start);
        RKRect dirty;
        uint32_t shown = 0;
        int32_t k = 0;
        for (; k < 500; ++k) {
            RKSysAdvanceVirtualClockTo(uint64_t(start) + uint64_t(k) * 40 + 1);
            if (!s->Update(RKSysTimeGetTime(), dirty, shown))
                break;
            Shown(s.Get());
        }
        EXPECT_LT(k, 500) << "play ends";
        s->Close();
    }
}

} // namespace

// The first frames of a clip as FFmpeg decodes them, each scaled by a scaler
// made for it into a padded picture of the scaler's own, then copied into
// rows of 32-bit BGRX, the way the stream converted them before.
static std::vector<uint8_t> FreshlyScaledFrames(const std::string& path, int32_t w, int32_t h, int32_t count)
{
    std::vector<uint8_t> out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0)
        return out;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const size_t row = size_t(w) * 4, stride = (row + 63) & ~size_t(63);
    std::vector<uint8_t> scratch(stride * size_t(h) + 256);
    bool draining = false;
    while (int32_t(out.size() / (row * size_t(h))) < count) {
        if (avcodec_receive_frame(decoder, frame) == 0) {
            SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                                                AV_PIX_FMT_BGR0, SWS_BICUBIC, nullptr, nullptr, nullptr);
            uint8_t* planes[4] = {scratch.data(), nullptr, nullptr, nullptr};
            int pitches[4] = {int(stride), 0, 0, 0};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
            sws_freeContext(scaler);
            for (int32_t y = 0; y < h; ++y)
                out.insert(out.end(), scratch.begin() + ptrdiff_t(stride * size_t(y)),
                           scratch.begin() + ptrdiff_t(stride * size_t(y) + row));
            continue;
        }
        if (draining)
            break;
        if (av_read_frame(format, packet) < 0) {
            avcodec_send_packet(decoder, nullptr);
            draining = true;
            continue;
        }
        if (packet->stream_index == index)
            avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return out;
}

// Frames written in place, into a picture with room after its last row, and
// those the stream shows, byte for byte equal to the frames converted by a
// scaler made for each through a picture of the scaler's own and then copied
// row by row (the stream keeps one scaler). How the
// converter treats a row's last pixels depends on the step between rows: a
// picture whose rows are not the converter's own step apart still goes
// through its picture (in place a width of 162 lost each row's last two).
TEST(DSVideoStreamInPlace, FramesEqualTheCopiedConversion)
{
    VideoWindow window;
    ASSERT_TRUE(window.ok);
    RKTestTempDir dir;
    constexpr int32_t kFrames = 6;
    const struct {
        int32_t w, h;
    } sizes[] = {{160, 120}, {162, 122}, {168, 120}, {506, 380}, {1600, 1200}};
    for (auto size : sizes) {
        const int32_t w = size.w, h = size.h;
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const std::string clip = dir / ("clip" + std::to_string(w) + ".mp4");
        const std::string make = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=" +
                                 std::to_string(w) + "x" + std::to_string(h) + ":rate=25 -frames:v " +
                                 std::to_string(kFrames) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p " + clip;
        ASSERT_EQ(std::system(make.c_str()), 0);
        const size_t row = size_t(w) * 4, bytes = row * size_t(h), padded = (row + 63) & ~size_t(63);
        auto picture = [&](uint8_t* data, size_t pitch, size_t slack) {
            RKSysMediaPicture p;
            p.data = data;
            p.pitch = int32_t(pitch);
            p.width = w;
            p.height = h;
            p.bitsPerPixel = 32;
            p.redMask = 0xFF0000;
            p.greenMask = 0xFF00;
            p.blueMask = 0xFF;
            p.slack = slack;
            return p;
        };
        const std::vector<uint8_t> expected = FreshlyScaledFrames(clip, w, h, kFrames);
        ASSERT_EQ(expected.size(), bytes * kFrames);
        for (size_t pitch : {row, padded}) {
            SCOPED_TRACE(testing::Message() << "pitch " << pitch);
            RKSysMediaStream inPlace;
            ASSERT_TRUE(inPlace.OpenFile(clip.c_str(), RKSysMediaStream::Audio::None));
            // 16-byte aligned, with 512 bytes after the last row that must come back.
            const size_t size = pitch * size_t(h);
            std::vector<uint8_t> room(size + 512 + 16);
            uint8_t* at = room.data() + (16 - reinterpret_cast<uintptr_t>(room.data()) % 16) % 16;
            for (size_t i = 0; i < 512; ++i)
                at[size + i] = uint8_t(i * 7 + 3);
            for (int32_t f = 0; f < kFrames; ++f) {
                ASSERT_EQ(inPlace.UpdateSample(picture(at, pitch, 512), false), RKSysMediaStream::kOk) << f;
                for (int32_t y = 0; y < h; ++y)
                    ASSERT_TRUE(std::equal(at + pitch * size_t(y), at + pitch * size_t(y) + row,
                                           &expected[bytes * size_t(f) + row * size_t(y)]))
                        << "frame " << f << " row " << y;
                for (size_t i = 0; i < 512; ++i)
                    ASSERT_EQ(at[size + i], uint8_t(i * 7 + 3)) << "after the last row, byte " << i;
            }
        }
        // The stream converts into its surface and the page gets a copy.
        RKInterfacePtr<RKDSVideoStream> s;
        s.Attach(new RKDSVideoStream);
        s->SetPreferredMode(3);
        s->SetNoAudio(true);
        ASSERT_TRUE(s->Open(clip.c_str(), window.gfx.Get(), RKRect(0, 0, w, h), -1, 0));
        for (int32_t f = 0; f < kFrames; ++f) {
            RKRect dirty;
            uint32_t shown = 0;
            s->Update(0, dirty, shown); // stopped: the next frame in turn
            auto page = window.Page(w, h);
            s->DrawToTarget(page.Get(), RKRect(0, 0, w, h), nullptr, 0);
            EXPECT_EQ(CompareFrame(page.Get(), expected, f, w, h).largest, 0) << "frame " << f;
        }
        s->Close();
    }
}

// A running stream keeps its newest frame out of its surface until it is
// drawn: into a page whose rows the converter writes as it writes the
// surface's, the frame goes straight in; anywhere else the surface gets it
// first and the page a copy. Either way the page holds the bytes a fresh
// scaler makes, a second draw of the same frame (from the surface) equals the
// first, and nothing around the frame changes: rows above and below, the
// section's spare row, the rest of a wider page, pixels outside the region.
TEST(DSVideoStreamStraightDraw, RunningFramesDrawnStraightOrCopiedAreTheSame)
{
    VideoWindow window;
    ASSERT_TRUE(window.ok);
    RKTestTempDir dir;
    constexpr int32_t kFrames = 6;
    constexpr uint32_t kPaper = 0x00123456;
    const struct {
        int32_t w, h;
    } sizes[] = {{160, 120}, {162, 122}, {176, 144}, {1600, 1200}};
    const struct {
        const char* name;
        int32_t mode, extraW, extraH, down;
        bool viaDraw, halfRegion;
    } cases[] = {
        {"page of the frame's size", 3, 0, 0, 0, false, false},
        {"taller page, frame moved down", 2, 0, 9, 4, true, false},
        {"frame at the bottom of a taller page", 3, 0, 3, 3, true, false},
        {"wider page", 3, 16, 0, 0, false, false},
        {"half the frame in the region", 2, 0, 0, 0, true, true},
    };
    uint32_t paper = 0;
    std::memcpy(&paper, window.Page(1, 1, kPaper)->GetBits(), 4);
    for (auto size : sizes) {
        const int32_t w = size.w, h = size.h;
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const std::string clip = dir / ("run" + std::to_string(w) + ".mp4");
        const std::string make = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=" +
                                 std::to_string(w) + "x" + std::to_string(h) + ":rate=25 -frames:v " +
                                 std::to_string(kFrames + 2) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p " + clip;
        ASSERT_EQ(std::system(make.c_str()), 0);
        const size_t row = size_t(w) * 4, bytes = row * size_t(h);
        const std::vector<uint8_t> expected = FreshlyScaledFrames(clip, w, h, kFrames + 1);
        ASSERT_EQ(expected.size(), bytes * (kFrames + 1));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const int32_t pw = w + c.extraW, ph = h + c.extraH;
            const RKRect frame(0, c.down, w, c.down + h);
            const RKRect drawn = c.halfRegion ? RKRect(0, 0, w / 2, h) : frame;
            // The page as a draw must leave it: the frame's pixels where
            // drawn, the paper elsewhere, the spare row as it was.
            auto check = [&](RKDIBSurface* page, int32_t f) {
                const uint8_t* bits = static_cast<const uint8_t*>(page->GetBits());
                const size_t pitch = size_t(pw) * 4, size = page->GetBitsBytes();
                for (int32_t y = 0; y < ph; ++y)
                    for (int32_t x = 0; x < pw; ++x) {
                        const uint8_t* at = bits + size_t(y) * pitch + size_t(x) * 4;
                        uint32_t want = paper;
                        if (x < drawn.right && y >= drawn.top && y < drawn.bottom) {
                            const uint8_t* e = &expected[bytes * size_t(f) + row * size_t(y - c.down) + size_t(x) * 4];
                            want = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
                        }
                        const uint32_t got = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
                                             uint32_t(at[3]) << 24;
                        if (got != want)
                            return testing::AssertionFailure() << "frame " << f << " pixel " << x << "," << y << ": "
                                                               << std::hex << got << " not " << want;
                    }
                for (size_t i = size_t(ph) * pitch; i < size; ++i)
                    if (bits[i] != uint8_t(i * 13 + 5))
                        return testing::AssertionFailure() << "frame " << f << " spare byte " << i;
                return testing::AssertionSuccess();
            };
            auto draw = [&](RKDSVideoStream* s) {
                auto page = window.Page(pw, ph, kPaper);
                uint8_t* bits = static_cast<uint8_t*>(page->GetBits());
                for (size_t i = size_t(ph) * size_t(pw) * 4; i < page->GetBitsBytes(); ++i)
                    bits[i] = uint8_t(i * 13 + 5);
                if (c.viaDraw) {
                    RKMatrix4x4 m;
                    m[3] = 0;
                    m[7] = float(c.down);
                    m.SetFlags(RK_MATRIX_TRANSLATE_XY);
                    const RKGfxTransformChain chain(m);
                    s->Draw(page.Get(), RKRect(0, 0, w, h), &chain, RKGfxDrawRequest(RKGfxRegion(drawn), 255));
                } else {
                    s->DrawToTarget(page.Get(), RKRect(0, 0, w, h), nullptr, 0);
                }
                return page;
            };
            RKInterfacePtr<RKDSVideoStream> s;
            s.Attach(new RKDSVideoStream);
            s->SetPreferredMode(c.mode);
            s->SetNoAudio(true);
            ASSERT_TRUE(s->Open(clip.c_str(), window.gfx.Get(), RKRect(0, 0, w, h), -1, 0));
            const uint32_t start = RKSysTimeGetTime();
            s->Play(start);
            for (int32_t f = 0; f < kFrames; ++f) {
                RKSysAdvanceVirtualClockTo(uint64_t(start) + uint64_t(f) * 40 + 1);
                RKRect dirty;
                uint32_t shown = 0;
                ASSERT_TRUE(s->Update(RKSysTimeGetTime(), dirty, shown)) << f;
                auto first = draw(s.Get());
                EXPECT_TRUE(check(first.Get(), f));
                auto again = draw(s.Get());
                EXPECT_TRUE(check(again.Get(), f)) << "drawn again";
            }
            // Stopping takes the next frame in turn into the surface.
            s->Stop();
            auto stopped = draw(s.Get());
            EXPECT_TRUE(check(stopped.Get(), kFrames)) << "stopped";
            s->Close();
        }
    }
}
