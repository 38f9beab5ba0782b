// The wave, MIDI and CD-audio objects over the player's sound manager and
// the headless mixer: tool-made sounds played by requests, what the mix
// holds and when, waits that end with the sound or at once on failure,
// fades and the stops they schedule, reports from the sound threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PLXCommon/Actions/PLXSoundObjectAction.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Objects/PLXPlayerCDAudioObject.h"
#include "PLXCommon/Objects/PLXPlayerMidiObject.h"
#include "PLXCommon/Objects/PLXPlayerWaveObject.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/Sound/PLXSoundManager.h"
#include "PLXCommon/tests/PLXTestSoundAction.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace SoundObjectsTest {

class ObjectsApp : public PLXTestApp {
public:
    ~ObjectsApp() override { Clear(); }
    RKSoundManager* GetSoundManager() override { return manager; }
    PLXSoundManager* GetPlayerSoundManager() override { return manager; }
    PLXResourceManager* GetResourceManager() override { return resources; }
    void ScheduleDelayed(PLXObjectAction* action, uint32_t delay) override
    {
        std::lock_guard<std::mutex> hold(lock);
        delayed.emplace_back(action, delay);
    }
    // Kept with a reference, as the player's queue does, with the thread.
    int32_t PostRequest(PLXObjectAction* action) override
    {
        std::lock_guard<std::mutex> hold(lock);
        action->AddRef();
        inbox.push_back(action);
        threads.push_back(std::this_thread::get_id());
        return 1;
    }
    std::vector<PLXObjectAction*> TakeInbox()
    {
        std::lock_guard<std::mutex> hold(lock);
        return std::exchange(inbox, {});
    }
    bool HasPosted(int32_t code)
    {
        std::lock_guard<std::mutex> hold(lock);
        return std::any_of(inbox.begin(), inbox.end(), [&](PLXObjectAction* a) { return a->GetActionCode() == code; });
    }
    void Clear()
    {
        for (PLXObjectAction* a : TakeInbox())
            a->Release();
        for (auto& d : delayed)
            d.first->Release();
        delayed.clear();
    }

    PLXSoundManager* manager = nullptr;
    PLXResourceManager* resources = nullptr;
    std::mutex lock;
    std::vector<PLXObjectAction*> inbox;
    std::vector<std::thread::id> threads;
    std::vector<std::pair<PLXObjectAction*, uint32_t>> delayed;
};

class SoundObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 0);
        RKSysAudioMixer::Configure(RKSysAudioBackend::Headless);
        ASSERT_TRUE(RKSysAudioMixer::Get().Start());
        RKSysAudioMixer::Get().SetCapture(true);
        app.SetFileManager(&files);
        manager = std::make_unique<PLXSoundManager>();
        app.manager = manager.get();
        ASSERT_TRUE(manager->UseDirectSound(nullptr));
    }
    void TearDown() override
    {
        manager->StopAll();
        app.Clear();
        app.manager = nullptr;
        manager.reset();
    }
    // Hands what was posted to its receiver, as the player thread does.
    void Deliver()
    {
        for (PLXObjectAction* a : app.TakeInbox()) {
            if (a->GetTarget() == PLXSoundManager::kCode)
                manager->ReceiveAction(a, nullptr);
            else if (target && a->GetTarget() == target->GetObjectCode())
                target->ReceiveAction(a, nullptr);
            a->Release();
        }
    }
    // Moves the clock (and the manager's fades) on until the object has posted the code.
    bool AdvanceUntilPosted(int32_t code)
    {
        return RKSoundAdvanceUntil([&] {
            app.Pass(RKSysTimeGetTime());
            return app.HasPosted(code);
        });
    }
    // Moves the clock on by ms, passing the manager's updates, until the mix has reached it.
    void Advance(uint32_t ms)
    {
        const uint64_t frame = RKSysAudioMixer::Get().GetFrame() + uint64_t(ms) * RKSysAudioMixer::kRate / 1000;
        const uint32_t end = RKSysTimeGetTime() + ms;
        ASSERT_TRUE(RKSoundAdvanceUntil([&] {
            app.Pass(RKSysTimeGetTime());
            return RKSysTimeGetTime() >= end && RKSysAudioMixer::Get().GetFrame() >= frame;
        }));
    }
    // A request as an action list runs it: the queued copy carries the waiter.
    PLXObjectAction* Run(PLXSoundObjectAction& request)
    {
        app.ReleaseQueued();
        request.SetTarget(target->GetObjectCode());
        request.Execute(&done, 0);
        if (app.queued.empty())
            return nullptr;
        PLXObjectAction* copy = app.queued.back();
        app.queued.clear();
        target->ReceiveAction(copy, nullptr);
        return copy;
    }
    static PLXSoundObjectAction PlayRequest(int32_t code, bool wait, uint8_t mode = 0, int16_t count = 0)
    {
        PLXSoundObjectAction a;
        a.SetActionCode(code);
        a.SetPlay(0, -1, count, mode);
        a.SetWait(wait);
        return a;
    }
    std::unique_ptr<PLXPlayerWaveObject> Wave(const std::string& fixture)
    {
        auto wave = std::make_unique<PLXPlayerWaveObject>(PLXObjectCode(2, 0, 41));
        wave->GetKindProperties()->wave.SetFileName(RKSoundFixture(fixture).c_str(), -1);
        target = wave.get();
        return wave;
    }
    // Mean square energy of each window of ms from the frame on.
    static std::vector<double> Energy(uint64_t from, uint32_t ms, size_t windows)
    {
        const size_t window = RKSysAudioMixer::kRate * ms / 1000;
        return RKSoundEnergy(RKSoundCaptured(from, window * windows), window);
    }

    PLXFileManager files;
    ObjectsApp app;
    std::unique_ptr<PLXSoundManager> manager;
    PLXSoundObject* target = nullptr;
    PLXTestCompletion done;
};

TEST_F(SoundObjectsTest, AWaitingPlayEndsWithTheWaveWhichTheMixHoldsForItsLength)
{
    auto wave = Wave("pcm16s44.wav"); // 2 s of sines
    const uint64_t start = RKSoundAlign();
    PLXSoundObjectAction play = PlayRequest(330, true);
    PLXObjectAction* copy = Run(play);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(wave->GetPlayNumber(), 0);
    EXPECT_TRUE(done.results.empty());
    EXPECT_TRUE(wave->HasPendingNotify());
    copy->Release(); // the object holds its own reference to the waiter
    ASSERT_TRUE(AdvanceUntilPosted(1107));
    EXPECT_TRUE(app.HasPosted(1106));
    Deliver();
    EXPECT_EQ(done.results, std::vector<int32_t>{1});
    EXPECT_FALSE(wave->HasPendingNotify());
    EXPECT_EQ(wave->GetPlayNumber(), 0); // no preload: the channel went with the end
    // Sound from the start for 2 s (a block of slack at each end), then silence.
    const std::vector<double> e = Energy(start, 100, 24);
    for (size_t i = 1; i < 19; ++i)
        EXPECT_GT(e[i], 1e5) << i;
    for (size_t i = 21; i < 24; ++i)
        EXPECT_EQ(e[i], 0.0) << i;
}

TEST_F(SoundObjectsTest, WaitsEndAtOnceWhenNothingPlays)
{
    // A play without the wait completes at once; so does a waiting play of
    // a missing or damaged file, and of CD audio with no drive.
    RKTestTempDir dir;
    const std::string damaged = dir / "damaged.wav";
    {
        std::ofstream out(damaged, std::ios::binary);
        out << "RIFF\x10\0\0\0WAVEfmt junk";
    }
    const struct {
        std::string file;
        bool wait;
        bool plays;
    } cases[] = {{RKSoundFixture("pcm16s44.wav"), false, true},
                 {dir / "missing.wav", true, false},
                 {damaged, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        done.results.clear();
        auto wave = std::make_unique<PLXPlayerWaveObject>(PLXObjectCode(2, 0, 42));
        wave->GetKindProperties()->wave.SetFileName(c.file.c_str(), -1);
        target = wave.get();
        PLXSoundObjectAction play = PlayRequest(330, c.wait);
        if (c.wait) {
            PLXObjectAction* copy = Run(play);
            ASSERT_NE(copy, nullptr);
            copy->Release();
            EXPECT_EQ(done.results, std::vector<int32_t>{1});
        } else {
            // Posted itself, done at once: the list does not wait.
            play.SetTarget(target->GetObjectCode());
            EXPECT_EQ(play.Execute(&done, 0), 1);
            EXPECT_TRUE(app.queued.empty());
            Deliver();
            EXPECT_TRUE(done.results.empty());
        }
        EXPECT_EQ(wave->GetPlayNumber() != 0, c.plays);
        manager->StopAll();
        app.Clear();
    }
    done.results.clear();
    auto cd = std::make_unique<PLXPlayerCDAudioObject>(PLXObjectCode(2, 2, 43));
    target = cd.get();
    PLXSoundObjectAction playCD = PlayRequest(350, true);
    if (PLXObjectAction* copy = Run(playCD))
        copy->Release();
    EXPECT_EQ(done.results, std::vector<int32_t>{1});
    EXPECT_FALSE(cd->HasPendingNotify());
}

TEST_F(SoundObjectsTest, FadesRampTheMixAndAFadedStopSchedulesItsCopy)
{
    auto wave = Wave("pcm16s44_10s.wav");
    wave->GetKindProperties()->preload = 1; // decoded whole: the mix needs no reader thread
    wave->GetKindProperties()->fadeOut = 300; // never scheduled for an endless play
    const uint64_t start = RKSoundAlign();
    PLXSoundObjectAction play = PlayRequest(330, false, 2);
    target->ReceiveAction(&play, nullptr);
    ASSERT_NE(wave->GetPlayNumber(), 0);
    EXPECT_TRUE(app.delayed.empty());
    Advance(500);
    // Stop over 1 s: complete when the fade ends, stopped by the copy.
    PLXSoundObjectAction stop;
    stop.SetActionCode(201);
    stop.SetStop(1000, -1, 0);
    PLXObjectAction* copy = Run(stop);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(app.delayed.size(), 1u);
    EXPECT_EQ(app.delayed[0].second, 1000u);
    EXPECT_EQ(dynamic_cast<IPLXSoundActionValues*>(app.delayed[0].first)->GetSoundFadeDuration(), 0);
    EXPECT_TRUE(done.results.empty());
    Advance(1100);
    EXPECT_EQ(done.results, std::vector<int32_t>{1});
    copy->Release();
    // The mix: full before the fade, falling through it, silent after.
    const std::vector<double> e = Energy(start, 100, 16);
    EXPECT_GT(e[2], e[8] * 1.5);
    EXPECT_GT(e[8], e[13]);
    EXPECT_LT(e[15], e[2] * 0.05);
    // The copy stops the sound; the preloaded wave keeps its channel.
    const int32_t number = wave->GetPlayNumber();
    PLXObjectAction* again = app.delayed[0].first;
    app.delayed.clear();
    target->ReceiveAction(again, nullptr);
    again->Release();
    EXPECT_EQ(wave->GetPlayNumber(), number);
    EXPECT_TRUE(app.HasPosted(1107));
}

TEST_F(SoundObjectsTest, StoredFadesAndVolumes)
{
    auto wave = Wave("pcm16s44.wav");
    auto* p = wave->GetKindProperties();
    p->fadeIn = 400;
    p->fadeOut = 300;
    p->volume = 80;
    PLXSoundObjectAction play = PlayRequest(330, false, 1, 0);
    target->ReceiveAction(&play, nullptr);
    ASSERT_NE(wave->GetPlayNumber(), 0);
    // The fade-out stop is due a fade before the end of the 2 s.
    ASSERT_EQ(app.delayed.size(), 1u);
    EXPECT_NEAR(double(app.delayed[0].second), 1700.0, 2.0);
    auto* scheduled = dynamic_cast<PLXSoundObjectAction*>(app.delayed[0].first);
    ASSERT_NE(scheduled, nullptr);
    EXPECT_EQ(scheduled->GetActionCode(), 201);
    EXPECT_EQ(scheduled->GetSoundFadeDuration(), 300);
    EXPECT_EQ(scheduled->GetTarget(), wave->GetObjectCode());
    // Starts silent, fades in to the stored volume.
    EXPECT_EQ(manager->GetWaveVolume(wave->GetPlayNumber(), false), 0);
    const uint32_t t0 = RKSysTimeGetTime();
    app.Pass(t0 + 200);
    EXPECT_NEAR(manager->GetWaveVolume(wave->GetPlayNumber(), false), 40, 2);
    app.Pass(t0 + 500);
    EXPECT_EQ(manager->GetWaveVolume(wave->GetPlayNumber(), false), 80);
    // Set at once, absolute and relative.
    for (auto [mode, value, expected] : {std::tuple{0, 30, 30}, std::tuple{1, 25, 55}, std::tuple{1, -70, 0}}) {
        done.results.clear();
        PLXSoundObjectAction volume;
        volume.SetActionCode(300);
        volume.SetVolume(uint8_t(mode), int16_t(value), 0, 0, 0);
        if (PLXObjectAction* copy = Run(volume))
            copy->Release();
        EXPECT_EQ(done.results, std::vector<int32_t>{1});
        EXPECT_EQ(manager->GetWaveVolume(wave->GetPlayNumber(), false), expected);
    }
}

TEST_F(SoundObjectsTest, PreloadKeepsTheChannelAcrossPlays)
{
    auto wave = Wave("pcm16s44.wav");
    wave->GetKindProperties()->preload = 1;
    PLXSoundObjectAction play = PlayRequest(330, false);
    target->ReceiveAction(&play, nullptr);
    const int32_t first = wave->GetPlayNumber();
    ASSERT_NE(first, 0);
    target->ReceiveAction(&play, nullptr);
    EXPECT_EQ(wave->GetPlayNumber(), first);
    // Without preload every play loads again.
    wave->GetKindProperties()->preload = 0;
    target->ReceiveAction(&play, nullptr);
    EXPECT_NE(wave->GetPlayNumber(), first);
}

TEST_F(SoundObjectsTest, ReportsFromOtherThreadsArriveAsRequestsAndADestroyedObjectHearsNothing)
{
    auto wave = Wave("pcm16s44.wav");
    // The player thread takes the reports while the other thread still posts them.
    std::atomic<bool> done{false};
    std::thread notifier([&] {
        for (int32_t code = 0; code < 7; ++code)
            wave->Notify(code, 77);
        done = true;
    });
    std::vector<PLXObjectAction*> posted;
    for (bool finished = false; !finished;) {
        finished = done.load();
        for (PLXObjectAction* a : app.TakeInbox())
            posted.push_back(a);
        std::this_thread::yield();
    }
    notifier.join();
    ASSERT_EQ(posted.size(), 6u); // 6 (a fade's end) is no object report
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i]->GetActionCode(), 1106 + int32_t(i));
        EXPECT_EQ(posted[i]->GetParameter(), 77);
        EXPECT_EQ(posted[i]->GetTarget(), wave->GetObjectCode());
        EXPECT_NE(app.threads[i], std::this_thread::get_id());
        posted[i]->Release();
    }
    // Started: nothing changes off a run view; the MIDI and CD reports are not the wave's.
    PLXObjectAction report;
    report.SetActionCode(1108);
    EXPECT_EQ(wave->ReceiveAction(&report, nullptr), 0);
    report.SetActionCode(1106);
    EXPECT_EQ(wave->ReceiveAction(&report, nullptr), 1);
    // The sound outlives its object (no detach): its end reports to nobody.
    PLXSoundObjectAction play = PlayRequest(330, false);
    target->ReceiveAction(&play, nullptr);
    const int32_t number = wave->GetPlayNumber();
    ASSERT_NE(number, 0);
    wave.reset();
    target = nullptr;
    app.Clear();
    Advance(2500);
    EXPECT_TRUE(app.TakeInbox().empty());
}

// A MIDI file stored in a writer-made publication, played by FluidSynth.
TEST_F(SoundObjectsTest, MidiFromTheResourcePlaysAndItsWaitEndsWithIt)
{
    RKTestTempDir dir;
    const std::string path =
        RKTestWritePublication(dir, "container plain version 0x5000100\n"
                                    "resource 5 rmid \"" + RKSoundFixture("smf0.mid") + "\"\n");
    ASSERT_FALSE(path.empty());
    PLXResourceIdentifier main;
    main.SetFileName(path.c_str(), -1);
    PLXCompiledFilePool pool(main, &files);
    app.SetCompiledFile(&pool);
    app.SetFileManager(&files);
    PLXResourceManager resources(&app);
    app.resources = &resources;
    auto midi = std::make_unique<PLXPlayerMidiObject>(PLXObjectCode(2, 1, 44));
    midi->GetKindProperties()->midi.SetResource(5, 0);
    midi->GetKindProperties()->midi.SetType(PLXResourceType::Midi);
    target = midi.get();
    const uint64_t start = RKSoundAlign();
    PLXSoundObjectAction play = PlayRequest(330, true);
    if (PLXObjectAction* copy = Run(play))
        copy->Release();
    EXPECT_TRUE(done.results.empty());
    ASSERT_TRUE(AdvanceUntilPosted(1109));
    Deliver();
    EXPECT_EQ(done.results, std::vector<int32_t>{1});
    const std::vector<double> e = Energy(start, 100, 5);
    EXPECT_GT(*std::max_element(e.begin(), e.end()), 1e4);
    // A resource the publication does not hold: complete at once.
    done.results.clear();
    midi->GetKindProperties()->midi.SetResource(9, 0);
    if (PLXObjectAction* copy = Run(play))
        copy->Release();
    EXPECT_EQ(done.results, std::vector<int32_t>{1});
    manager->StopAll();
    app.Clear();
    midi.reset();
    app.resources = nullptr;
    app.SetCompiledFile(nullptr);
}

} // namespace SoundObjectsTest
