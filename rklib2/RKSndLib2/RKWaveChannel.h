#pragma once
// One playable sound in the sound manager's channel table. A channel tells
// its manager OnChannelStarted when play starts and OnChannelFinished when it
// stops or runs out; both are skipped while no manager is set.
#include <cstdint>

#include "rklib2/RKUtil2/RKReferenceClass.h"

class RKSoundManager;

class RKWaveChannel : public RKReferenceClass {
public:
    // Builds everything needed to play and starts the channel's thread.
    virtual bool Open() = 0;
    // Stops if playing, ends the thread, frees everything.
    virtual void Close() = 0;
    // repeat −1 for ever, 0 once; to −1 = to the end; volumes 0..100.
    virtual bool Play(int32_t repeat, int32_t fromMs, int32_t toMs, int32_t left, int32_t right) = 0;
    // Reports the end to the manager when it was playing.
    virtual void Stop() = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual void SetVolume(int32_t left, int32_t right) = 0;
    // The last values set, clamped to 0..100.
    virtual void GetVolume(int32_t& left, int32_t& right) = 0;
    // Expected play length in ms including repeats; −1 for ever.
    virtual int32_t GetDuration() = 0;
    virtual bool IsPlaying() = 0;
    virtual int32_t GetPosition() = 0;

    void SetChannelNumber(int32_t number) { m_channelNumber = number; }
    int32_t GetChannelNumber() const { return m_channelNumber; }
    void SetManager(RKSoundManager* manager) { m_manager = manager; }
    RKSoundManager* GetManager() const { return m_manager; }

private:
    int32_t m_channelNumber = -1;
    RKSoundManager* m_manager = nullptr;
};
