// The MIDI player through the sound manager, against the fluidsynth
// program's rendering of the same file with the same sound font.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <mutex>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKSndLib2/RKMidiPlayer.h"
#include "rklib2/RKSndLib2/RKMidiSource.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"

namespace {

class MemoryMidi : public RKMidiSource {
public:
    explicit MemoryMidi(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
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

class MidiRecorder : public RKSoundNotifyCallback {
public:
    void OnSoundEvent(int32_t code, int32_t playNumber) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back({code, playNumber});
    }
    std::vector<std::pair<int32_t, int32_t>> Get()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int32_t, int32_t>> m_events;
};

// RMS of each 10 ms window (441 frames, both sides).
std::vector<double> Envelope(const std::vector<int16_t>& frames, size_t windows)
{
    std::vector<double> out;
    const auto energy = RKSoundEnergy(frames, 441);
    for (size_t w = 0; w < windows && w < energy.size(); ++w)
        out.push_back(std::sqrt(energy[w]));
    return out;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// The first frame from which the sound is above the threshold, after from.
size_t Onset(const std::vector<int16_t>& frames, size_t from, int32_t threshold)
{
    for (size_t i = from; i < frames.size() / 2; ++i)
        if (std::abs(frames[2 * i]) > threshold || std::abs(frames[2 * i + 1]) > threshold)
            return i;
    return frames.size() / 2;
}

class RKMidiPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_manager = new RKSoundManager;
        m_app.SetSoundManager(m_manager);
    }
    void TearDown() override
    {
        m_app.SetSoundManager(nullptr);
        delete m_manager;
    }
    RKTestApp m_app;
    RKSoundManager* m_manager = nullptr;
};

TEST_F(RKMidiPlayerTest, PlaysAsFluidsynthRendersTheFile)
{
    auto* source = new MemoryMidi(RKSoundReadBytes(RKSoundFixture("smf1.mid")));
    MidiRecorder recorder;
    int32_t play = 0;
    const uint64_t start = RKSoundAlign();
    EXPECT_EQ(m_manager->PlayMidi(source, &play, 0, 0, -1, 100, &recorder), 5625);
    EXPECT_EQ(play, 11);
    // The file plays on the mixer's clock: 5.625 s, then the end report.
    RKSoundAdvance(3000);
    EXPECT_TRUE(m_manager->GetMidiPlayer()->IsPlaying());
    EXPECT_NEAR(m_manager->GetMidiPosition(play), 3000, 100);
    // Another play number stops nothing while this file plays.
    m_manager->StopMidi(0);
    EXPECT_TRUE(m_manager->GetMidiPlayer()->IsPlaying());
    RKSoundAdvance(2800);
    for (int i = 0; i < 200 && m_manager->GetMidiPlayer()->IsPlaying(); ++i)
        RKSoundAdvance(10);
    EXPECT_FALSE(m_manager->GetMidiPlayer()->IsPlaying());
    // The player's thread reports the end in its own time.
    EXPECT_TRUE(RKSoundAdvanceUntil([&] { return recorder.Get().size() >= 2; }));
    const auto events = recorder.Get();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (std::pair{RK_SOUND_MIDI_STARTED, play}));
    EXPECT_EQ(events[1], (std::pair{RK_SOUND_MIDI_FINISHED, play}));

    const size_t frames = 5600 * 441 / 10;
    const auto mixed = RKSoundCaptured(start, frames + 44100);
    const auto oracle = RKSoundRawFixture("smf1.fluid.raw");
    ASSERT_GE(oracle.size(), frames * 2);
    // The first note sounds within 3 ms of where fluidsynth has it (the mix
    // may start up to one block after the play).
    const size_t ours = Onset(mixed, 0, 200);
    const size_t theirs = Onset(oracle, 0, 200);
    EXPECT_LE(ours, theirs + 1024 + 133);
    // Then every later onset keeps that offset: the loudness follows the
    // rendering window by window.
    const ptrdiff_t shift = ptrdiff_t(ours) - ptrdiff_t(theirs);
    ASSERT_GE(shift, -133);
    std::vector<int16_t> aligned(frames * 2, 0);
    for (size_t i = 0; i < frames * 2; ++i) {
        const ptrdiff_t at = ptrdiff_t(i) + 2 * shift;
        if (at >= 0 && size_t(at) < mixed.size())
            aligned[i] = mixed[size_t(at)];
    }
    if (std::getenv("RK_SOUND_DUMP")) {
        std::ofstream(std::string(std::getenv("RK_SOUND_DUMP")) + "/midi.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(mixed.data()), std::streamsize(mixed.size() * 2));
    }
    const auto a = Envelope(aligned, 560);
    const auto b = Envelope(oracle, 560);
    EXPECT_GE(Correlation(a, b), 0.99);
    // And the timing holds through the file (its tempo changes at 2 s and
    // 3 s): over each second the 5 ms envelopes agree best unshifted.
    // (Finer, the renderings differ: fluidsynth's own player runs its
    // events at its 64-frame blocks, the stream at their frames.)
    auto fine = [](const std::vector<int16_t>& x) {
        std::vector<double> out;
        for (double e : RKSoundEnergy(x, 220))
            out.push_back(std::sqrt(e));
        return out;
    };
    const auto fa = fine(aligned), fb = fine(oracle);
    for (size_t second = 0; second < 5; ++second) {
        int32_t best = 0;
        double bestValue = -2;
        for (int32_t lag = -8; lag <= 8; ++lag) {
            std::vector<double> x, y;
            for (size_t i = second * 200 + 10; i < second * 200 + 200 && i + 8 < fa.size(); ++i) {
                x.push_back(fa[size_t(ptrdiff_t(i) + lag)]);
                y.push_back(fb[i]);
            }
            const double c = Correlation(x, y);
            if (c > bestValue) {
                bestValue = c;
                best = lag;
            }
        }
        EXPECT_EQ(best, 0) << second;
        EXPECT_GE(bestValue, 0.98) << second;
    }
    source->Release();
}

TEST_F(RKMidiPlayerTest, StopAndRangesAndRepeats)
{
    auto* source = new MemoryMidi(RKSoundReadBytes(RKSoundFixture("long.mid")));
    int32_t play = 0;
    RKSoundAlign();
    // From 1 s to 2 s twice: 2 s in all.
    EXPECT_EQ(m_manager->PlayMidi(source, &play, 1, 1000, 2000, 100, nullptr), 2000);
    RKSoundAdvance(1000);
    EXPECT_TRUE(m_manager->GetMidiPlayer()->IsPlaying());
    RKSoundAdvance(1300);
    for (int i = 0; i < 100 && m_manager->GetMidiPlayer()->IsPlaying(); ++i)
        RKSoundAdvance(10);
    EXPECT_FALSE(m_manager->GetMidiPlayer()->IsPlaying());
    // Repeating for ever until stopped; the stop silences at once (bar the
    // release of the notes).
    EXPECT_EQ(m_manager->PlayMidi(source, &play, -1, 0, -1, 100, nullptr), -1);
    RKSoundAdvance(500);
    EXPECT_TRUE(m_manager->GetMidiPlayer()->IsPlaying());
    m_manager->StopMidi(play);
    EXPECT_FALSE(m_manager->GetMidiPlayer()->IsPlaying());
    const uint64_t stopped = RKSysAudioMixer::Get().GetFrame();
    RKSoundAdvance(1500);
    const auto after = RKSoundCaptured(stopped + 44100, 4410);
    EXPECT_LT(RKSoundRms(after, 0, after.size()), 5.0);
    source->Release();
}

} // namespace
