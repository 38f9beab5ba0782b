// A Standard MIDI File played through the MIDI player (file reader, stream
// buffers, the platform's stream on FluidSynth in the headless mixer) beside
// FluidSynth's own file player rendering the same file into a buffer with
// the same font and settings. Files of 1, 10 and 100 times 40 events (20
// notes in half a second, then repeated). Counter "ratio" is player / FluidSynth;
// the goal is at most 1.1, and the time grows linearly with the events.
// The font is the player's (RK_SOUNDFONT or the General MIDI default).
#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysMidiStream.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKSndLib2/RKMidiPlayer.h"
#include "rklib2/RKSndLib2/RKMidiSource.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"

namespace {

class MemoryMidi : public RKMidiSource {
public:
    explicit MemoryMidi(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool Open() override { return !m_bytes.empty(); }
    void Close() override {}
    const uint8_t* GetData(int32_t* size) override
    {
        *size = int32_t(m_bytes.size());
        return m_bytes.data();
    }

private:
    const std::vector<uint8_t>& m_bytes;
};

void PutVariable(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = uint8_t(v & 0x7F);
    while (v >>= 7)
        bytes[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n)
        out.push_back(bytes[--n]);
}

// Format 0 at 480 ticks a quarter, 120 beats a minute: notes of 12 ticks
// (12.5 ms) every 24 ticks over two octaves, on two channels with their own
// programs, so that a few voices sound at once.
std::vector<uint8_t> MidiFile(int64_t times)
{
    // The tempo first: events before any tempo take no time here.
    std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x00, 0x00, 0xC1, 0x30};
    for (int64_t i = 0; i < times * 20; ++i) {
        const uint8_t channel = uint8_t(i & 1), key = uint8_t(48 + (i * 7) % 24);
        PutVariable(track, 12);
        track.insert(track.end(), {uint8_t(0x90 | channel), key, 100});
        PutVariable(track, 12);
        track.insert(track.end(), {uint8_t(0x80 | channel), key, 0});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    const uint32_t size = uint32_t(track.size());
    const uint8_t head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k',
                            uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    std::vector<uint8_t> file(sizeof head + track.size());
    std::memcpy(file.data(), head, sizeof head);
    std::memcpy(file.data() + sizeof head, track.data(), track.size());
    return file;
}

// The player's way: play, then move the virtual clock until the player has
// seen the end; the mixer renders as the clock moves.
bool Ours(RKSoundManager* manager, const std::vector<uint8_t>& bytes)
{
    auto* source = new MemoryMidi(bytes);
    int32_t play = 0;
    const int32_t length = manager->PlayMidi(source, &play, 0, 0, -1, 100, nullptr);
    bool ended = length > 0;
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int32_t ms = 0; ended && manager->GetMidiPlayer()->IsPlaying(); ms += 50) {
        if (std::chrono::steady_clock::now() > bound) {
            ended = false;
            break;
        }
        RKSysAdvanceVirtualClock(50);
    }
    manager->StopMidi(play);
    source->Release();
    return ended;
}

struct Theirs {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::vector<float> left = std::vector<float>(1024), right = std::vector<float>(1024);
    std::vector<int16_t> out = std::vector<int16_t>(2048);

    bool Make()
    {
        settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", double(RKSysAudioMixer::kRate));
        fluid_settings_setint(settings, "synth.cpu-cores", 1);
        synth = new_fluid_synth(settings);
        return synth && fluid_synth_sfload(synth, RKSysMidiSoundFont().c_str(), 1) != FLUID_FAILED;
    }
    ~Theirs()
    {
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
    // FluidSynth's file player driven by the synthesizer's own clock, the
    // same conversion to 16-bit stereo as the stream's.
    void Render(const std::vector<uint8_t>& bytes)
    {
        fluid_synth_system_reset(synth);
        fluid_player_t* player = new_fluid_player(synth);
        fluid_player_add_mem(player, bytes.data(), bytes.size());
        fluid_player_play(player);
        while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) {
            fluid_synth_write_float(synth, 1024, left.data(), 0, 1, right.data(), 0, 1);
            for (size_t i = 0; i < 1024; ++i) {
                out[2 * i] = int16_t(std::clamp(std::lrint(left[i] * 32768.0f), -32768L, 32767L));
                out[2 * i + 1] = int16_t(std::clamp(std::lrint(right[i] * 32768.0f), -32768L, 32767L));
            }
            benchmark::DoNotOptimize(out.data());
        }
        delete_fluid_player(player);
    }
};

void BM_MidiFile(benchmark::State& state)
{
    static bool ready = false;
    if (!ready) {
        RKSysUseVirtualClock(true, 0);
        RKSysAudioMixer::Configure(RKSysAudioBackend::Headless);
        RKSysAudioMixer::Get().Start();
        RKSysAudioMixer::Get().SetCapture(false);
        ready = true;
    }
    if (RKSysMidiSoundFont().empty()) {
        state.SkipWithError("no sound font");
        return;
    }
    const std::vector<uint8_t> bytes = MidiFile(state.range(0));
    RKTestApp app;
    auto* manager = new RKSoundManager;
    app.SetSoundManager(manager);
    Theirs theirs;
    if (!theirs.Make()) {
        state.SkipWithError("no synthesizer");
        return;
    }
    bool ok = true;
    RKBench::Compare(
        state, [&] { ok = Ours(manager, bytes) && ok; }, [&] { theirs.Render(bytes); }, 1.1);
    if (!ok)
        state.SkipWithError("the player did not play the file to its end");
    state.counters["events"] = benchmark::Counter(double(state.range(0) * 40));
    app.SetSoundManager(nullptr);
    delete manager;
}

BENCHMARK(BM_MidiFile)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
