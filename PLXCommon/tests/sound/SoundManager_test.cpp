// The player's sound manager: its sound actions over channels that record
// what they are told, its choice of source and channel over tool-made sounds
// (on the disk and stored in a writer-made publication), played through the
// headless mixer; and the resource MIDI source.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Objects/PLXActionReceiverTable.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/Sound/IPLXSoundActionValues.h"
#include "PLXCommon/Sound/PLXResourceMidiSource.h"
#include "PLXCommon/Sound/PLXSoundManager.h"
#include "PLXCommon/Sound/RKInternalFileDSWaveChannel.h"
#include "PLXCommon/tests/PLXTestSoundAction.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKSndLib2/RKDSStreamingWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKDSWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKFileDSWaveChannel.h"
#include "rklib2/RKSndLib2/RKWavePlayer.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace SoundManagerTest {

class SoundEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 0);
        RKSysAudioMixer::Configure(RKSysAudioBackend::Headless);
        ASSERT_TRUE(RKSysAudioMixer::Get().Start());
        RKSysAudioMixer::Get().SetCapture(true);
    }
};
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new SoundEnvironment);

// The application: delayed actions are kept with their delays.
class SoundApp : public PLXTestApp {
public:
    ~SoundApp() override
    {
        for (auto& d : delayed)
            d.first->Release();
    }
    void ScheduleDelayed(PLXObjectAction* action, uint32_t delay) override { delayed.emplace_back(action, delay); }
    PLXResourceManager* GetResourceManager() override { return resources; }
    std::vector<std::pair<PLXObjectAction*, uint32_t>> delayed;
    PLXResourceManager* resources = nullptr;
};

using Completion = PLXTestCompletion;
using SoundAction = PLXTestSoundAction;

// A channel that records what it is told.
class RecordingChannel : public RKWaveChannel {
public:
    bool Open() override { return true; }
    void Close() override { playing = false; }
    bool Play(int32_t, int32_t, int32_t, int32_t left, int32_t right) override
    {
        SetVolume(left, right);
        playing = true;
        return true;
    }
    void Stop() override
    {
        ++stops;
        if (playing.exchange(false))
            if (RKSoundManager* m = GetManager())
                m->OnChannelFinished(this);
    }
    bool Pause() override { return ++pauses, true; }
    bool Resume() override { return ++resumes, true; }
    void SetVolume(int32_t l, int32_t r) override
    {
        left = l;
        right = r;
    }
    void GetVolume(int32_t& l, int32_t& r) override
    {
        l = RKClampPercent(left);
        r = RKClampPercent(right);
    }
    int32_t GetDuration() override { return 1000; }
    bool IsPlaying() override { return playing; }
    int32_t GetPosition() override { return 0; }

    std::atomic<bool> playing{false};
    int32_t left = -1, right = -1, stops = 0, pauses = 0, resumes = 0;
};

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetCurrentTime(1000);
        manager = std::make_unique<PLXSoundManager>();
    }
    void TearDown() override
    {
        manager->StopAll();
        manager->UseWavePlayer();
        manager.reset();
    }
    // A recording channel added at the number in DirectSound mode; its play number.
    int32_t AddRecording(int32_t number, RecordingChannel*& out)
    {
        out = new RecordingChannel;
        out->AddRef(); // the test's
        kept.push_back(out);
        const int32_t play = manager->AddWaveChannel(out, &number, nullptr);
        manager->StartWave(play, 0, 0, -1, 90, 90);
        return play;
    }
    int32_t Deliver(SoundAction& action) { return manager->ReceiveAction(&action, nullptr); }
    void DeliverDelayed()
    {
        auto delayed = std::move(app.delayed);
        app.delayed.clear();
        for (auto& d : delayed) {
            manager->ReceiveAction(d.first, nullptr);
            d.first->Release();
        }
    }

    SoundApp app;
    std::unique_ptr<PLXSoundManager> manager;
    std::vector<RecordingChannel*> kept;
    Completion done;

public:
    ~SoundManagerTest() override
    {
        for (RecordingChannel* c : kept)
            c->Release();
    }
};

TEST_F(SoundManagerTest, ReceiverAndCodes)
{
    EXPECT_TRUE(manager->IsRegistered());
    EXPECT_EQ(app.GetActionReceiverTable()->Find(PLXSoundManager::kCode, PLXObjectCode::Zero(), PLXObjectCode::Zero()),
              static_cast<PLXActionReceiver*>(manager.get()));
    // Codes it does not know are not handled, and say nothing.
    for (int32_t code : {330, 0, 1103, 1119, 1122, -1}) {
        SoundAction a(code, &done);
        EXPECT_EQ(Deliver(a), 0) << code;
    }
    EXPECT_TRUE(done.results.empty());
    // The drive door completes at once; an old stop that is no sound action stops everything.
    SoundAction eject(352, &done);
    EXPECT_EQ(Deliver(eject), 1);
    EXPECT_EQ(done.results, std::vector<int32_t>{1});
    ASSERT_TRUE(manager->UseDirectSound(nullptr));
    RecordingChannel* c = nullptr;
    AddRecording(8, c);
    PLXObjectAction plain;
    plain.SetActionCode(201);
    EXPECT_EQ(manager->ReceiveAction(&plain, nullptr), 1);
    EXPECT_GE(c->stops, 1);
    EXPECT_FALSE(c->playing);
    manager.reset();
    EXPECT_EQ(app.GetActionReceiverTable()->Find(PLXSoundManager::kCode, PLXObjectCode::Zero(), PLXObjectCode::Zero()),
              nullptr);
    manager = std::make_unique<PLXSoundManager>();
}

TEST_F(SoundManagerTest, VolumeTargetsModesAndClamps)
{
    ASSERT_TRUE(manager->UseDirectSound(nullptr));
    RecordingChannel* c = nullptr;
    AddRecording(8, c);
    manager->SetMasterWaveVolume(90, 90);
    const struct {
        int32_t target, mode, volume, channel;
        int32_t master, channelLeft, midi, cd;
    } cases[] = {
        {0, 1, 30, -1, 100, 90, 100, 100},   // 90 + 30, clamped
        {0, 0, -20, -1, 0, 90, 100, 100},    // clamped up
        {2, 1, 30, 8, 0, 120, 100, 100},     // the channel is passed 120
        {2, 0, 40, 8, 0, 40, 100, 100},
        {3, 0, 40, -1, 0, 40, 40, 100},
        {3, 1, 15, -1, 0, 40, 55, 100},
        {4, 0, 25, -1, 0, 40, 55, 25},
        {1, 0, 70, -1, 0, 40, 55, 25},       // no such target: nothing changes
        {2, 0, 70, 9, 0, 40, 55, 25},        // an empty cell
        {2, 0, 70, -1, 0, 40, 55, 25},       // numbers outside the table
        {2, 0, 70, 1 << 30, 0, 40, 55, 25},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.target) + "/" + std::to_string(k.mode) + "/" + std::to_string(k.volume));
        done.results.clear();
        SoundAction a(300, &done);
        a.target = k.target;
        a.mode = k.mode;
        a.volume = int16_t(k.volume);
        a.channel = k.channel;
        EXPECT_EQ(Deliver(a), 1);
        EXPECT_EQ(done.results, std::vector<int32_t>{1});
        EXPECT_EQ(manager->GetMasterWaveVolume(), k.master);
        EXPECT_EQ(c->left, k.channelLeft);
        EXPECT_EQ(manager->GetMidiVolume(), k.midi);
        EXPECT_EQ(manager->GetCDVolume(), k.cd);
    }
    // With a fade the completion waits for the fade's end.
    done.results.clear();
    SoundAction fade(300, &done);
    fade.target = 0;
    fade.volume = 80;
    fade.fade = 1000;
    Deliver(fade);
    EXPECT_TRUE(done.results.empty());
    app.Pass(1250);
    EXPECT_EQ(manager->GetMasterWaveVolume(), 20);
    EXPECT_TRUE(done.results.empty());
    app.Pass(2000);
    EXPECT_EQ(manager->GetMasterWaveVolume(), 80);
    EXPECT_EQ(done.results, std::vector<int32_t>{1});
}

TEST_F(SoundManagerTest, StopsWithFadesAndTheirZeroFadeCopies)
{
    ASSERT_TRUE(manager->UseDirectSound(nullptr));
    RecordingChannel *a = nullptr, *b = nullptr;
    AddRecording(8, a);
    AddRecording(9, b);
    // Every channel over 2,000 ms: complete at once, stopped by the copy 2,000 ms later.
    SoundAction all(1100, &done);
    all.scope = 0;
    all.fade = 2000;
    EXPECT_EQ(Deliver(all), 1);
    EXPECT_EQ(done.results, std::vector<int32_t>{1});
    ASSERT_EQ(app.delayed.size(), 1u);
    EXPECT_EQ(app.delayed[0].second, 2000u);
    EXPECT_EQ(dynamic_cast<IPLXSoundActionValues*>(app.delayed[0].first)->GetSoundFadeDuration(), 0);
    app.Pass(2000);
    EXPECT_EQ(a->left, 45); // half way down
    EXPECT_TRUE(a->playing && b->playing);
    app.Pass(3000);
    EXPECT_EQ(a->left, 0);
    DeliverDelayed();
    EXPECT_FALSE(a->playing || b->playing);
    EXPECT_EQ(done.results.size(), 1u); // the copy reports to nobody

    // One channel: completion when its fade ends.
    done.results.clear();
    AddRecording(8, a);
    SoundAction one(1100, &done);
    one.scope = 2;
    one.channel = 8;
    one.fade = 500;
    Deliver(one);
    EXPECT_TRUE(done.results.empty());
    ASSERT_EQ(app.delayed.size(), 1u);
    app.Pass(3600);
    EXPECT_EQ(done.results, std::vector<int32_t>{1});
    EXPECT_TRUE(a->playing);
    DeliverDelayed();
    EXPECT_FALSE(a->playing);

    // At once; an empty cell, a cell outside the table, a scope of nothing: complete at once.
    AddRecording(8, a);
    for (auto [scope, channel] : {std::pair{2, 8}, std::pair{2, 12}, std::pair{2, -1}, std::pair{1, 8},
                                  std::pair{7, 8}}) {
        done.results.clear();
        SoundAction s(201, &done);
        s.scope = scope;
        s.channel = channel;
        EXPECT_EQ(Deliver(s), 1);
        EXPECT_EQ(done.results, std::vector<int32_t>{1}) << scope << "/" << channel;
    }
    EXPECT_FALSE(a->playing);
    EXPECT_TRUE(app.delayed.empty());

    // MIDI and CD: at once, or after a fade and its copy.
    uint32_t clock = 5000;
    for (int32_t code : {1101, 1102}) {
        app.Pass(clock += 1000);
        done.results.clear();
        SoundAction now(code, &done);
        Deliver(now);
        EXPECT_EQ(done.results, std::vector<int32_t>{1});
        done.results.clear();
        SoundAction later(code, &done);
        later.fade = 300;
        Deliver(later);
        EXPECT_TRUE(done.results.empty());
        ASSERT_EQ(app.delayed.size(), 1u);
        EXPECT_EQ(app.delayed[0].second, 300u);
        app.Pass(clock += 400);
        EXPECT_EQ(done.results, std::vector<int32_t>{1}) << code;
        DeliverDelayed();
        manager->SetMasterMidiVolume(100, 100);
        manager->SetMasterCDVolume(100, 100);
    }
}

TEST_F(SoundManagerTest, PauseAndResumeByScope)
{
    ASSERT_TRUE(manager->UseDirectSound(nullptr));
    RecordingChannel *a = nullptr, *b = nullptr;
    AddRecording(8, a);
    AddRecording(10, b);
    SoundAction pause(1120, &done);
    pause.scope = 0;
    Deliver(pause);
    EXPECT_EQ(a->pauses, 1);
    EXPECT_EQ(b->pauses, 1);
    SoundAction resume(1121, &done);
    resume.scope = 2;
    resume.channel = 10;
    Deliver(resume);
    EXPECT_EQ(a->resumes, 0);
    EXPECT_EQ(b->resumes, 1);
    resume.channel = 9; // empty: still complete
    Deliver(resume);
    resume.scope = 5;
    Deliver(resume);
    EXPECT_EQ(done.results, std::vector<int32_t>(4, 1));
}

// Tool-made sounds beside and inside a writer-made publication.
class PlayWaveTest : public SoundManagerTest {
protected:
    void SetUp() override
    {
        SoundManagerTest::SetUp();
        path = RKTestWritePublication(dir, "container plain version 0x5000100\n"
                                           "resource 7 file \"" + RKSoundFixture("sound.mp3") + "\"\n"
                                           "resource 8 chars \"no sound here at all\"\n"
                                           "resource 5 rmid \"" + RKSoundFixture("smf0.mid") + "\"\n"
                                           "resource 6 file \"" + RKSoundFixture("smf0.mid") + "\"\n");
        ASSERT_FALSE(path.empty());
        PLXResourceIdentifier main;
        main.SetFileName(path.c_str(), -1);
        pool = std::make_unique<PLXCompiledFilePool>(main, &files);
        app.SetCompiledFile(pool.get());
        app.SetFileManager(&files);
    }
    void TearDown() override
    {
        SoundManagerTest::TearDown();
        app.SetCompiledFile(nullptr);
    }
    static PLXResourceIdentifier File(const std::string& name)
    {
        PLXResourceIdentifier id;
        id.SetFileName(RKSoundFixture(name).c_str(), -1);
        return id;
    }
    static PLXResourceIdentifier Internal(int32_t number, uint32_t type)
    {
        PLXResourceIdentifier id;
        id.SetResource(number, 0);
        id.SetType(type);
        return id;
    }
    RKWaveChannel* ChannelAt(int32_t number)
    {
        RKSoundManager::ChannelData* record = manager->GetChannelAt(number, nullptr);
        return record ? record->channel : nullptr;
    }

    RKTestTempDir dir;
    std::string path;
    PLXFileManager files;
    std::unique_ptr<PLXCompiledFilePool> pool;
};

TEST_F(PlayWaveTest, ChoiceByTypeDecodeFlagAndPlace)
{
    // As the player starts: DirectSound from the first play on.
    manager->UseDirectSoundOnFirstPlay();
    EXPECT_FALSE(manager->IsDirectSoundMode());
    enum Kind { Whole, Streaming, Graph, Stored };
    const struct {
        PLXResourceIdentifier sound;
        bool decodeWhole;
        Kind kind;
    } cases[] = {
        {File("pcm16s44.wav"), true, Whole},       {File("pcm16s44.wav"), false, Streaming},
        {File("stereo.ogg"), true, Whole},         {File("stereo.ogg"), false, Streaming},
        {File("sound.wma"), true, Whole},          {File("sound.wma"), false, Graph},
        {File("sound.mp3"), true, Whole},          {File("sound.mp3"), false, Graph},
        {File("sound.m4a"), false, Graph},         {Internal(7, PLXResourceType::Mp3), true, Stored},
        {Internal(7, PLXResourceType::Mp3), false, Stored},
    };
    int32_t number = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound.GetName().GetText() + std::string(c.decodeWhole ? " whole" : " streamed"));
        int32_t channel = number++;
        const int32_t play = manager->PlayWave(c.sound, &channel, nullptr, c.decodeWhole, 0, -1);
        ASSERT_GT(play, 0);
        EXPECT_TRUE(manager->IsDirectSoundMode());
        RKWaveChannel* made = ChannelAt(channel);
        switch (c.kind) {
        case Whole:
            EXPECT_NE(dynamic_cast<RKDSWaveSourceChannel*>(made), nullptr);
            break;
        case Streaming:
            EXPECT_NE(dynamic_cast<RKDSStreamingWaveSourceChannel*>(made), nullptr);
            break;
        case Graph:
            EXPECT_NE(dynamic_cast<RKFileDSWaveChannel*>(made), nullptr);
            break;
        case Stored:
            EXPECT_NE(dynamic_cast<RKInternalFileDSWaveChannel*>(made), nullptr);
            break;
        }
        int32_t remembered = 0;
        ASSERT_TRUE(manager->FindResourceChannel(c.sound, remembered));
        EXPECT_EQ(remembered, c.decodeWhole ? channel : -1);
        PLXResourceIdentifier held;
        ASSERT_TRUE(manager->FindChannelResource(channel, held));
        EXPECT_EQ(held == c.sound, c.decodeWhole);
        manager->ReleaseWave(play);
    }
    // Nothing playable, nothing to play, no pool: no play.
    int32_t channel = 40;
    EXPECT_EQ(manager->PlayWave(Internal(8, PLXResourceType::Mp3), &channel, nullptr, false, 0, -1), 0);
    EXPECT_EQ(manager->PlayWave(Internal(99, PLXResourceType::Mp3), &channel, nullptr, false, 0, -1), 0);
    EXPECT_EQ(manager->PlayWave(File("missing.mp3"), &channel, nullptr, false, 0, -1), 0);
    app.SetCompiledFile(nullptr);
    EXPECT_EQ(manager->PlayWave(Internal(7, PLXResourceType::Mp3), &channel, nullptr, false, 0, -1), 0);
}

TEST_F(PlayWaveTest, DecodedWholeSoundIsCopiedWhileItsChannelHoldsIt)
{
    ASSERT_TRUE(manager->UseDirectSound(nullptr));
    const PLXResourceIdentifier wave = File("pcm16s44.wav");
    int32_t first = 8;
    ASSERT_GT(manager->PlayWave(wave, &first, nullptr, true, 0, -1), 0);
    int32_t second = 9;
    ASSERT_GT(manager->PlayWave(wave, &second, nullptr, true, 0, -1), 0);
    auto* copy = dynamic_cast<RKDSWaveSourceChannel*>(ChannelAt(9));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->SharedData());
    // Again on its own number: that channel went first, so it decodes again.
    ASSERT_GT(manager->PlayWave(wave, &second, nullptr, true, 0, -1), 0);
    EXPECT_FALSE(dynamic_cast<RKDSWaveSourceChannel*>(ChannelAt(9))->SharedData());
    // Another sound took the number: decoded again.
    int32_t other = 9;
    ASSERT_GT(manager->PlayWave(File("pcm16m22.wav"), &other, nullptr, true, 0, -1), 0);
    int32_t again = 10;
    ASSERT_GT(manager->PlayWave(wave, &again, nullptr, true, 0, -1), 0);
    EXPECT_FALSE(dynamic_cast<RKDSWaveSourceChannel*>(ChannelAt(10))->SharedData());
    // A streamed play forgets the decoded one.
    int32_t streamed = 11;
    ASSERT_GT(manager->PlayWave(wave, &streamed, nullptr, false, 0, -1), 0);
    int32_t later = 12;
    ASSERT_GT(manager->PlayWave(wave, &later, nullptr, true, 0, -1), 0);
    EXPECT_FALSE(dynamic_cast<RKDSWaveSourceChannel*>(ChannelAt(12))->SharedData());
}

TEST_F(PlayWaveTest, WavePlayerModeUsesIndexZero)
{
    ASSERT_FALSE(manager->IsDirectSoundMode());
    int32_t channel = 8;
    const int32_t first = manager->PlayWave(File("pcm16s44.wav"), &channel, nullptr, true, 0, -1);
    ASSERT_GT(first, 0);
    EXPECT_EQ(channel, 8); // not used in this mode
    int32_t play = 0;
    ASSERT_NE(manager->GetChannelAt(0, &play), nullptr);
    EXPECT_EQ(play, first);
    EXPECT_EQ(manager->GetChannelAt(8, nullptr), nullptr);
    EXPECT_TRUE(manager->GetWavePlayer()->IsOpen());
    // The next play replaces it; an internal wave is read from the publication.
    const int32_t second = manager->PlayWave(File("pcm16m22.wav"), nullptr, nullptr, false, 0, -1);
    EXPECT_EQ(second, first + 1);
    manager->GetChannelAt(0, &play);
    EXPECT_EQ(play, second);
    EXPECT_EQ(manager->PlayWave(Internal(8, PLXResourceType::Wave), nullptr, nullptr, true, 0, -1), 0);
}

TEST_F(PlayWaveTest, InternalSoundPlaysAsFfmpegDecodesIt)
{
    ASSERT_TRUE(manager->UseDirectSound(nullptr));
    std::vector<int16_t> reference = RKSoundRawFixture("sound.mp3.44s.raw");
    int32_t channel = 8;
    const uint64_t start = RKSoundAlign();
    const int32_t play = manager->PlayWave(Internal(7, PLXResourceType::Mp3), &channel, nullptr, false, 0, -1);
    ASSERT_GT(play, 0);
    EXPECT_NEAR(manager->StartWave(play, 0, 0, -1, 100, 100), 2037, 1); // its length
    RKWaveChannel* made = ChannelAt(channel);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(RKSoundAdvanceUntil([&] { return !made->IsPlaying(); }));
    std::vector<int16_t> mix = RKSoundCaptured(start, reference.size() / 2 + 4096);
    // The play starts within a block of the aligned frame.
    int64_t offset = -1;
    for (int64_t off = 0; off < 2048 && offset < 0; ++off)
        if (RKSoundMaxDifference(std::vector<int16_t>(mix.begin() + off * 2, mix.end()), reference, 20000) <= 1)
            offset = off;
    ASSERT_GE(offset, 0);
    std::vector<int16_t> aligned(mix.begin() + offset * 2, mix.end());
    EXPECT_LE(RKSoundMaxDifference(aligned, reference, reference.size()), 1);
}

TEST_F(PlayWaveTest, ResourceMidiSourceUnwrapsRmid)
{
    // Where the file lies: the worked values.
    std::vector<uint8_t> bytes(1020, 0x55);
    std::memcpy(bytes.data(), "RIFF", 4);
    std::memcpy(bytes.data() + 8, "RMID", 4);
    const struct {
        uint32_t size, stated;
        bool riff, ok;
        uint32_t offset, length;
    } cases[] = {
        {1020, 1000, true, true, 20, 1000}, {1020, 5000, true, true, 20, 1000}, {20, 0, false, true, 0, 20},
        {19, 0, false, false, 0, 0},        {20, 7, true, true, 20, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b(bytes.begin(), bytes.begin() + c.size);
        if (!c.riff)
            b[0] = 'M';
        if (c.size >= 20)
            for (int i = 0; i < 4; ++i)
                b[16 + size_t(i)] = uint8_t(c.stated >> (8 * i));
        uint32_t offset = 99, length = 99;
        EXPECT_EQ(PLXResourceMidiSource::FindMidiData(b.data(), c.size, offset, length), c.ok) << c.size;
        if (c.ok) {
            EXPECT_EQ(offset, c.offset);
            EXPECT_EQ(length, c.length);
        }
    }

    // The wrapped resource gives the plain file's bytes; both play.
    PLXResourceManager resources(&app);
    app.resources = &resources;
    const std::vector<uint8_t> smf = RKSoundReadBytes(RKSoundFixture("smf0.mid"));
    std::vector<std::vector<uint8_t>> given;
    for (int32_t number : {5, 6}) {
        const int32_t handle = resources.OpenResource(Internal(number, PLXResourceType::Midi), -1);
        ASSERT_NE(handle, -1);
        auto* source = new PLXResourceMidiSource(handle);
        ASSERT_TRUE(source->Open());
        EXPECT_TRUE(source->IsLocked());
        int32_t size = 0;
        const uint8_t* data = source->GetData(&size);
        given.emplace_back(data, data + size);
        source->Close();
        EXPECT_FALSE(source->IsLocked());
        int32_t playNumber = 0;
        EXPECT_GT(manager->PlayMidi(source, &playNumber, 0, 0, -1, 100, nullptr), 0);
        manager->StopMidi(-1);
        source->Release();
    }
    EXPECT_EQ(given[0], smf);
    EXPECT_EQ(given[1], smf);
    app.resources = nullptr;
}

} // namespace SoundManagerTest
