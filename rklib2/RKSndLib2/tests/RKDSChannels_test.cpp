// The streaming and whole-buffer channels over real files, measured in the
// headless mix.
#include <gtest/gtest.h>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKSndLib2/RKDSStreamingWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKDSWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKSndLib2/RKDirectSoundBuffer.h"
#include "rklib2/RKSndLib2/RKFileWaveSource.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"

namespace {

class RKDSChannelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_device = new RKDirectSound;
        ASSERT_TRUE(m_device->Init(nullptr));
    }
    void TearDown() override
    {
        EXPECT_EQ(m_device->GetAcquireCount(), 0);
        m_device->Close();
        m_device->Release();
    }
    RKWaveSource* Source(const char* name) { return new RKFileWaveSource(RKSoundFixture(name).c_str()); }
    template <class Channel>
    Channel* Make(const char* name, int32_t from, int32_t to)
    {
        RKWaveSource* source = Source(name);
        auto* channel = new Channel(m_device, source, from, to);
        source->Release();
        return channel;
    }

    RKTestApp m_app;
    RKDirectSound* m_device = nullptr;
};

TEST_F(RKDSChannelsTest, StreamingBufferSizesAndRanges)
{
    const struct {
        const char* file;
        int32_t from, to;
        uint32_t buffer, start, length;
    } cases[] = {
        {"pcm16s44_10s.wav", 0, -1, 705600, 0, 1764000},
        {"pcm16s44.wav", 1000, -1, 176400, 176400, 176400},
        {"pcm16s44.wav", 500, 1500, 176400, 88200, 176400},
        {"pcm16m22.wav", 0, -1, 44104, 0, 44100}, // rounded up to 4 blocks of 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " from " + std::to_string(c.from));
        auto* channel = Make<RKDSStreamingWaveSourceChannel>(c.file, c.from, c.to);
        ASSERT_TRUE(channel->Open());
        EXPECT_EQ(channel->GetBufferSize(), c.buffer);
        EXPECT_EQ(channel->GetOutputStart(), c.start);
        EXPECT_EQ(channel->GetPlayLength(), c.length);
        channel->Close();
        channel->Release();
    }
    // An end before the start, or a range of nothing, does not open.
    for (auto range : {std::pair{2000, 1000}, std::pair{500, 500}, std::pair{5000, -1}}) {
        auto* channel = Make<RKDSStreamingWaveSourceChannel>("pcm16s44.wav", range.first, range.second);
        EXPECT_FALSE(channel->Open()) << range.first << "-" << range.second;
        channel->Release();
    }
}

TEST_F(RKDSChannelsTest, StreamingPlaysTenSecondsAsSoxDecodesThem)
{
    auto* channel = Make<RKDSStreamingWaveSourceChannel>("pcm16s44_10s.wav", 0, -1);
    ASSERT_TRUE(channel->Open());
    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(channel->Play(0, 0, -1, 100, 100));
    EXPECT_EQ(channel->GetDuration(), 10000);
    // One jump of the clock over the whole play: every refill still lands.
    RKSoundAdvance(10500);
    for (int i = 0; i < 200 && channel->IsPlaying(); ++i)
        RKSoundAdvance(10);
    EXPECT_FALSE(channel->IsPlaying());
    const auto mixed = RKSoundCaptured(start, 441000 + 4410);
    const auto oracle = RKSoundRawFixture("pcm16s44_10s.raw");
    ASSERT_EQ(oracle.size(), 882000u);
    EXPECT_EQ(RKSoundMaxDifference(mixed, oracle, oracle.size()), 0);
    EXPECT_EQ(RKSoundRms(mixed, oracle.size(), 4410 * 2), 0.0);
    channel->Close();
    channel->Release();
}

TEST_F(RKDSChannelsTest, StreamingRepeatPlaysTheRangeThreeTimes)
{
    auto* channel = Make<RKDSStreamingWaveSourceChannel>("pcm16s44.wav", 0, 400);
    ASSERT_TRUE(channel->Open());
    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(channel->Play(2, 0, -1, 100, 100));
    EXPECT_EQ(channel->GetDuration(), 1200);
    RKSoundAdvance(1300);
    for (int i = 0; i < 100 && channel->IsPlaying(); ++i)
        RKSoundAdvance(10);
    EXPECT_FALSE(channel->IsPlaying());
    const auto mixed = RKSoundCaptured(start, 44100 * 2);
    const auto once = RKSoundRawFixture("pcm16s44.raw");
    // Three copies of the first 400 ms (a whole number of buffer blocks, so
    // the passes join without a gap), then silence.
    for (size_t pass = 0; pass < 3; ++pass) {
        std::vector<int16_t> part(mixed.begin() + ptrdiff_t(pass * 35280), mixed.begin() + ptrdiff_t((pass + 1) * 35280));
        EXPECT_EQ(RKSoundMaxDifference(part, once, 35280), 0) << pass;
    }
    EXPECT_EQ(RKSoundRms(mixed, 3 * 35280 + 4410 * 2, 44100), 0.0);
    channel->Close();
    channel->Release();
}

TEST_F(RKDSChannelsTest, StreamingConvertsCompressedSources)
{
    auto* channel = Make<RKDSStreamingWaveSourceChannel>("adpcm_ms.wav", 0, -1);
    ASSERT_TRUE(channel->Open());
    EXPECT_TRUE(channel->HasConverter());
    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(channel->Play(0, 0, -1, 100, 100));
    RKSoundAdvance(1500);
    EXPECT_FALSE(channel->IsPlaying());
    // The mix is the 22,050 Hz decode made 44.1 kHz: the same energy per
    // 100 ms window as FFmpeg's decode, tone through the second, then none.
    const auto mixed = RKSoundCaptured(start, 44100 + 2 * 4410);
    const auto decoded = RKSoundRawFixture("adpcm_ms.ff.raw");
    const double reference = RKSoundRms(decoded, 0, decoded.size());
    const auto energy = RKSoundEnergy(mixed, 4410);
    for (size_t w = 1; w < 9; ++w)
        EXPECT_NEAR(std::sqrt(energy[w]), reference, reference * 0.05) << w;
    EXPECT_EQ(energy[11], 0.0);
    channel->Close();
    channel->Release();
}

TEST_F(RKDSChannelsTest, WholeBufferPlaysSharesAndLoops)
{
    auto* first = Make<RKDSWaveSourceChannel>("pcm16s44.wav", 0, -1);
    ASSERT_TRUE(first->Open());
    EXPECT_EQ(first->GetOutputLength(), 352800u);
    EXPECT_FALSE(first->SharedData());
    auto* second = new RKDSWaveSourceChannel(m_device, first, 0, -1);
    ASSERT_TRUE(second->Open());
    EXPECT_TRUE(second->SharedData());

    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(second->Play(0, 0, -1, 100, 100));
    EXPECT_EQ(second->GetDuration(), 2000);
    RKSoundAdvance(1000);
    EXPECT_EQ(second->GetPosition(), 1000);
    RKSoundAdvance(1100);
    EXPECT_FALSE(second->IsPlaying());
    const auto oracle = RKSoundRawFixture("pcm16s44.raw");
    EXPECT_EQ(RKSoundMaxDifference(RKSoundCaptured(start, 88200), oracle, oracle.size()), 0);

    // Looping for ever: a pause and a resume keep it looping.
    ASSERT_TRUE(first->Play(-1, 0, -1, 100, 100));
    EXPECT_EQ(first->GetDuration(), -1);
    RKSoundAdvance(500);
    EXPECT_TRUE(first->Pause());
    EXPECT_FALSE(first->IsPlaying());
    RKSoundAdvance(300);
    EXPECT_TRUE(first->Resume());
    EXPECT_FALSE(first->Resume());
    RKSoundAdvance(4000);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_TRUE(first->GetBuffer()->IsPlaying());
    first->Stop();
    EXPECT_FALSE(first->IsPlaying());
    second->Close();
    first->Close();
    second->Release();
    first->Release();
}

TEST_F(RKDSChannelsTest, WholeBufferRepeatsFromTheStopEvent)
{
    auto* channel = Make<RKDSWaveSourceChannel>("pcm16s44.wav", 0, 250);
    ASSERT_TRUE(channel->Open());
    EXPECT_EQ(channel->GetOutputLength(), 44100u);
    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(channel->Play(2, 0, -1, 100, 100));
    RKSoundAdvance(1000);
    EXPECT_FALSE(channel->IsPlaying());
    // Three plays of a quarter second each: three bursts of tone.
    const auto mixed = RKSoundCaptured(start, 44100);
    const auto energy = RKSoundEnergy(mixed, 441); // 10 ms windows
    int32_t loud = 0;
    for (double e : energy)
        loud += e > 1e6 ? 1 : 0;
    EXPECT_GE(loud, 75);
    EXPECT_LE(loud, 78);
    EXPECT_EQ(energy[80], 0.0);
    channel->Close();
    channel->Release();
}

} // namespace
