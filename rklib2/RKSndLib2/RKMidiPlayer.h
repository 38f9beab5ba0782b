#pragma once
// Plays a Standard MIDI File through a MIDI stream on the MIDI mapper: the
// reader merges the tracks into stream events, a playback thread keeps four
// small stream buffers filled, and a start and end time and a repeat count
// are honoured. The application's sound manager hears of the start and end.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/RKSysEvent.h"
#include "platform/RKSysMidiStream.h"
#include "rklib2/RKSndLib2/RKMidiFileReader.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class RKApp;
class RKMidiSource;

class RKMidiPlayer : public RKReferenceClass {
public:
    static constexpr int32_t kBuffers = 4;

    RKMidiPlayer() = default;
    ~RKMidiPlayer() override;

    bool Open(RKMidiSource* source);
    bool Play(int32_t repeat, int32_t fromMs, int32_t toMs);
    void StopStream();
    void Stop();
    int32_t GetPosition();
    int32_t GetLength() const { return m_length; }
    bool IsPlaying() const { return m_playing; }
    bool IsLoaded() const { return m_loaded; }

private:
    bool FillBuffers(bool first);
    void OnEndOfData();
    void ThreadLoop();

    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_loaded{false};
    std::unique_ptr<RKMidiFileReader> m_reader;
    RKMidiSource* m_source = nullptr;
    RKSysHMIDISTRM m_stream = nullptr;
    int32_t m_repeat = 0;
    int32_t m_length = 0;
    RKMidiStreamBuffer m_buffers[kBuffers];
    RKSysEvent m_event{false};
    RKCriticalSection m_lock;
    std::atomic<bool> m_endThread{false};
    std::thread m_thread;
    int32_t m_fromMs = 0;
    int32_t m_toMs = -1;
};
