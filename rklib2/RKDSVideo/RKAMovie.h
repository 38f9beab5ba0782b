#pragma once
// The window movie player: a filter graph that renders a file, or a file
// inside the publication, into a video window made a child of the host
// window; graph events reach the host as message 1037 with lParam 5.
#include <memory>

#include "platform/RKSysMediaGraph.h"
#include "rklib2/RKDSVideo/IRKAMovie.h"
#include "rklib2/RKDSVideo/IRKWndVideoPlayer.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVideoLib/RKInternalReader.h"
#include "rklib2/RKVideoLib/RKInternalStream.h"

class RKAMovie : public RKUnknown, public virtual IRKWndVideoPlayer, public virtual IRKAMovie {
public:
    static constexpr uint32_t kGraphMessage = 1037; // WM_USER + 13
    static constexpr RKSysLPARAM kGraphParam = 5;
    // Polls of an intermediate state, 10 ms apart, before giving up.
    static constexpr int32_t kStatePolls = 1000;

    RKAMovie();
    ~RKAMovie() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKWndVideoPlayer
    bool Open(const char* file, RKSysHWND owner, const RKRect& rect, bool controller) override;
    void Close() override;
    bool Play(int32_t startMs, int32_t stopMs) override;
    void Stop() override;
    void Seek(int32_t origin, int32_t ms) override;
    bool NeedsUpdate() override { return false; }
    void SetRect(const RKRect* rect) override { SetWindowRect(rect); }
    void GetRect(RKRect* rect) override;
    bool HandleMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam) override;
    int32_t GetLength() override;
    int32_t GetPosition() override;
    bool IsFinished() override { return m_finished; }
    void SetAudioLeft(uint8_t level) override;
    void SetAudioRight(uint8_t level) override;
    bool Show(bool show) override;

    // IRKAMovie
    bool OpenStream(IRKCompiledFile* file, uint32_t folderKey, RKSysHWND owner, const RKRect& rect) override;
    int32_t GetSeekCaps() override;
    void SetWindowRect(const RKRect* rect) override;
    void SetForeground(bool foreground) override;
    void SetAutoShow(bool autoShow) override;
    void GetStopSeconds(float* seconds) override;
    void GetPositionSeconds(float* seconds) override;
    bool DrainEvents() override;
    int32_t Pause() override;
    void SetPositionSeconds(float seconds) override;
    int32_t Run() override;

    RKSysMediaGraph* GetGraph() const { return m_graph.get(); }
    bool IsPlaying() const { return m_playing; }
    const RKMediaType* GetMediaType() const { return m_internalReader ? &m_internalReader->GetMediaType() : nullptr; }

private:
    void ResetGraph();
    void StopAndWait();
    void AfterRender();
    void SetOwnerWindow(RKSysHWND window);
    void Apply(int64_t start, int64_t stop);
    int64_t StopOrDuration() const { return m_stopPos == -1 ? m_duration : m_stopPos; }
    double ToSeconds(int64_t value) const;

    std::unique_ptr<RKSysMediaGraph> m_graph;
    bool m_frameFormat = false;
    int32_t m_seekCaps = 0;
    int64_t m_startPos = 0, m_stopPos = 0, m_currentPos = 0;
    int64_t m_duration = -1;
    uint32_t m_pendingRange = 0xFFFFFFFFu; // bit 0 start, bit 4 stop
    RKRect m_windowRect;
    RKSysHWND m_ownerWindow = 0;
    bool m_playing = false;
    bool m_finished = true;
    RKString m_fileName;
    std::unique_ptr<RKInternalStream> m_internalStream;
    std::unique_ptr<RKInternalReader> m_internalReader;
};

IRKUnknown* RKCreateAMovie(void*);
