#pragma once
// A secondary buffer of the DirectSound device: volume as a percentage,
// writes, silence, duplicates and position notifications.
#include <cstdint>

#include "platform/RKSysDirectSound.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class RKDirectSound;
class RKSysEvent;

class RKDirectSoundBuffer : public RKReferenceClass {
public:
    // Holds a reference to the device for the buffer's life.
    explicit RKDirectSoundBuffer(RKDirectSound* device);
    ~RKDirectSoundBuffer() override;

    bool Create(const RKSysWaveFormatEx* format, uint32_t bytes);
    // Over other's samples, shared (writes reach both).
    bool Duplicate(RKDirectSoundBuffer* other);
    // n events: positions 0 .. n − 2 evenly over the buffer, the last at the stop.
    bool SetNotifications(int32_t count, RKSysEvent* event);
    // Cut at the buffer's end.
    bool Write(uint32_t offset, const void* data, uint32_t length);
    bool FillSilence(uint32_t offset, uint32_t length);
    // Cursor to 0, then play.
    bool Play(bool looping);
    // Play from the present cursor.
    bool Resume(bool looping);
    bool Stop();
    bool SetVolume(int32_t left, int32_t right);
    // −1 on failure.
    int32_t GetPlayPosition();
    bool IsPlaying();

    uint32_t GetSize() const { return m_size; }
    RKSysDirectSoundBuffer* GetSysBuffer() const { return m_buffer; }
    // The attenuation (1/100 dB) for a volume percentage.
    static int32_t AttenuationOf(int32_t left, int32_t right);

private:
    RKDirectSound* m_device;
    RKSysDirectSoundBuffer* m_buffer = nullptr;
    uint32_t m_size = 0;
    bool m_eightBit = false;
};
