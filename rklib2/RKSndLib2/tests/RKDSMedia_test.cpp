// The media-graph channel and the push source over compressed files made by
// ffmpeg, against ffmpeg's own decodes and ffprobe's durations.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/RKSysAudioMixer.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKSndLib2/RKAudioPushTarget.h"
#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKSndLib2/RKFileDSWaveChannel.h"
#include "rklib2/RKSndLib2/RKFileDSWaveSource.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"

namespace {

// ffprobe's durations in microseconds.
int64_t ProbedDuration(const std::string& name)
{
    std::ifstream in(RKSoundFixture("durations.txt"));
    std::string file;
    int64_t us = 0;
    while (in >> file >> us)
        if (file == name)
            return us;
    return -1;
}

class CountingManager : public RKSoundManager {
public:
    void OnChannelStarted(RKWaveChannel*) override { ++started; }
    void OnChannelFinished(RKWaveChannel*) override { ++finished; }
    std::atomic<int> started{0}, finished{0};
};

class CountingTarget : public RKAudioPushTarget {
public:
    void Notify() override { ++count; }
    int count = 0;
};

// The offset (frames, within ±limit) by which the capture lags the
// reference, judged on 4,096 frames of the reference.
int64_t BestOffset(const std::vector<int16_t>& capture, const std::vector<int16_t>& reference, int64_t limit)
{
    int64_t best = 0;
    double bestError = 1e300;
    for (int64_t off = -limit; off <= limit; ++off) {
        double error = 0;
        for (int64_t i = 8192; i < 8192 + 8192; ++i) {
            const int64_t c = off * 2 + i;
            if (c < 0 || size_t(c) >= capture.size() || size_t(i) >= reference.size())
                continue;
            const double d = double(capture[size_t(c)]) - reference[size_t(i)];
            error += d * d;
        }
        if (error < bestError) {
            bestError = error;
            best = off;
        }
    }
    return best;
}

// The capture moved by the offset (negative: its first frames are dropped
// and the reference is cut to match).
void Align(std::vector<int16_t>& capture, std::vector<int16_t>& reference, int64_t offset)
{
    if (offset >= 0)
        capture.erase(capture.begin(), capture.begin() + offset * 2);
    else
        reference.erase(reference.begin(), reference.begin() - offset * 2);
}

class RKDSMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_device = new RKDirectSound;
        ASSERT_TRUE(m_device->Init(nullptr));
    }
    void TearDown() override
    {
        m_device->Close();
        m_device->Release();
    }

    RKTestApp m_app;
    RKDirectSound* m_device = nullptr;
};

TEST(RKDSMediaValues, VolumeCurveAndDurationFormula)
{
    const std::pair<int32_t, int32_t> volumes[] = {{0, -10000}, {100, 0}, {50, -1946}, {1, -3129}, {-5, -10000},
                                                   {250, 0}};
    for (auto [v, db] : volumes)
        EXPECT_EQ(RKDSWaveChannelAttenuation(v), db) << v;
    // High 32 bits × 429,497 + low 32 bits / 10,000.
    EXPECT_EQ(RKDSWaveSource::DurationMs(int64_t(1) << 32), 429497);
    EXPECT_EQ(RKDSWaveSource::DurationMs(20000000), 2000);
    EXPECT_EQ(RKDSWaveSource::DurationMs((int64_t(1) << 32) + 4400000000LL - (int64_t(1) << 32)), 440000);
    EXPECT_EQ(RKDSWaveSource::DurationMs((int64_t(1) << 32) + 107112704), 429497 + 10711);
}

TEST_F(RKDSMediaTest, ChannelPlaysEachFormatAsFfmpegDecodesIt)
{
    for (const char* name : {"sound.mp3", "sound.mp2", "sound.wma", "sound.m4a", "mono22.mp3"}) {
        SCOPED_TRACE(name);
        std::vector<int16_t> reference = RKSoundRawFixture(std::string(name) + ".44s.raw");
        ASSERT_GT(reference.size(), 44100u);
        CountingManager manager;
        auto* channel = new RKFileDSWaveChannel(RKSoundFixture(name).c_str(), m_device);
        channel->SetManager(&manager);
        ASSERT_TRUE(channel->Open());
        const uint64_t start = RKSoundAlign();
        ASSERT_TRUE(channel->Play(0, 0, -1, 100, 100));
        EXPECT_EQ(manager.started, 1);
        EXPECT_TRUE(channel->IsPlaying());
        // ffprobe's length, to the millisecond the graph reports.
        EXPECT_NEAR(channel->GetDuration(), ProbedDuration(name) / 1000, 1);
        ASSERT_TRUE(RKSoundAdvanceUntil([&] { return manager.finished == 1; }));
        EXPECT_FALSE(channel->IsPlaying());
        const size_t frames = reference.size() / 2;
        std::vector<int16_t> aligned = RKSoundCaptured(start, frames + 4096);
        const int64_t offset = BestOffset(aligned, reference, 2048);
        Align(aligned, reference, offset);
        // Encoder delay is trimmed by the API and the tool alike for most
        // formats; where the two treat priming differently (AAC's first and
        // last frames, resampled MP3) the edges are left out.
        EXPECT_LE(std::abs(offset), 1100);
        std::vector<int16_t> middle(aligned.begin() + 8192, aligned.end());
        std::vector<int16_t> wanted(reference.begin() + 8192, reference.end() - 8192);
        // Float decoders (AAC) round to 16 bits once more on the way.
        EXPECT_LE(RKSoundMaxDifference(middle, wanted, wanted.size()), std::string(name) == "sound.m4a" ? 2 : 1);
        // Nothing after the end.
        EXPECT_EQ(RKSoundRms(aligned, reference.size() + 2048, 2048), 0.0);
        channel->Close();
        channel->Release();
    }
}

TEST_F(RKDSMediaTest, RepeatsVolumeAndStop)
{
    const std::vector<int16_t> reference = RKSoundRawFixture("sound.mp3.44s.raw");
    CountingManager manager;
    auto* channel = new RKFileDSWaveChannel(RKSoundFixture("sound.mp3").c_str(), m_device);
    channel->SetManager(&manager);
    ASSERT_TRUE(channel->Open());
    // Repeat 1: the range twice, one end reported after the second.
    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(channel->Play(1, 500, 1500, 50, 50));
    EXPECT_EQ(channel->GetDuration(), 2000);
    int32_t l = 0, r = 0;
    channel->GetVolume(l, r);
    EXPECT_EQ(l, 50);
    ASSERT_TRUE(RKSoundAdvanceUntil([&] { return manager.finished == 1; }));
    RKSoundAdvance(500);
    EXPECT_EQ(manager.finished, 1);
    const std::vector<int16_t> mix = RKSoundCaptured(start, 44100 * 3);
    // Both passes carry sound at −1946/100 dB of the reference; the gap after is silent.
    const double gain = std::pow(10.0, -1946 / 2000.0);
    const double want = RKSoundRms(reference, 22050 * 2, 44100 * 2) * gain;
    EXPECT_NEAR(RKSoundRms(mix, 2000, 40000 * 2), want, want * 0.05);
    EXPECT_NEAR(RKSoundRms(mix, 44100 * 2 + 4000, 40000 * 2), want, want * 0.05);
    EXPECT_EQ(RKSoundRms(mix, 44100 * 2 * 2 + 8192, 30000 * 2), 0.0);

    // For ever: no duration, no end of its own; Stop reports it.
    ASSERT_TRUE(channel->Play(-1, 0, 300, 100, 100));
    EXPECT_EQ(channel->GetDuration(), -1);
    RKSoundAdvance(2000);
    EXPECT_TRUE(channel->IsPlaying());
    EXPECT_EQ(manager.finished, 1);
    channel->Stop();
    EXPECT_EQ(manager.finished, 2);
    // Pause and resume keep the place.
    ASSERT_TRUE(channel->Play(0, 0, -1, 100, 100));
    RKSoundAdvance(300);
    EXPECT_TRUE(channel->Pause());
    const int32_t at = channel->GetPosition();
    RKSoundAdvance(500);
    EXPECT_EQ(channel->GetPosition(), at);
    EXPECT_TRUE(channel->Resume());
    EXPECT_TRUE(channel->Seek(1800));
    EXPECT_NEAR(channel->GetPosition(), 1800, 1);
    ASSERT_TRUE(RKSoundAdvanceUntil([&] { return manager.finished == 3; }));
    channel->Close();
    EXPECT_FALSE(channel->Play(0, 0, -1, 100, 100));
    channel->Release();
}

TEST_F(RKDSMediaTest, LongSoundReportsItsFullLengthAndSeeksBeyond)
{
    auto* channel = new RKFileDSWaveChannel(RKSoundFixture("long.mp3").c_str(), m_device);
    ASSERT_TRUE(channel->Open());
    ASSERT_TRUE(channel->Play(0, 0, -1, 100, 100));
    EXPECT_NEAR(channel->GetDuration(), ProbedDuration("long.mp3") / 1000, 1);
    EXPECT_TRUE(channel->Seek(435000));
    EXPECT_NEAR(channel->GetPosition(), 435000, 1);
    RKSoundAdvance(1000);
    EXPECT_GT(channel->GetPosition(), 435500);
    channel->Close();
    channel->Release();

    auto* source = new RKFileDSWaveSource(RKSoundFixture("long.mp3").c_str());
    ASSERT_TRUE(source->Open());
    EXPECT_EQ(source->GetDuration(), RKDSWaveSource::DurationMs(ProbedDuration("long.mp3") * 10));
    EXPECT_EQ(source->GetLength(), uint32_t(ProbedDuration("long.mp3") * 8000 / 1000000) * 2);
    source->Close();
    source->Release();

    // A seek past 2^32 units decodes from there: 435 s at 16,000 bytes/s,
    // sample for sample (a lossless file, whose seeks are exact).
    source = new RKFileDSWaveSource(RKSoundFixture("long.flac").c_str());
    ASSERT_TRUE(source->Open());
    const std::vector<uint8_t> reference = RKSoundReadBytes(RKSoundFixture("long.flac.raw"));
    ASSERT_EQ(reference.size(), 7040000u);
    ASSERT_TRUE(source->Seek(435000));
    EXPECT_EQ(source->GetTotalDecoded(), 6960000u);
    const uint8_t* data = nullptr;
    uint32_t size = 8000;
    const int32_t id = source->GetData(6960000, data, size);
    ASSERT_GE(id, 0);
    EXPECT_EQ(size, 8000u);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size),
              std::vector<uint8_t>(reference.begin() + 6960000, reference.begin() + 6968000));
    // A place a block already covers needs no seek.
    ASSERT_TRUE(source->Seek(435100));
    EXPECT_EQ(source->GetTotalDecoded(), 6960000u + 65536u);
    source->ReleaseData(id);
    source->Close();
    source->Release();
}

TEST_F(RKDSMediaTest, PushSourceRingLoansAndOpenCount)
{
    const std::vector<uint8_t> reference = RKSoundReadBytes(RKSoundFixture("sound.mp3.raw"));
    auto* source = new RKFileDSWaveSource(RKSoundFixture("sound.mp3").c_str());
    CountingTarget target;
    source->SetPushTarget(&target);
    EXPECT_EQ(source->GetKind(), 1);
    int32_t count = 0, size = 0;
    source->GetBufferInfo(count, size);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(size, 65536);
    ASSERT_TRUE(source->Open());
    const RKSysWaveFormatEx* format = source->GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->nSamplesPerSec, 44100u);
    EXPECT_EQ(format->nChannels, 2);
    EXPECT_EQ(format->wBitsPerSample, 16);
    EXPECT_EQ(format->nAvgBytesPerSec, 176400u);
    EXPECT_EQ(source->GetDuration(), RKDSWaveSource::DurationMs(ProbedDuration("sound.mp3") * 10));

    // Reading the whole sound block by block gives ffmpeg's decode; every
    // block lent is held until all ten are out.
    std::vector<uint8_t> all;
    std::vector<int32_t> lent;
    uint32_t position = 0;
    for (;;) {
        const uint8_t* data = nullptr;
        uint32_t want = 100000;
        const int32_t id = source->GetData(position, data, want);
        if (id < 0)
            break;
        EXPECT_LE(want, 65536u);
        all.insert(all.end(), data, data + want);
        position += want;
        lent.push_back(id);
        if (lent.size() == 10)
            break;
    }
    ASSERT_EQ(lent.size(), 6u) << "a 2 s sound fills six blocks";
    EXPECT_TRUE(all.size() == reference.size() || lent.size() == 10);
    EXPECT_EQ(all, std::vector<uint8_t>(reference.begin(), reference.begin() + ptrdiff_t(all.size())));
    EXPECT_TRUE(source->IsEndOfData());
    EXPECT_EQ(target.count, 7); // six blocks and the end
    for (int32_t id : lent)
        source->ReleaseData(id);
    source->ReleaseData(lent[0]); // never below 0
    EXPECT_EQ(source->GetUseCount(lent[0]), 0);

    // A second user: one close keeps the stream, restarted from 0.
    ASSERT_TRUE(source->Open());
    EXPECT_EQ(source->GetOpenCount(), 2);
    source->Close();
    EXPECT_EQ(source->GetOpenCount(), 1);
    EXPECT_NE(source->GetFormat(), nullptr);
    source->Close();
    EXPECT_EQ(source->GetFormat(), nullptr);
    source->Release();
}

// Round the ring many times, and again in a source that takes the blocks
// the first one gave back: every byte is ffmpeg's, none left from before.
TEST_F(RKDSMediaTest, RingRoundsAndReusedBlocksGiveTheSoundsOwnBytes)
{
    const std::vector<uint8_t> reference = RKSoundReadBytes(RKSoundFixture("long.mp3.raw"));
    ASSERT_GT(reference.size(), 30u * RKDSWaveSource::kBlockSize);
    for (const char* name : {"long.mp3", "sound.mp3", "long.mp3"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> expected = RKSoundReadBytes(RKSoundFixture(std::string(name) + ".raw"));
        auto* source = new RKFileDSWaveSource(RKSoundFixture(name).c_str());
        ASSERT_TRUE(source->Open());
        std::vector<uint8_t> all;
        uint32_t position = 0;
        for (;;) {
            const uint8_t* data = nullptr;
            uint32_t want = 40000; // not a block's size: reads straddle blocks
            const int32_t id = source->GetData(position, data, want);
            if (id < 0)
                break;
            all.insert(all.end(), data, data + want);
            position += want;
            source->ReleaseData(id);
        }
        EXPECT_TRUE(all == expected) << all.size() << " bytes, " << expected.size() << " expected";
        source->Close();
        source->Release();
    }
}

TEST_F(RKDSMediaTest, LentOutBlockStopsTheDecode)
{
    auto* source = new RKFileDSWaveSource(RKSoundFixture("sound.mp3").c_str());
    ASSERT_TRUE(source->Open());
    // Nothing decoded yet: the first request decodes one block and answers from it.
    const uint8_t* data = nullptr;
    uint32_t size = 4;
    const int32_t first = source->GetData(0, data, size);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(source->GetTotalDecoded(), 65536u);
    // Keep block 0 lent, fill the other nine by reading on.
    uint32_t position = 65536;
    for (int i = 1; i < 10; ++i) {
        uint32_t s = 65536;
        const int32_t id = source->GetData(position, data, s);
        if (id < 0)
            break;
        source->ReleaseData(id);
        position += s;
    }
    // The ring came round to block 0, still lent: no further decode.
    const uint32_t total = source->GetTotalDecoded();
    if (!source->IsEndOfData()) {
        uint32_t s = 1000;
        EXPECT_EQ(source->GetData(total, data, s), -1);
        source->ReleaseData(first);
        EXPECT_GE(source->GetData(total, data, s), 0);
    }
    source->Close();
    source->Release();
}

TEST_F(RKDSMediaTest, DamagedOrMissingSoundsDoNotOpen)
{
    const std::string junk = RKSoundFixture("junk.mp3");
    {
        std::ofstream out(junk, std::ios::binary);
        for (int i = 0; i < 5000; ++i)
            out.put(char((i * 7919) ^ (i >> 3)));
    }
    for (const std::string& path : {junk, RKSoundFixture("missing.mp3"), std::string(300, 'a')}) {
        auto* channel = new RKFileDSWaveChannel(path.c_str(), m_device);
        EXPECT_FALSE(channel->Open()) << path.substr(0, 40);
        EXPECT_FALSE(channel->Play(0, 0, -1, 100, 100));
        channel->Release();
        auto* source = new RKFileDSWaveSource(path.c_str());
        EXPECT_FALSE(source->Open());
        const uint8_t* data = nullptr;
        uint32_t size = 10;
        EXPECT_EQ(source->GetData(0, data, size), -1);
        source->Release();
    }
}

} // namespace
