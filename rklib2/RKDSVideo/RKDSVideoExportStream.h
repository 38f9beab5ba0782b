#pragma once
// A video decoded at the caller's pace for an export: the media layer's
// decode loops deliver every frame and every block of sound to the capture
// renderers on threads of their own, each sample once the stream's own clock
// has released it; the clock moves only when the caller asks for a frame and
// lets the loops run one second ahead of it. Frames are drawn from the
// picture renderer, the sound is read from the sound renderer.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/RKSysEvent.h"
#include "rklib2/RKDSVideo/RKAudioCaptureFilter.h"
#include "rklib2/RKDSVideo/RKVideoCaptureFilter.h"
#include "rklib2/RKVideoLib/RKVideoStream.h"

class RKReferenceClock;
class RKSysAudioStream;
class RKSysMediaStream;

inline constexpr RKGUID IID_IRKDSVideoExportStream = RKMakeGUID("{83C638E0-DF3E-433D-919F-A0BCD4DBB0FB}");

// The module's row: a stream for the calling thread's application.
IRKUnknown* RKCreateDSVideoExportStream(void*);

class RKDSVideoExportStream : public RKVideoStream {
public:
    // Surfaces of the frames are made through the application by class id.
    explicit RKDSVideoExportStream(RKApp* app);
    ~RKDSVideoExportStream() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool Open(const char* file, IRKGfxSession* session, const RKRect& rect, int32_t keyColor,
              int32_t keyTolerance) override;
    void Close() override {}
    void Play(uint32_t startMs) override;
    void Stop() override;
    virtual void Pause();
    int32_t Seek(int32_t ms) override;
    int32_t ReservedQueryA() override { return 1; }
    int32_t ReservedQueryB() override { return 0; }
    void GetFrameInfo(int32_t&, int32_t&) override {}
    const RKSysBitmapInfoHeader* GetFormat() override { return m_video->GetHeader(); }
    bool Update(uint32_t time, RKRect& dirty, uint32_t& shownTime) override;
    bool GoToFrame(int32_t, int32_t&, RKRect&) override { return false; }
    void GetTimes(int32_t& position, int32_t& length) override;
    void Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
              const RKGfxDrawRequest& state) override;
    bool ReservedQueryC() override { return true; }
    void SetNoAudio(bool noAudio) override { m_noAudio = noAudio; }
    void SetAudioLeft(bool level) override { m_audio->SetLevelLeft(level); }
    void SetAudioRight(bool level) override { m_audio->SetLevelRight(level); }

    RKAudioCaptureFilter* GetAudioFilter() { return m_audio; }
    RKVideoCaptureFilter* GetVideoFilter() { return m_video; }
    RKReferenceClock* GetClock() const { return m_clock; }
    bool IsRunning() const { return m_running; }

private:
    void StartLoops();
    void StopLoops();
    // Waits until the clock releases the time (100 ns); false when the loops stop.
    bool WaitForClock(int64_t time, RKSysEvent& due);
    void VideoLoop();
    void AudioLoop();
    static void OnBlock(void* stream);

    RKApp* m_app;
    // Made by class id through the application, each with one count.
    RKVideoCaptureFilter* m_video = nullptr;
    RKAudioCaptureFilter* m_audio = nullptr;
    RKReferenceClock* m_clock = nullptr;
    std::unique_ptr<RKSysMediaStream> m_videoSource;
    std::unique_ptr<RKSysAudioStream> m_audioSource;
    std::thread m_videoThread, m_audioThread;
    RKSysEvent m_videoDue{false}, m_audioDue{false};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_running{false};
    std::atomic<uint32_t> m_currentTime{0};
    bool m_noAudio = false;
    // Sound delivered since the last seek (bytes); where the seek went and
    // where the run started on the clock (100 ns).
    uint64_t m_audioBytes = 0;
    int64_t m_segment = 0;
    int64_t m_runBase = 0;
};
