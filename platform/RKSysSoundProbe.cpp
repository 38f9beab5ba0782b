#include "platform/RKSysSoundProbe.h"

#include <SDL.h>
#include <dlfcn.h>

#include <mutex>

namespace RKSysSoundProbeImpl {

// ALSA's error handler: the file, line, function, error and a format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

} // namespace RKSysSoundProbeImpl

void RKSysQuietAudioLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The library SDL loads itself: the handle kept open is the same.
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa)
            return;
        if (auto set = reinterpret_cast<RKSysSoundProbeImpl::AlsaSetErrorHandler>(
                dlsym(alsa, "snd_lib_error_set_handler")))
            set(&RKSysSoundProbeImpl::IgnoreAlsaError);
    });
}

bool RKSysProbeWaveOutput()
{
    RKSysQuietAudioLibrary();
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
