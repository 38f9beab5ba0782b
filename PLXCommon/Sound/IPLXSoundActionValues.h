#pragma once
// What the player's sound manager reads of a sound action delivered to it:
// the sound action implements it beside its object-action part.
#include <cstdint>

class PLXActionNotifyCallback;
class RKSoundNotifyCallback;

class IPLXSoundActionValues {
public:
    // Ms of fade before a stop, or of a volume change; 0 at once.
    virtual int32_t GetSoundFadeDuration() const = 0;
    virtual void SetSoundFadeDuration(int32_t milliseconds) = 0;
    // Stops and pauses: 0 every channel, 2 the one channel.
    virtual int32_t GetSoundScope() const = 0;
    virtual int32_t GetSoundChannelNumber() const = 0;
    // Volumes: target 0 master wave, 2 one channel, 3 MIDI, 4 CD; mode 0
    // set, 1 add; a signed 16-bit percentage.
    virtual int32_t GetVolumeTarget() const = 0;
    virtual int32_t GetVolumeMode() const = 0;
    virtual int16_t GetVolumeValue() const = 0;
    // The running action's completion callback, or null.
    virtual PLXActionNotifyCallback* GetCompletionCallback() const = 0;
    // The action's own sound notify part: it reports completion on a fade's end (event 6).
    virtual RKSoundNotifyCallback* GetSoundNotify() = 0;

protected:
    ~IPLXSoundActionValues() = default;
};
