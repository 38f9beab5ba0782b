// The export stream over a tool-made clip: every frame at the caller's pace
// as ffmpeg extracts it, the sound read as ffmpeg decodes it, and the end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKDSVideo/RKDSVideoExportStream.h"
#include "rklib2/RKDSVideo/RKDSVideoLibrary.h"
#include "rklib2/RKDSVideo/RKReferenceClock.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

namespace {

class ExportStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The surfaces, and the stream's filters and clock, by class id.
        for (IRKLibraryEntryPoint* entry : {RKGetGfxLibraryEntryPoint(), RKGetDSVideoLibraryEntryPoint()}) {
            app.RegisterLibrary(entry);
            entry->Release();
        }
    }
    RKTestApp app;
};

TEST_F(ExportStreamTest, FramesAndSoundAtTheCallersPace)
{
    const std::vector<uint8_t> frames = VideoFixtureBytes("clip_avi.bgr0");
    const std::vector<uint8_t> pcm = VideoFixtureBytes("clip_avi.pcm");
    const VideoProbe probe = VideoFixtureProbe("clip_avi");
    ASSERT_EQ(frames.size(), size_t(probe.frames) * kW * kH * 4);
    auto* stream = new RKDSVideoExportStream(&app);
    ASSERT_TRUE(stream->Open(VideoFixture("clip.avi").c_str(), nullptr, RKRect(), -1, 0));
    ASSERT_NE(stream->GetFormat(), nullptr);
    EXPECT_EQ(stream->GetFormat()->biWidth, kW);
    EXPECT_TRUE(stream->GetAudioFilter()->HasFormat());
    stream->Play(0);
    EXPECT_TRUE(stream->IsRunning());
    const uint32_t row = (kW * 3 + 3) & ~3;
    int32_t worst = 0;
    for (int32_t i = 0; i < probe.frames; ++i) {
        const uint32_t t = uint32_t(i) * 40;
        RKRect dirty;
        uint32_t shown = 0;
        ASSERT_TRUE(stream->Update(t, dirty, shown)) << i;
        EXPECT_EQ(shown, t);
        if (i > 0) // the frame rectangle comes with the first frame
            EXPECT_EQ(dirty.right, kW);
        // The clock lets the decode run one second ahead, never further.
        EXPECT_EQ(stream->GetClock()->GetHorizon(), t + 1000);
        RKInterfacePtr<IRKDIBSurface> frame;
        // Mid-frame: at a boundary the frame that ends there still counts.
        const int32_t at = int32_t(t) + 20;
        stream->GetVideoFilter()->GetFrame(frame, &at, false);
        ASSERT_NE(frame.Get(), nullptr) << i;
        const auto* bits = static_cast<const uint8_t*>(frame->GetBits());
        const uint8_t* want = frames.data() + size_t(i) * kW * kH * 4;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int32_t(bits[size_t(y) * row + size_t(x) * 3 + size_t(c)]) -
                                                     int32_t(want[(size_t(y) * kW + size_t(x)) * 4 + size_t(c)])));
    }
    EXPECT_LE(worst, 2);
    // The sound: mono 44.1 kHz; ffmpeg's stereo decode puts the centre on
    // each side at -3 dB.
    std::vector<int16_t> got;
    for (;;) {
        const uint8_t* data = nullptr;
        uint32_t count = 8820;
        const RKSysWaveFormatEx* format = nullptr;
        RKRect dirty;
        uint32_t shown = 0;
        stream->Update(5000, dirty, shown);
        stream->GetAudioFilter()->ReadData(nullptr, &data, &count, &format);
        if (count == 0)
            break;
        ASSERT_EQ(format->nChannels, 1);
        for (uint32_t k = 0; k + 1 < count; k += 2)
            got.push_back(int16_t(data[k] | data[k + 1] << 8));
    }
    ASSERT_GE(got.size(), 88000u);
    int32_t worstSound = 0;
    for (size_t k = 0; k < got.size() && 4 * k + 1 < pcm.size(); ++k)
        worstSound = std::max(worstSound, std::abs(int32_t(std::lround(got[k] * M_SQRT1_2)) -
                                                   int32_t(int16_t(pcm[4 * k] | pcm[4 * k + 1] << 8))));
    EXPECT_LE(worstSound, 1);
    // Past the end: no more frames.
    RKRect dirty;
    uint32_t shown = 0;
    RKInterfacePtr<IRKDIBSurface> last;
    const int32_t late = 10000;
    stream->GetVideoFilter()->GetFrame(last, &late, false);
    EXPECT_FALSE(stream->Update(10000, dirty, shown));
    int32_t position = 0, length = 0;
    stream->GetTimes(position, length);
    EXPECT_NEAR(length, 2000, 40);
    stream->Stop();
    EXPECT_FALSE(stream->IsRunning());
    stream->Release();
}

TEST_F(ExportStreamTest, SeekAndAFileWithNothingInIt)
{
    auto* stream = new RKDSVideoExportStream(&app);
    ASSERT_TRUE(stream->Open(VideoFixture("clip.avi").c_str(), nullptr, RKRect(), -1, 0));
    stream->Seek(1000);
    stream->Play(1000);
    RKRect dirty;
    uint32_t shown = 0;
    ASSERT_TRUE(stream->Update(1000, dirty, shown));
    RKInterfacePtr<IRKDIBSurface> frame;
    const int32_t at = 1020;
    stream->GetVideoFilter()->GetFrame(frame, &at, false);
    ASSERT_NE(frame.Get(), nullptr);
    // Frame 25 of ffmpeg's extraction.
    const std::vector<uint8_t> frames = VideoFixtureBytes("clip_avi.bgr0");
    const auto* bits = static_cast<const uint8_t*>(frame->GetBits());
    EXPECT_LE(std::abs(int32_t(bits[0]) - int32_t(frames[size_t(25) * kW * kH * 4])), 2);
    stream->Stop();
    stream->Release();

    // Opens whatever it is given; nothing comes of a file with nothing in it.
    stream = new RKDSVideoExportStream(&app);
    EXPECT_TRUE(stream->Open(VideoFixture("missing.avi").c_str(), nullptr, RKRect(), -1, 0));
    stream->Play(0);
    EXPECT_FALSE(stream->Update(0, dirty, shown));
    stream->Stop();
    stream->Release();
}

} // namespace
