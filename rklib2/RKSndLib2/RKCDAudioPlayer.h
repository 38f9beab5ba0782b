#pragma once
// Plays audio CD ranges through the MCI "cdaudio" device: positions are
// track/minute/second/frame (TMSF), repeats come from the device's
// completion notification at a hidden "CD_PLAYER" window, and the expected
// play length is computed from the track table.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

class RKCDAudioPlayer {
public:
    RKCDAudioPlayer();
    ~RKCDAudioPlayer();
    RKCDAudioPlayer(const RKCDAudioPlayer&) = delete;
    RKCDAudioPlayer& operator=(const RKCDAudioPlayer&) = delete;

    // 0 or the MCI error.
    uint32_t Play(int32_t repeat, uint32_t from, uint32_t to);
    void Stop();
    int32_t GetLength() const { return m_length; }
    // Whole seconds, −1 on failure.
    int32_t GetTrackLength(int32_t track);
    void ToggleDoor();
    bool IsMediaPresent();
    void OnNotify(uint32_t code);

    bool IsOpen() const { return m_device != 0xFFFFFFFFu; }
    RKSysHWND GetWindow() const { return m_window; }
    uint32_t GetTo() const { return m_to; }
    // ms of a packed minutes, seconds, frames (13 ms a frame).
    static int32_t TimeOfMSF(uint32_t minutes, uint32_t seconds, uint32_t frames);

private:
    uint32_t OpenDevice();
    void CloseDevice();
    bool ComputeLength(uint32_t from, uint32_t to, int32_t& length);
    uint32_t PlayRange();

    uint32_t m_device = 0xFFFFFFFFu;
    RKSysHWND m_window = 0;
    uint32_t m_windowData = 0;
    uint32_t m_from = 0;
    uint32_t m_to = 0xFFFFFFFFu;
    int32_t m_repeat = 0;
    int32_t m_length = 0;
};
