#pragma once
// A channel that plays through one buffer of the device: what the channels
// that fill a buffer from a source share (pausing, resuming, the volume
// kept and applied).
#include <atomic>
#include <cstdint>

#include "rklib2/RKSndLib2/RKWaveChannel.h"

class RKDirectSoundBuffer;

class RKDSBufferChannel : public RKWaveChannel {
public:
    bool Pause() override;
    void SetVolume(int32_t left, int32_t right) override;
    void GetVolume(int32_t& left, int32_t& right) override;
    bool IsPlaying() override { return m_playing; }

protected:
    // Restarts a paused buffer, looping or not; false when playing or none.
    bool ResumeBuffer(bool looping);

    RKDirectSoundBuffer* m_buffer = nullptr;
    std::atomic<bool> m_playing{false};
    int32_t m_left = 100;
    int32_t m_right = 100;
};
