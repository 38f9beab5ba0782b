#pragma once
// How sound plays report: an event code and a play number. Codes 0 wave
// started, 1 wave finished, 2 MIDI started, 3 MIDI finished, 4 CD started,
// 5 CD finished, 6 a fade ended or was replaced (play number 0).
#include <cstdint>

constexpr int32_t RK_SOUND_WAVE_STARTED = 0;
constexpr int32_t RK_SOUND_WAVE_FINISHED = 1;
constexpr int32_t RK_SOUND_MIDI_STARTED = 2;
constexpr int32_t RK_SOUND_MIDI_FINISHED = 3;
constexpr int32_t RK_SOUND_CD_STARTED = 4;
constexpr int32_t RK_SOUND_CD_FINISHED = 5;
constexpr int32_t RK_SOUND_FADE_ENDED = 6;

class RKSoundNotifyCallback {
public:
    virtual void OnSoundEvent(int32_t code, int32_t playNumber) = 0;
    // Tells the application's sound manager to forget this callback.
    virtual ~RKSoundNotifyCallback();
    // Count only when the object is also an RKReferenceClass; other objects
    // (publication objects) are not counted.
    virtual void AddRef();
    virtual void Release();
};
