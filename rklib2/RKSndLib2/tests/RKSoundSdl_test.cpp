// A real SDL2 run: a child of this test program plays a wave file and a
// MIDI file on SDL2's disk audio driver, on the real clock; what the driver
// wrote equals the headless mix of the same plays once aligned.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKSndLib2/RKDSWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKSndLib2/RKFileWaveSource.h"
#include "rklib2/RKSndLib2/RKMidiPlayer.h"
#include "rklib2/RKSndLib2/RKMidiSource.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"
#include "rklib2/RKSndLib2/RKWavePlayer.h"

namespace {

class SdlMemoryMidi : public RKMidiSource {
public:
    explicit SdlMemoryMidi(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    bool Open() override { return !m_bytes.empty(); }
    void Close() override {}
    const uint8_t* GetData(int32_t* size) override
    {
        *size = int32_t(m_bytes.size());
        return m_bytes.data();
    }

private:
    std::vector<uint8_t> m_bytes;
};

bool IsChild()
{
    return std::getenv("RK_SOUND_SDL_CHILD") != nullptr;
}

bool IsDeviceless()
{
    const char* child = std::getenv("RK_SOUND_SDL_CHILD");
    return child && std::string(child) == "none";
}

std::string Self()
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? std::string(self, size_t(n)) : std::string();
}

// Plays the wave, then the MIDI file, through the manager; waits on the
// real clock for each to end. Headless, the clock is moved instead.
void PlayBoth(RKTestApp& app)
{
    auto* manager = new RKSoundManager;
    app.SetSoundManager(manager);
    ASSERT_TRUE(manager->UseDirectSound(nullptr));
    auto* source = new RKFileWaveSource(RKSoundFixture("pcm16s44.wav").c_str());
    int32_t number = -1;
    const int32_t play = manager->AddWaveChannel(
        new RKDSWaveSourceChannel(manager->GetDirectSound(), source, 0, 1000), &number, nullptr);
    source->Release();
    ASSERT_GT(play, 0);
    auto wait = [&](auto playing) {
        for (int i = 0; i < 1000 && playing(); ++i) {
            if (IsChild())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            else
                RKSoundAdvance(10);
        }
    };
    ASSERT_EQ(manager->StartWave(play, 0, 0, -1, 100, 100), 1000);
    wait([&] { return manager->GetWavePosition(play) != -1; });
    // A silence between the two.
    if (IsChild())
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    else
        RKSoundAdvance(300);
    auto* midi = new SdlMemoryMidi(RKSoundReadBytes(RKSoundFixture("smf0.mid")));
    int32_t midiPlay = 0;
    ASSERT_GT(manager->PlayMidi(midi, &midiPlay, 0, 0, 2000, 100, nullptr), 0);
    wait([&] { return manager->GetMidiPlayer()->IsPlaying(); });
    midi->Release();
    // The last notes' release.
    if (IsChild())
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    else
        RKSoundAdvance(500);
    // The manager first: its MIDI player's thread may still be finishing
    // and asks the application for it.
    delete manager;
    app.SetSoundManager(nullptr);
}

TEST(RKSoundSdlChild, PlaysAWaveAndAMidiFile)
{
    if (!IsChild() || IsDeviceless())
        GTEST_SKIP() << "run by RKSoundSdl.DiskDriverRunEqualsTheHeadlessMix";
    RKTestApp app;
    PlayBoth(app);
}

// Without a device every play answers 0 at once and nothing waits.
TEST(RKSoundSdlChild, WithoutADevicePlaysAnswerZero)
{
    if (!IsDeviceless())
        GTEST_SKIP() << "run by RKSoundSdl.WithoutADeviceNothingHangs";
    RKTestApp app;
    auto* manager = new RKSoundManager;
    app.SetSoundManager(manager);
    EXPECT_FALSE(manager->UseDirectSound(nullptr));
    EXPECT_FALSE(manager->IsDirectSoundMode());
    const int32_t play = manager->AddWaveChannel(nullptr, nullptr, nullptr);
    auto* source = new RKFileWaveSource(RKSoundFixture("pcm16s44.wav").c_str());
    EXPECT_FALSE(manager->GetWavePlayer()->Open(source, 0, 0, -1));
    source->Release();
    EXPECT_EQ(manager->StartWave(play, 0, 0, -1, 100, 100), 0);
    auto* midi = new SdlMemoryMidi(RKSoundReadBytes(RKSoundFixture("smf0.mid")));
    int32_t midiPlay = 0;
    EXPECT_EQ(manager->PlayMidi(midi, &midiPlay, 0, 0, -1, 100, nullptr), 0);
    midi->Release();
    manager->StopAll();
    // The manager first: its MIDI player's thread may still be finishing
    // and asks the application for it.
    delete manager;
    app.SetSoundManager(nullptr);
}

TEST(RKSoundSdl, WithoutADeviceNothingHangs)
{
    if (IsChild())
        GTEST_SKIP();
    const std::string command = "env RK_SOUND_SDL_CHILD=none SDL_AUDIODRIVER=no-such-driver timeout 60 '" + Self() +
                                "' --gtest_filter=RKSoundSdlChild.WithoutADevice* > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// Splits a mix into its sounding stretches: [start, end) frames where the
// 10 ms windows hold sound, separated by at least 100 ms of silence.
std::vector<std::pair<size_t, size_t>> Stretches(const std::vector<int16_t>& s)
{
    std::vector<std::pair<size_t, size_t>> out;
    const size_t frames = s.size() / 2;
    size_t quiet = 0, start = 0;
    bool in = false;
    for (size_t i = 0; i < frames; ++i) {
        const bool sound = s[2 * i] != 0 || s[2 * i + 1] != 0;
        if (sound) {
            if (!in) {
                in = true;
                start = i;
            }
            quiet = 0;
        } else if (in && ++quiet >= 4410) {
            out.push_back({start, i + 1 - quiet});
            in = false;
        }
    }
    if (in)
        out.push_back({start, frames - quiet});
    return out;
}

TEST(RKSoundSdl, DiskDriverRunEqualsTheHeadlessMix)
{
    if (IsChild())
        GTEST_SKIP();
    const std::string self = Self();
    ASSERT_FALSE(self.empty());
    // One file per run: test programs of other builds may run at once.
    const std::string out = testing::TempDir() + "rk-sdl-disk-" + std::to_string(getpid()) + ".raw";
    std::remove(out.c_str());
    const std::string command = "env RK_SOUND_SDL_CHILD=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + out + "' '" + self +
                                "' --gtest_filter=RKSoundSdlChild.* > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto disk = RKSoundSamples(RKSoundReadBytes(out));
    std::remove(out.c_str());
    ASSERT_GT(disk.size(), 44100u * 2);

    RKTestApp app;
    const uint64_t start = RKSoundAlign();
    PlayBoth(app);
    const uint64_t end = RKSysAudioMixer::Get().GetFrame();
    const auto headless = RKSoundCaptured(start, size_t(end - start));

    // The same two stretches of sound: the wave, then the MIDI file.
    const auto a = Stretches(disk), b = Stretches(headless);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    // The wave sample for sample.
    ASSERT_EQ(a[0].second - a[0].first, b[0].second - b[0].first);
    std::vector<int16_t> x(disk.begin() + ptrdiff_t(2 * a[0].first), disk.begin() + ptrdiff_t(2 * a[0].second));
    std::vector<int16_t> y(headless.begin() + ptrdiff_t(2 * b[0].first),
                           headless.begin() + ptrdiff_t(2 * b[0].second));
    EXPECT_EQ(RKSoundMaxDifference(x, y, x.size()), 0);
    // The MIDI file: the same length and the same sound. Through the real
    // device the events are sent on real time, which a loaded machine
    // delays by tens of milliseconds: the lengths agree within 100 ms.
    const ptrdiff_t la = ptrdiff_t(a[1].second - a[1].first), lb = ptrdiff_t(b[1].second - b[1].first);
    EXPECT_LE(std::abs(la - lb), 4410);
    std::vector<int16_t> p(disk.begin() + ptrdiff_t(2 * a[1].first), disk.begin() + ptrdiff_t(2 * a[1].second));
    std::vector<int16_t> q(headless.begin() + ptrdiff_t(2 * b[1].first),
                           headless.begin() + ptrdiff_t(2 * b[1].second));
    const size_t count = std::min(p.size(), q.size()) / 2 * 2;
    EXPECT_NEAR(RKSoundRms(p, 0, count), RKSoundRms(q, 0, count), RKSoundRms(q, 0, count) * 0.02);
    // Window by window (10 ms) the loudness follows: the synthesizer's
    // chorus and reverb carry state, so the samples differ here and there.
    std::vector<int16_t> pc(p.begin(), p.begin() + ptrdiff_t(count)), qc(q.begin(), q.begin() + ptrdiff_t(count));
    const auto ea = RKSoundEnergy(pc, 441), eb = RKSoundEnergy(qc, 441);
    double ma = 0, mb = 0;
    for (size_t i = 0; i < ea.size(); ++i) {
        ma += std::sqrt(ea[i]) / double(ea.size());
        mb += std::sqrt(eb[i]) / double(eb.size());
    }
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < ea.size(); ++i) {
        ab += (std::sqrt(ea[i]) - ma) * (std::sqrt(eb[i]) - mb);
        aa += (std::sqrt(ea[i]) - ma) * (std::sqrt(ea[i]) - ma);
        bb += (std::sqrt(eb[i]) - mb) * (std::sqrt(eb[i]) - mb);
    }
    EXPECT_GE(ab / std::sqrt(aa * bb), 0.99);
    std::remove(out.c_str());
}

} // namespace
