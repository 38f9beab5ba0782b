#pragma once
// What a sound object reads of a play request: the part to play, how often,
// and whether the request waits for the end of the sound.
#include <cstdint>

class IPLXSoundPlayValues {
public:
    enum : int32_t { kOnce = 0, kCount = 1, kForever = 2 };

    // Ms from the start; an end of -1 plays to the end (CD audio: tracks).
    virtual int32_t GetPlayStart() const = 0;
    virtual int32_t GetPlayEnd() const = 0;
    virtual int16_t GetLoopCount() const = 0;
    virtual int32_t GetLoopMode() const = 0;
    virtual bool IsWaitingForEnd() const = 0;

protected:
    ~IPLXSoundPlayValues() = default;
};
