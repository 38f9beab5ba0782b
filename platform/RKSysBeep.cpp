#include "platform/RKSysBeep.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "platform/RKSysDisplayBackend.h"

namespace RKSysBeepImpl {

std::mutex g_lock;
std::vector<uint32_t> g_recorded;

int32_t FrequencyOf(uint32_t type)
{
    switch (type) {
    case 16: return 440;
    case 32: return 660;
    case 48: return 550;
    case 64: return 880;
    case 0: return 750;
    default: return 1000;
    }
}

// Opens an output device, queues the tone and closes the device once it has
// played, without holding up the caller.
bool PlayTone(int32_t frequency, int32_t milliseconds)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const int32_t count = want.freq * milliseconds / 1000;
    std::vector<int16_t> samples(static_cast<size_t>(count));
    const double step = 2.0 * 3.14159265358979323846 * frequency / want.freq;
    for (int32_t i = 0; i < count; ++i) {
        // Short fades at both ends keep the tone from clicking.
        double envelope = std::min(1.0, std::min(i, count - 1 - i) / 200.0);
        samples[size_t(i)] = int16_t(std::sin(step * i) * 8000.0 * envelope);
    }
    SDL_QueueAudio(device, samples.data(), uint32_t(samples.size() * sizeof(int16_t)));
    SDL_PauseAudioDevice(device, 0);
    std::thread([device, milliseconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds + 50));
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }).detach();
    return true;
}

} // namespace RKSysBeepImpl

bool RKSysMessageBeep(uint32_t type)
{
    using namespace RKSysBeepImpl;
    if (RKSysGetDisplayBackend().IsHeadless()) {
        std::lock_guard<std::mutex> lock(g_lock);
        g_recorded.push_back(type);
        return true;
    }
    return PlayTone(FrequencyOf(type), 150);
}

std::vector<uint32_t> RKSysGetRecordedBeeps()
{
    using namespace RKSysBeepImpl;
    std::lock_guard<std::mutex> lock(g_lock);
    return g_recorded;
}
