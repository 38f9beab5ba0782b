#pragma once
// Plays one wave source through wave output on the wave mapper: a playback
// thread keeps the device's queue of buffers filled from the source,
// honours a start and end time and a repeat count, and reports the end to
// the application's sound manager. Push sources wake it through Notify.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/RKSysEvent.h"
#include "platform/RKSysWaveOut.h"
#include "rklib2/RKSndLib2/RKAudioPushTarget.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class RKApp;
class RKWaveSource;

class RKWavePlayer : public RKAudioPushTarget, public RKReferenceClass {
public:
    RKWavePlayer() = default;
    ~RKWavePlayer() override;

    void Notify() override { m_event.Set(); }

    bool Open(RKWaveSource* source, int32_t repeat, int32_t fromMs, int32_t toMs);
    void Play(int32_t repeat);
    void Stop();
    void Close();
    // ms since output started; 0 when not playing.
    int32_t GetPosition();
    // The source's duration (the range and repeats not counted).
    int32_t GetDuration();
    bool IsPlaying() const { return m_playing; }
    bool IsOpen() const { return m_open; }
    bool IsFinished() const { return m_finished; }

    int32_t GetBufferCount() const { return int32_t(m_headers.size()); }
    int32_t GetQueuedCount();
    uint32_t GetStartByte() const { return m_startByte; }
    uint32_t GetEndByte() const { return m_endByte; }

private:
    void ThreadLoop();
    void Fill();
    bool FillOne(size_t index);
    void Reclaim();
    void TakeBack(size_t index);
    void CheckEnd();
    void RestartRange();
    static void Report(int32_t detail);

    RKWaveSource* m_source = nullptr;
    RKSysHWAVEOUT m_device = nullptr;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_finished{false};
    int32_t m_repeat = 0;
    int32_t m_restarts = 0; // range restarts since Open
    std::vector<RKSysWaveHdr> m_headers;
    std::vector<int32_t> m_ids;
    uint32_t m_bufferSize = 0;
    size_t m_fillIndex = 0;
    size_t m_reclaimIndex = 0;
    RKSysEvent m_event{false};
    RKCriticalSection m_lock;
    std::mutex m_stopLock; // the device's closing
    std::atomic<bool> m_endThread{false};
    std::thread m_thread;
    uint32_t m_startByte = 0;
    uint32_t m_currentByte = 0;
    uint32_t m_endByte = 0;
    int32_t m_fromMs = 0;
    int32_t m_toMs = -1;
};
