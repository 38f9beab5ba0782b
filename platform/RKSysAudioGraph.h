#pragma once
// A graph that plays the sound of a whole media file or source into the
// process's mixer: the renderer is added before anything is rendered; run,
// pause and stop; absolute positions in media time (100 ns); volume in
// 1/100 dB; graph events (the end of the range is kComplete) queued behind
// an event handle that stays set while one waits. A sink event, when given,
// is signalled with every queued event, so that one thread can wait on its
// own wake-up event and the graph's at once.
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysEvent.h"

class RKSysAudioDecoder;
class RKSysMediaSource;

class RKSysAudioGraph : private RKSysAudioMixerSource {
public:
    static constexpr int32_t kOk = 0, kFalse = 1, kFail = static_cast<int32_t>(0x80004005u),
                             kNoRenderer = static_cast<int32_t>(0x80040256u),
                             kCannotRender = static_cast<int32_t>(0x80040218u),
                             kNotReady = static_cast<int32_t>(0x80040227u), kIntermediate = 0x00040237;
    enum State : int32_t { kStopped = 0, kPaused = 1, kRunning = 2 };
    static constexpr int32_t kComplete = 1;
    static constexpr uint32_t kNoPositioning = 0, kAbsolute = 1;

    RKSysAudioGraph();
    ~RKSysAudioGraph() override;
    RKSysAudioGraph(const RKSysAudioGraph&) = delete;
    RKSysAudioGraph& operator=(const RKSysAudioGraph&) = delete;

    // The audio renderer: false when the process has no sound output.
    bool AddRenderer();
    bool HasRenderer() const { return m_renderer; }
    // kOk when the file's or source's sound renders; kCannotRender when it
    // has none, kNoRenderer without a renderer. The source must outlive the
    // graph; its format hint is tried first, then the content decides.
    int32_t RenderFile(const char* path);
    int32_t RenderSource(RKSysMediaSource* source);
    bool IsRendered() const { return m_decoder != nullptr; }

    int32_t Run();
    int32_t Pause();
    int32_t Stop();
    int32_t GetState(uint32_t timeoutMs, int32_t* state) const;

    int32_t SetPositions(const int64_t* current, uint32_t currentFlags, const int64_t* stop, uint32_t stopFlags);
    // The stop is the set one, at most the duration.
    int32_t GetPositions(int64_t* current, int64_t* stop) const;
    int32_t GetDuration(int64_t* duration) const;

    // -10000 (silence) to 0.
    int32_t SetVolume(int32_t volume);
    int32_t GetVolume(int32_t* volume) const;

    RKSysEvent* GetEventHandle() { return &m_eventHandle; }
    void SetSinkEvent(RKSysEvent* sink);
    // One queued event; false (and the handle reset) when none waits.
    bool GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2);

private:
    void MixInto(int32_t* accumulator, uint32_t frames) override;
    // Takes the opened decoder and joins the mixer.
    int32_t Attach(std::unique_ptr<RKSysAudioDecoder> decoder);
    void QueueEventLocked(int32_t code);
    int64_t StopFrameLocked() const;
    void SeekLocked(int64_t time);

    std::unique_ptr<RKSysAudioDecoder> m_decoder;
    bool m_renderer = false;
    bool m_registered = false;
    int32_t m_state = kStopped;
    int64_t m_duration = 0;
    // Output frames at the mixer's rate.
    uint64_t m_frame = 0;
    int64_t m_stop = -1; // media time; -1: the end
    bool m_completed = false;
    std::vector<int16_t> m_pending;
    size_t m_pendingAt = 0;
    int32_t m_volume = 0;
    double m_gain = 1.0;
    struct Event {
        int32_t code;
        intptr_t param1, param2;
    };
    std::deque<Event> m_events;
    RKSysEvent m_eventHandle{true};
    RKSysEvent* m_sink = nullptr;
};
