// The wave player over wave output, measured in the headless mix.
#include <gtest/gtest.h>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKSndLib2/RKFileWaveSource.h"
#include "rklib2/RKSndLib2/RKWavePlayer.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"

namespace {

// The offset (in samples, at most limit) at which the mix first holds the
// oracle exactly, or -1.
ptrdiff_t FindExact(const std::vector<int16_t>& mixed, const std::vector<int16_t>& oracle, size_t count, size_t limit)
{
    for (size_t at = 0; at <= limit; at += 2) {
        if (at + count > mixed.size())
            break;
        std::vector<int16_t> part(mixed.begin() + ptrdiff_t(at), mixed.begin() + ptrdiff_t(at + count));
        if (RKSoundMaxDifference(part, oracle, count) == 0)
            return ptrdiff_t(at);
    }
    return -1;
}

class RKWavePlayerTest : public ::testing::Test {
protected:
    RKWaveSource* Source(const char* name) { return new RKFileWaveSource(RKSoundFixture(name).c_str()); }
    // Plays on past the end: the player's thread marks it finished in its own time.
    void RunOut(RKWavePlayer* player, uint32_t ms)
    {
        RKSoundAdvance(ms);
        RKSoundAdvanceUntil([&] { return !player->IsPlaying() && player->IsFinished(); });
    }
    RKTestApp m_app;
};

TEST_F(RKWavePlayerTest, RangesSetTheBytes)
{
    RKWaveSource* source = Source("pcm16s44.wav");
    auto* player = new RKWavePlayer;
    ASSERT_TRUE(player->Open(source, 0, 500, -1));
    EXPECT_EQ(player->GetStartByte(), 88200u);
    EXPECT_EQ(player->GetEndByte(), 352800u);
    EXPECT_EQ(player->GetDuration(), 2000);
    EXPECT_EQ(player->GetBufferCount(), 8); // the file source's wish: 8 of 1 s
    player->Close();
    ASSERT_TRUE(player->Open(source, 0, 500, 1500));
    EXPECT_EQ(player->GetEndByte(), 264600u);
    player->Close();
    EXPECT_FALSE(player->Open(source, 0, 2000, 1000));
    EXPECT_FALSE(player->Open(source, 0, 1000, 1000));
    EXPECT_FALSE(player->Open(source, 0, 5000, -1));
    EXPECT_FALSE(player->IsOpen());
    // Stop when not playing does nothing.
    player->Stop();
    player->Release();
    source->Release();
}

TEST_F(RKWavePlayerTest, PlaysAsSoxDecodes)
{
    RKWaveSource* source = Source("pcm16s44_10s.wav");
    auto* player = new RKWavePlayer;
    ASSERT_TRUE(player->Open(source, 0, 0, -1));
    EXPECT_EQ(player->GetBufferCount(), 8);
    const uint64_t start = RKSoundAlign();
    player->Play(0);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_LE(player->GetQueuedCount(), 8);
    EXPECT_GE(player->GetQueuedCount(), 1);
    RKSoundAdvance(4000);
    EXPECT_NEAR(player->GetPosition(), 4000, 30);
    EXPECT_LE(player->GetQueuedCount(), 8);
    RunOut(player, 6500);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(player->IsFinished());
    EXPECT_EQ(player->GetPosition(), 0);
    const auto oracle = RKSoundRawFixture("pcm16s44_10s.raw");
    const auto mixed = RKSoundCaptured(start, 441000 + 44100);
    const ptrdiff_t at = FindExact(mixed, oracle, oracle.size(), 44100);
    ASSERT_GE(at, 0);
    EXPECT_LE(at, 2 * 1024); // starts within a mixer block
    EXPECT_EQ(RKSoundRms(mixed, size_t(at) + oracle.size(), 4410 * 2), 0.0);
    player->Close();
    player->Release();
    source->Release();
}

TEST_F(RKWavePlayerTest, TheMapperPlaysACompressedFormatAsFfmpegDecodesIt)
{
    // MPEG layer 3 inside the wave file: converted header by header.
    RKWaveSource* source = Source("mp3.wav");
    auto* player = new RKWavePlayer;
    ASSERT_TRUE(player->Open(source, 0, 0, -1));
    const uint64_t start = RKSoundAlign();
    player->Play(0);
    RKSoundAdvance(1000);
    EXPECT_NEAR(player->GetPosition(), 1000, 30);
    RunOut(player, 1500);
    EXPECT_TRUE(player->IsFinished());
    const auto oracle = RKSoundRawFixture("mp3.raw");
    ASSERT_GT(oracle.size(), 44100u * 2);
    const auto mixed = RKSoundCaptured(start, 44100 * 3);
    // Float decoding rounds to within one step of ffmpeg's, to the last
    // frame, which the range's last block brings out.
    const size_t count = oracle.size();
    ptrdiff_t found = -1;
    for (size_t at = 0; at <= 44100 && found < 0 && at + count <= mixed.size(); at += 2) {
        std::vector<int16_t> part(mixed.begin() + ptrdiff_t(at), mixed.begin() + ptrdiff_t(at + count));
        if (RKSoundMaxDifference(part, oracle, count) <= 1)
            found = ptrdiff_t(at);
    }
    EXPECT_GE(found, 0);
    player->Close();
    player->Release();
    source->Release();
}

TEST_F(RKWavePlayerTest, RepeatOnePlaysTheRangeTwice)
{
    RKWaveSource* source = Source("pcm16s44.wav");
    auto* player = new RKWavePlayer;
    ASSERT_TRUE(player->Open(source, 1, 500, 1000));
    const uint64_t start = RKSoundAlign();
    player->Play(1);
    RunOut(player, 1300);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(player->IsFinished());
    const auto all = RKSoundRawFixture("pcm16s44.raw");
    const std::vector<int16_t> range(all.begin() + 44100, all.begin() + 88200);
    const auto mixed = RKSoundCaptured(start, 44100 * 2);
    const ptrdiff_t at = FindExact(mixed, range, range.size(), 4096);
    ASSERT_GE(at, 0);
    // The second pass follows at once, then silence.
    std::vector<int16_t> second(mixed.begin() + at + 44100, mixed.begin() + at + 88200);
    EXPECT_EQ(RKSoundMaxDifference(second, range, range.size()), 0);
    EXPECT_EQ(RKSoundRms(mixed, size_t(at) + 88200, 4410 * 2), 0.0);
    player->Close();
    player->Release();
    source->Release();
}

TEST_F(RKWavePlayerTest, ConvertsOtherFormatsOnTheWay)
{
    RKWaveSource* source = Source("pcm16m22.wav");
    auto* player = new RKWavePlayer;
    ASSERT_TRUE(player->Open(source, 0, 0, -1));
    const uint64_t start = RKSoundAlign();
    player->Play(0);
    RunOut(player, 1200);
    EXPECT_FALSE(player->IsPlaying());
    // One second of tone at the source's level, both sides, then none.
    const auto decoded = RKSoundRawFixture("pcm16m22.raw");
    const double reference = RKSoundRms(decoded, 0, decoded.size());
    const auto energy = RKSoundEnergy(RKSoundCaptured(start, 44100 + 8820), 4410);
    for (size_t w = 1; w < 9; ++w)
        EXPECT_NEAR(std::sqrt(energy[w]), reference, reference * 0.05) << w;
    EXPECT_EQ(energy[11], 0.0);
    player->Close();
    player->Release();
    source->Release();
}

TEST_F(RKWavePlayerTest, StopEndsAtOnce)
{
    RKWaveSource* source = Source("pcm16s44_10s.wav");
    auto* player = new RKWavePlayer;
    ASSERT_TRUE(player->Open(source, -1, 0, -1));
    const uint64_t start = RKSoundAlign();
    player->Play(-1);
    RKSoundAdvance(500);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->IsFinished());
    const uint64_t stopped = RKSysAudioMixer::Get().GetFrame();
    RKSoundAdvance(300);
    EXPECT_EQ(RKSoundRms(RKSoundCaptured(stopped + 1024, 8820), 0, 8820 * 2), 0.0);
    EXPECT_GT(RKSoundRms(RKSoundCaptured(start, 8820), 0, 8820 * 2), 1000.0);
    player->Close();
    player->Release();
    source->Release();
}

} // namespace
