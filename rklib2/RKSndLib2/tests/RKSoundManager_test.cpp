// The sound manager: play numbers, the channel table, volumes against the
// mixer lines, fades on the application clock, and the reports.
#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

#include "platform/RKSysAudioMixer.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKSndLib2/RKDSStreamingWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKDSWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKFileWaveSource.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKSndLib2/RKWavePlayer.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"

namespace {

class Recorder : public RKSoundNotifyCallback {
public:
    void OnSoundEvent(int32_t code, int32_t playNumber) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back({code, playNumber});
    }
    std::vector<std::pair<int32_t, int32_t>> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int32_t, int32_t>> m_events;
};

using EventList = std::vector<std::pair<int32_t, int32_t>>;

class RKSoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app.Pass(1000);
        m_manager = new RKSoundManager;
        m_app.SetSoundManager(m_manager);
    }
    void TearDown() override
    {
        m_app.SetSoundManager(nullptr);
        delete m_manager;
    }
    RKWaveChannel* Channel(const char* name, bool streaming = false, int32_t to = -1)
    {
        RKWaveSource* source = new RKFileWaveSource(RKSoundFixture(name).c_str());
        RKWaveChannel* channel;
        if (streaming)
            channel = new RKDSStreamingWaveSourceChannel(m_manager->GetDirectSound(), source, 0, to);
        else
            channel = new RKDSWaveSourceChannel(m_manager->GetDirectSound(), source, 0, to);
        source->Release();
        return channel;
    }
    void RunOut(int32_t playNumber, uint32_t ms)
    {
        RKSoundAdvance(ms);
        int32_t index = -1;
        for (int i = 0; i < 300; ++i) {
            RKSoundManager::ChannelData* record = m_manager->FindWave(playNumber, &index);
            if (!record || !record->channel || !record->channel->IsPlaying())
                break;
            RKSoundAdvance(10);
        }
    }

    RKTestApp m_app;
    RKSoundManager* m_manager = nullptr;
};

TEST_F(RKSoundManagerTest, PlayNumbersAndChannels)
{
    ASSERT_TRUE(m_manager->UseDirectSound(nullptr));
    int32_t number = -1;
    EXPECT_EQ(m_manager->AddWaveChannel(Channel("pcm16s44.wav"), &number, nullptr), 11);
    EXPECT_EQ(number, 8);
    number = -1;
    EXPECT_EQ(m_manager->AddWaveChannel(Channel("pcm16s44.wav"), &number, nullptr), 12);
    EXPECT_EQ(number, 9);
    number = -1;
    EXPECT_EQ(m_manager->AddWaveChannel(Channel("pcm16s44.wav"), &number, nullptr), 13);
    EXPECT_EQ(number, 10);
    // A numbered channel replaces the one there; a channel that does not
    // open takes no number of the table.
    number = 9;
    EXPECT_EQ(m_manager->AddWaveChannel(Channel("pcm16s44.wav"), &number, nullptr), 14);
    EXPECT_FALSE(m_manager->IsWaveActive(12));
    EXPECT_TRUE(m_manager->IsWaveActive(14));
    number = -1;
    EXPECT_EQ(m_manager->AddWaveChannel(Channel("missing.wav"), &number, nullptr), 0);
    number = 5000;
    EXPECT_EQ(m_manager->AddWaveChannel(Channel("pcm16s44.wav"), &number, nullptr), 0);

    EXPECT_EQ(m_manager->StartWave(11, -1, 0, -1, 100, 100), -1);
    EXPECT_EQ(m_manager->StartWave(13, 0, 0, -1, 100, 100), 2000);
    EXPECT_EQ(m_manager->StartWave(99, 0, 0, -1, 100, 100), 0);
    RKSoundAdvance(100);
    EXPECT_GT(m_manager->GetWavePosition(11), 0);
    m_manager->StopWave(-1); // no such play: nothing happens
    EXPECT_GT(m_manager->GetWavePosition(11), 0);
    // −2 stops every channel first, then takes the first free one.
    number = -2;
    // (The channel that did not open used up number 15.)
    EXPECT_EQ(m_manager->AddWaveChannel(Channel("pcm16s44.wav"), &number, nullptr), 16);
    EXPECT_EQ(number, 11);
    EXPECT_EQ(m_manager->GetWavePosition(11), -1);
    EXPECT_EQ(m_manager->GetWavePosition(13), -1);
    EXPECT_TRUE(m_manager->ReleaseWave(13));
    EXPECT_FALSE(m_manager->ReleaseWave(13));
    m_manager->ReleaseAllChannels();
    EXPECT_FALSE(m_manager->IsWaveActive(11));
}

TEST_F(RKSoundManagerTest, ReportsStartAndEndOfPlays)
{
    ASSERT_TRUE(m_manager->UseDirectSound(nullptr));
    Recorder recorder;
    int32_t number = -1;
    const int32_t whole = m_manager->AddWaveChannel(Channel("pcm16s44.wav", false, 300), &number, &recorder);
    number = -1;
    const int32_t streamed = m_manager->AddWaveChannel(Channel("pcm16s44.wav", true, 400), &number, &recorder);
    ASSERT_GT(whole, 0);
    ASSERT_GT(streamed, 0);
    RKSoundAlign();
    EXPECT_EQ(m_manager->StartWave(whole, 0, 0, -1, 100, 100), 300);
    EXPECT_EQ(m_manager->StartWave(streamed, 1, 0, -1, 100, 100), 800);
    RunOut(whole, 400);
    RunOut(streamed, 500);
    auto events = recorder.Events();
    // Each play starts once and ends once.
    auto count = [&](int32_t code, int32_t play) {
        return std::count(events.begin(), events.end(), std::pair{code, play});
    };
    EXPECT_EQ(count(RK_SOUND_WAVE_STARTED, whole), 1);
    EXPECT_EQ(count(RK_SOUND_WAVE_FINISHED, whole), 1);
    EXPECT_EQ(count(RK_SOUND_WAVE_STARTED, streamed), 1);
    EXPECT_EQ(count(RK_SOUND_WAVE_FINISHED, streamed), 1);
    EXPECT_EQ(events.size(), 4u);

    // Released when done: the channel goes once the play ends.
    EXPECT_EQ(m_manager->StartWave(whole, 0, 0, -1, 100, 100), 300);
    m_manager->ReleaseWaveWhenDone(whole);
    RKSoundManager::ChannelData* record = m_manager->FindWave(whole, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->channel, nullptr);
    RunOut(whole, 400);
    record = m_manager->FindWave(whole, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->channel, nullptr);
    m_manager->ReleaseAllChannels();
}

TEST_F(RKSoundManagerTest, DestroyedCallbacksAreForgotten)
{
    ASSERT_TRUE(m_manager->UseDirectSound(nullptr));
    auto* recorder = new Recorder;
    int32_t number = -1;
    const int32_t play = m_manager->AddWaveChannel(Channel("pcm16s44.wav", false, 200), &number, recorder);
    m_manager->FadeWaveVolume(1000, 10, -1, recorder, false);
    m_manager->StartWave(play, 0, 0, -1, 100, 100);
    delete recorder; // before the play ends and before the fade does
    RunOut(play, 300);
    m_app.Pass(3000);
    bool keep = true;
    m_manager->Update(3000, keep);
    EXPECT_FALSE(keep);
    EXPECT_EQ(m_manager->GetMasterWaveVolume(), 10);
    m_manager->ReleaseAllChannels();
}

TEST_F(RKSoundManagerTest, FadesRunOnTheApplicationClock)
{
    ASSERT_TRUE(m_manager->UseDirectSound(nullptr));
    Recorder first, second;
    // No time at all: the end at once.
    m_manager->FadeWaveVolume(0, 50, -1, &first, false);
    EXPECT_EQ(first.Events(), (EventList{{RK_SOUND_FADE_ENDED, 0}}));
    EXPECT_EQ(m_manager->GetMasterWaveVolume(), 50);

    m_manager->SetMasterWaveVolume(20, -1);
    m_app.Pass(2000);
    m_manager->FadeWaveVolume(1000, 80, -1, &first, false);
    m_app.Pass(2250);
    bool keep = false;
    m_manager->Update(2250, keep);
    EXPECT_TRUE(keep);
    EXPECT_EQ(m_manager->GetMasterWaveVolume(), 35);
    // A second fade ends the first, which is told so.
    m_manager->FadeWaveVolume(500, 0, -1, &second, false);
    EXPECT_EQ(first.Events().size(), 2u);
    EXPECT_TRUE(second.Events().empty());
    m_app.Pass(2500);
    m_manager->Update(2500, keep);
    EXPECT_EQ(m_manager->GetMasterWaveVolume(), 18);
    m_app.Pass(2800);
    m_manager->Update(2800, keep);
    EXPECT_FALSE(keep);
    EXPECT_EQ(m_manager->GetMasterWaveVolume(), 0);
    EXPECT_EQ(second.Events(), (EventList{{RK_SOUND_FADE_ENDED, 0}}));

    // A channel's own fade changes its volume, not the master.
    m_manager->SetMasterWaveVolume(100, -1);
    int32_t number = -1;
    const int32_t play = m_manager->AddWaveChannel(Channel("pcm16s44.wav"), &number, nullptr);
    m_manager->SetWaveVolume(play, 100, -1, false);
    EXPECT_TRUE(m_manager->FadeWaveVolume(1000, 0, play, nullptr, false));
    m_app.Pass(3300);
    m_manager->Update(3300, keep);
    EXPECT_TRUE(keep);
    EXPECT_EQ(m_manager->GetWaveVolume(play, false), 50);
    EXPECT_EQ(m_manager->GetWaveVolume(number, true), 50);
    EXPECT_EQ(m_manager->GetMasterWaveVolume(), 100);
    // A channel released in the middle of its fade: the fade has ended for
    // whoever waits on it.
    Recorder cut;
    EXPECT_TRUE(m_manager->FadeWaveVolume(1000, 0, play, &cut, false));
    m_manager->ReleaseWave(play);
    EXPECT_EQ(cut.Events(), (EventList{{RK_SOUND_FADE_ENDED, 0}}));
    m_manager->ReleaseAllChannels();
}

TEST_F(RKSoundManagerTest, VolumesArePercentagesOfTheStartUpLevels)
{
    // A fresh manager over a wave line at 40,000 of 65,535.
    m_app.SetSoundManager(nullptr);
    delete m_manager;
    ASSERT_TRUE(RKSysSetMixerLineVolume(RK_MIXER_LINE_WAVE, 40000, 40000));
    m_manager = new RKSoundManager;
    m_app.SetSoundManager(m_manager);
    EXPECT_EQ(m_manager->GetStartupWaveLevel(), 40000u | (40000u << 16));
    EXPECT_EQ(m_manager->GetMasterWaveVolume(), 61);
    m_manager->SetMasterWaveVolume(50, -1);
    uint32_t left = 0, right = 0;
    ASSERT_TRUE(RKSysGetMixerLineVolume(RK_MIXER_LINE_WAVE, left, right));
    EXPECT_EQ(left, 20000u);
    EXPECT_EQ(right, 20000u);
    m_manager->SetMasterWaveVolume(150, 30);
    ASSERT_TRUE(RKSysGetMixerLineVolume(RK_MIXER_LINE_WAVE, left, right));
    EXPECT_EQ(left, 40000u);
    EXPECT_EQ(right, 12000u);
    // The start-up levels come back when the manager goes.
    m_app.SetSoundManager(nullptr);
    delete m_manager;
    ASSERT_TRUE(RKSysGetMixerLineVolume(RK_MIXER_LINE_WAVE, left, right));
    EXPECT_EQ(left, 40000u);
    ASSERT_TRUE(RKSysSetMixerLineVolume(RK_MIXER_LINE_WAVE, 65535, 65535));
    m_manager = new RKSoundManager;
    m_app.SetSoundManager(m_manager);
    EXPECT_EQ(m_manager->GetMasterWaveVolume(), 100);
}

TEST_F(RKSoundManagerTest, TheMasterLineScalesTheMix)
{
    ASSERT_TRUE(m_manager->UseDirectSound(nullptr));
    int32_t number = -1;
    const int32_t play = m_manager->AddWaveChannel(Channel("pcm16s44.wav"), &number, nullptr);
    m_manager->SetMasterWaveVolume(50, -1);
    const uint64_t start = RKSoundAlign();
    m_manager->StartWave(play, 0, 0, -1, 100, 100);
    RunOut(play, 2100);
    const auto oracle = RKSoundRawFixture("pcm16s44.raw");
    const auto mixed = RKSoundCaptured(start, 88200 + 4410);
    // Half the level of the line: half the amplitude, within a step.
    const double ratio = RKSoundRms(mixed, 0, oracle.size()) / RKSoundRms(oracle, 0, oracle.size());
    EXPECT_NEAR(ratio, 0.5, 0.01);
    m_manager->SetMasterWaveVolume(100, -1);
    m_manager->ReleaseAllChannels();
}

TEST_F(RKSoundManagerTest, WavePlayerModeKeepsOnePlay)
{
    m_manager->UseWavePlayer();
    EXPECT_FALSE(m_manager->IsDirectSoundMode());
    Recorder recorder;
    const int32_t play = m_manager->AddWaveChannel(nullptr, nullptr, &recorder);
    EXPECT_EQ(play, 11);
    RKWaveSource* source = new RKFileWaveSource(RKSoundFixture("pcm16s44.wav").c_str());
    ASSERT_TRUE(m_manager->GetWavePlayer()->Open(source, 0, 0, 500));
    source->Release();
    // A per-play volume is the master's in this mode.
    m_manager->SetWaveVolume(play, 70, -1, false);
    EXPECT_EQ(m_manager->GetMasterWaveVolume(), 70);
    EXPECT_EQ(m_manager->StartWave(play + 1, 0, 0, -1, 100, 100), 0);
    EXPECT_EQ(m_manager->StartWave(play, 0, 0, -1, 100, 100), 2000);
    EXPECT_EQ(m_manager->GetMasterWaveVolume(), 100);
    RKSoundAdvance(100);
    EXPECT_GE(m_manager->GetWavePosition(play), 0);
    RKSoundAdvance(600);
    // The finished event comes from the player's thread once it has seen the end.
    EXPECT_TRUE(RKSoundAdvanceUntil([&] { return recorder.Events().size() >= 2; }));
    EXPECT_EQ(recorder.Events(), (EventList{{RK_SOUND_WAVE_STARTED, 11}, {RK_SOUND_WAVE_FINISHED, 11}}));
    // A second play takes the record and a new number.
    EXPECT_EQ(m_manager->AddWaveChannel(nullptr, nullptr, nullptr), 12);
    EXPECT_FALSE(m_manager->IsWaveActive(11));
    m_manager->ReleaseAllChannels();
}

} // namespace
