#pragma once
// A channel that plays a whole file through a media graph ending in the
// mixer. Its event thread waits for the graph's completion to play the
// range again or report the end.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/RKSysAudioGraph.h"
#include "platform/RKSysEvent.h"
#include "rklib2/RKSndLib2/RKWaveChannel.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"

class RKApp;
class RKDirectSound;

// Hundredths of a decibel for a volume of 0..100: -10000 at 0, 0 at 100.
int32_t RKDSWaveChannelAttenuation(int32_t volume);

class RKDSWaveChannel : public RKWaveChannel {
public:
    // Polls of a graph state still in transition, at 10 ms each.
    static constexpr int32_t kMaxStatePolls = 1000;

    explicit RKDSWaveChannel(RKDirectSound* device);
    ~RKDSWaveChannel() override;

    bool Open() override;
    void Close() override;
    bool Play(int32_t repeat, int32_t fromMs, int32_t toMs, int32_t left, int32_t right) override;
    void Stop() override;
    bool Pause() override;
    bool Resume() override;
    void SetVolume(int32_t left, int32_t right) override;
    void GetVolume(int32_t& left, int32_t& right) override;
    int32_t GetDuration() override;
    bool IsPlaying() override { return m_playing; }
    int32_t GetPosition() override;

    virtual bool Run();
    virtual bool Seek(int32_t milliseconds);

    bool IsOpen() const { return m_open; }
    RKSysAudioGraph* GetGraph() const { return m_graph.get(); }
    RKDirectSound* GetDevice() const { return m_device; }

protected:
    // Renders the sound into the graph built by Open.
    virtual bool Render() = 0;
    // Gives up what Render made (the graph is released after).
    virtual void ReleaseRendered() {}

private:
    void ReleaseGraph();
    void WaitWhileIntermediate();
    void SetPositionsFrom(int32_t fromMs);
    void ThreadLoop();
    void HandleComplete();

    RKDirectSound* m_device;
    std::unique_ptr<RKSysAudioGraph> m_graph;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_playing{false};
    int32_t m_fromMs = 0;
    int32_t m_toMs = -1;
    int32_t m_repeat = 0;
    int32_t m_left = 100, m_right = 100;
    RKCriticalSection m_lock;
    RKSysEvent m_wake{false};
    std::thread m_thread;
};
