#pragma once
// A filter graph that plays a media file or source by itself: its picture
// in a video window of the layer (a child of an owner window once one is
// given), its sound through the mixer, run, pause and stop, positions in
// media time (100 ns) or frames, volume and balance in 1/100 dB, and graph
// events queued and announced to a notify window by a message.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysMediaStream.h"
#include "platform/RKSysWindowDefs.h"

class RKSysMediaSource;

class RKSysMediaGraph {
public:
    // Answers, as the graph's interfaces give them.
    static constexpr int32_t kOk = 0, kFalse = 1, kFail = static_cast<int32_t>(0x80004005u),
                             kNoInterface = static_cast<int32_t>(0x80004002u),
                             kNotConnected = static_cast<int32_t>(0x80040209u),
                             kIntermediate = 0x00040237;
    enum State : int32_t { kStopped = 0, kPaused = 1, kRunning = 2 };
    // Graph events.
    static constexpr int32_t kComplete = 1, kUserAbort = 2, kNeedRestart = 0x14;
    // Seeking capabilities.
    static constexpr uint32_t kCanSeekAbsolute = 1, kCanSeekForwards = 2, kCanSeekBackwards = 4,
                              kCanGetCurrentPos = 8, kCanGetStopPos = 0x10, kCanGetDuration = 0x20;
    // Positioning flags.
    static constexpr uint32_t kNoPositioning = 0, kAbsolute = 1;
    // The time between presented frames while running, on the millisecond clock.
    static constexpr uint32_t kTickMs = 10;

    RKSysMediaGraph();
    ~RKSysMediaGraph();
    RKSysMediaGraph(const RKSysMediaGraph&) = delete;
    RKSysMediaGraph& operator=(const RKSysMediaGraph&) = delete;

    // Loading: S_OK when picture (and sound, when there is one) render; a
    // file with nothing playable fails. Reset empties the graph.
    int32_t RenderFile(const char* path);
    int32_t RenderSource(RKSysMediaSource* source);
    void Reset();
    bool IsLoaded() const { return m_stream != nullptr; }
    bool HasVideo() const;

    // Control.
    int32_t Run();
    int32_t Pause();
    int32_t Stop();
    int32_t GetState(uint32_t timeoutMs, int32_t* state) const;

    // Seeking; frames exist only when the stream gives a frame rate.
    bool IsFrameFormatSupported() const;
    void SetFrameFormat(bool frames) { m_frames = frames && IsFrameFormatSupported(); }
    bool IsFrameFormat() const { return m_frames; }
    int32_t CheckCapabilities(uint32_t* caps) const;
    int32_t SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop, uint32_t stopFlags);
    int32_t GetPositions(int64_t* current, int64_t* stop) const;
    int32_t GetDuration(int64_t* duration) const;
    // Frames to media time; media time to media time unchanged.
    int64_t ToMediaTime(int64_t value) const;
    int64_t FromMediaTime(int64_t value) const;
    // In seconds.
    int32_t GetDurationSeconds(double* seconds) const;
    int32_t GetCurrentSeconds(double* seconds) const;
    int32_t SetCurrentSeconds(double seconds);

    // Events: the notify window gets message with lParam each time one is queued.
    void SetNotifyWindow(RKSysHWND window, uint32_t message, RKSysLPARAM lParam);
    int32_t GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, uint32_t timeoutMs);
    void QueueEvent(int32_t code, intptr_t param1, intptr_t param2);

    // The video window.
    int32_t SetOwner(RKSysHWND owner);
    RKSysHWND GetOwner() const { return m_owner; }
    int32_t SetMessageDrain(RKSysHWND drain);
    int32_t SetWindowStyle(uint32_t style);
    int32_t SetWindowPosition(int32_t left, int32_t top, int32_t width, int32_t height);
    int32_t SetVisible(bool visible);
    bool IsVisible() const;
    int32_t SetWindowForeground(bool focus);
    int32_t SetAutoShow(bool autoShow);
    RKSysHWND GetVideoWindow() const { return m_window; }
    int32_t GetVideoSize(int32_t* width, int32_t* height) const;

    // Sound.
    int32_t SetVolume(int32_t volume);
    int32_t GetVolume(int32_t* volume) const;
    int32_t SetBalance(int32_t balance);
    int32_t GetBalance(int32_t* balance) const;

    // The running graph presents its frames on the video window's timer;
    // headless runs and tests present by hand.
    void Present();
    // The frame shown, as 32-bit rows from the top (width x height).
    const std::vector<uint32_t>& GetFrame() const { return m_frame; }
    void Paint();

private:
    int32_t Load(RKSysMediaSource* source, const char* path);
    void MakeWindow(RKSysHWND parent);
    void ShowFrameAtPosition();
    bool TakeFrame(bool continuous);

    std::unique_ptr<RKSysMediaStream> m_stream;
    int32_t m_state = kStopped;
    bool m_frames = false;
    int64_t m_stop = -1; // media time; -1: the duration
    bool m_completed = false;
    // The frame at the position is still to be shown (after a load or a seek).
    bool m_needFrame = true;
    RKSysHWND m_window = 0;
    RKSysHWND m_owner = 0;
    RKSysHWND m_drain = 0;
    bool m_autoShow = true;
    RKSysHWND m_notify = 0;
    uint32_t m_notifyMessage = 0;
    RKSysLPARAM m_notifyParam = 0;
    struct Event {
        int32_t code;
        intptr_t param1, param2;
    };
    std::deque<Event> m_events;
    std::vector<uint32_t> m_frame;
    RKSysBitmapInfoHeader m_header{};
};
