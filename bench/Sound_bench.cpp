// The sound mixer beside SDL2's SDL_MixAudioFormat: 1, 10 and 100 looping
// DirectSound buffers of 16-bit stereo, each with its own gain, mixed a
// device block (1,024 frames) at a time. Counter "ratio" is mixer /
// SDL_MixAudioFormat over the run; the goal is at most 1.0, and the time
// grows linearly with the buffers.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKSndLib2/RKDirectSoundBuffer.h"

namespace {

constexpr uint32_t kFrames = 1024;
constexpr uint32_t kBufferBytes = 176400; // one second

std::vector<int16_t> Tone(int32_t n)
{
    std::vector<int16_t> s(kBufferBytes / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(12000 * std::sin(double(i / 2) * (0.01 + 0.003 * n)));
    return s;
}

void BM_MixBuffers(benchmark::State& state)
{
    static bool ready = false;
    if (!ready) {
        // The virtual clock: nothing renders but the benchmark.
        RKSysUseVirtualClock(true, 0);
        RKSysAudioMixer::Configure(RKSysAudioBackend::Headless);
        RKSysAudioMixer::Get().Start();
        ready = true;
    }
    const int32_t count = int32_t(state.range(0));
    RKTestApp app;
    auto* device = new RKDirectSound;
    if (!device->Init(nullptr) || !device->AcquireDevice()) {
        state.SkipWithError("no DirectSound device");
        return;
    }
    RKSysWaveFormatEx format{1, 2, 44100, 176400, 4, 16, 0};
    std::vector<RKDirectSoundBuffer*> buffers;
    std::vector<std::vector<int16_t>> tones;
    for (int32_t i = 0; i < count; ++i) {
        tones.push_back(Tone(i));
        RKDirectSoundBuffer* b = device->CreateBuffer(&format, kBufferBytes);
        if (!b) {
            state.SkipWithError("no buffer");
            return;
        }
        b->Write(0, tones.back().data(), kBufferBytes);
        b->SetVolume(40 + i % 60, 40 + (i * 7) % 60);
        b->Play(true);
        buffers.push_back(b);
    }
    std::vector<int16_t> out(kFrames * 2);
    std::vector<uint8_t> theirs(kFrames * 4);
    uint32_t at = 0;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    RKBench::Compare(
        state, [&] { mixer.Render(out.data(), kFrames); },
        [&] {
            std::memset(theirs.data(), 0, theirs.size());
            for (int32_t i = 0; i < count; ++i)
                SDL_MixAudioFormat(theirs.data(), reinterpret_cast<const uint8_t*>(tones[size_t(i)].data()) + at,
                                   AUDIO_S16LSB, kFrames * 4, 40 + i % 60);
            at = (at + kFrames * 4) % (kBufferBytes - kFrames * 4);
        },
        1.0);
    benchmark::DoNotOptimize(out.data());
    for (RKDirectSoundBuffer* b : buffers) {
        b->Stop();
        b->Release();
    }
    device->ReleaseDevice();
    device->Close();
    device->Release();
}

BENCHMARK(BM_MixBuffers)->Arg(1)->Arg(10)->Arg(100)->UseManualTime();

} // namespace
