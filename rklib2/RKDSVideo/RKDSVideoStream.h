#pragma once
// A video file, or a file inside the publication, decoded frame by frame in
// stream order into the display surface of its base, which shows it as an
// overlay or copies it into the page. The sound plays through the mixer.
#include <functional>
#include <memory>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysMediaStream.h"
#include "rklib2/RKDSVideo/IRKDSVideoStream.h"
#include "rklib2/RKVideoLib/RKDXVideoStream.h"
#include "rklib2/RKVideoLib/RKInternalReader.h"
#include "rklib2/RKVideoLib/RKInternalStream.h"

class RKDSVideoStream : public RKDXVideoStream, public virtual IRKDSVideoStream {
public:
    // Late frames one Update skips at most (mode 3).
    static constexpr int32_t kMaxPasses = 10;

    RKDSVideoStream() = default;
    ~RKDSVideoStream() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKDSVideoStream
    bool OpenStream(IRKCompiledFile* file, uint32_t folderKey, IRKGfxSession* session, const RKRect& rect,
                    int32_t keyColor, int32_t keyTolerance) override;

    // IRKVideoStream
    bool Open(const char* file, IRKGfxSession* session, const RKRect& rect, int32_t keyColor,
              int32_t keyTolerance) override;
    void Close() override;
    void Play(uint32_t now) override;
    void Stop() override;
    int32_t Seek(int32_t ms) override;
    int32_t ReservedQueryA() override { return 1; }
    int32_t ReservedQueryB() override { return 0; }
    void GetFrameInfo(int32_t& count, int32_t& usPerFrame) override;
    const RKSysBitmapInfoHeader* GetFormat() override { return m_frameFormat.get(); }
    bool Update(uint32_t now, RKRect& dirty, uint32_t& shownTime) override;
    bool GoToFrame(int32_t, int32_t&, RKRect&) override { return false; }
    void GetTimes(int32_t& positionMs, int32_t& lengthMs) override;
    bool ReservedQueryC() override { return true; }
    void SetNoAudio(bool noAudio) override { m_noAudio = noAudio; }
    void SetAudioLeft(bool level) override;
    void SetAudioRight(bool level) override;

    // IRKGfxWindowPositionChangeNotify
    void OnWindowPositionChanged(const RKPoint& value, bool force) override;

    int32_t GetFramesShown() const { return m_framesShown; }
    int32_t GetFramesDropped() const { return m_framesDropped; }
    RKSysMediaStream* GetMediaStream() const { return m_media.get(); }
    // The subtype the internal file opened with.
    const RKMediaType* GetMediaType() const { return m_internalReader ? &m_internalReader->GetMediaType() : nullptr; }

    // 100-ns units to milliseconds over the two unsigned 32-bit halves.
    static int32_t UnitsToMs(int64_t units);

protected:
    bool PrepareMode() override;
    bool DrawFrameStraight(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                           const RKGfxDrawRequest& state) override;
    void SettleFrame() override;

private:
    bool FinishOpen();
    void FailOpen();
    void ReleaseStreams();
    void RebuildFrameFormat();
    // One sample update into the video surface.
    int32_t UpdateSample(bool continuous);
    bool CreateSample();
    // The video surface's format and size, for the converter.
    RKSysMediaPicture SurfacePicture() const;
    // Hands write the locked video surface as a picture.
    int32_t IntoSurface(const std::function<int32_t(const RKSysMediaPicture&)>& write);

    std::unique_ptr<RKSysMediaStream> m_media;
    bool m_sample = false;
    // Bytes after the video surface's last row the converter may use.
    size_t m_sampleTail = 0;
    // A running stream's newest frame, taken but not yet in the video surface.
    bool m_framePending = false;
    // A header and room for four bytes after it: the 44-byte block.
    std::unique_ptr<RKSysBitmapInfoHeader[]> m_frameFormat;
    std::unique_ptr<RKInternalStream> m_internalStream;
    std::unique_ptr<RKInternalReader> m_internalReader;
    int32_t m_framesShown = 0;
    int32_t m_framesDropped = 0;
    bool m_redrawWhole = false;
    bool m_noAudio = false;
};

IRKUnknown* RKCreateDSVideoStream(void*);
