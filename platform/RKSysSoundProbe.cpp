#include "platform/RKSysSoundProbe.h"

#include <SDL.h>

bool RKSysProbeWaveOutput()
{
    const bool started = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (!started && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 4096;
    want.callback = nullptr; // queued audio: no callback
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device != 0)
        SDL_CloseAudioDevice(device);
    if (!started)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device != 0;
}
