#pragma once
// One of the publication's internal multi-frame images played as a video:
// each frame of the image is a video frame, timed by one duration for the
// whole image or by the duration each frame carries.
#include <cstdint>
#include <memory>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKVideoLib/RKVideoStream.h"

class RKInternalImageReader;

class PLXInternalVideoStream : public RKVideoStream {
public:
    explicit PLXInternalVideoStream(const PLXResourceIdentifier& resourceId);
    ~PLXInternalVideoStream() override;

    bool Open(const char* file, IRKGfxSession* session, const RKRect& rect, int32_t keyColor,
              int32_t keyTolerance) override;
    void Close() override;
    void Play(uint32_t now) override;
    void Stop() override { m_startTime = -1; }
    int32_t Seek(int32_t ms) override;
    int32_t ReservedQueryA() override { return 1; }
    int32_t ReservedQueryB() override { return 0; }
    void GetFrameInfo(int32_t& count, int32_t& unitUs) override;
    const RKSysBitmapInfoHeader* GetFormat() override;
    bool Update(uint32_t now, RKRect& dirty, uint32_t& next) override;
    bool GoToFrame(int32_t frame, int32_t& durationUs, RKRect& dirty) override;
    void GetTimes(int32_t& position, int32_t& length) override;
    void Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
              const RKGfxDrawRequest& state) override;
    int32_t GetTransparentColor() override { return -1; }
    bool HasAlpha() override { return false; }
    bool IsTransparent() override;
    bool ReservedQueryC() override { return false; }
    void SetNoAudio(bool noAudio) override { m_noAudio = noAudio; }
    void SetAudioLeft(bool on) override;
    void SetAudioRight(bool on) override;

    int32_t GetCurrentFrame() const { return m_currentFrame; }
    int32_t GetResourceHandle() const { return m_resourceHandle; }

private:
    // Moves to the target frame: the clock follows while playing; false when
    // nothing new was decoded.
    bool ShowFrame(int32_t target);

    std::unique_ptr<RKInternalImageReader> m_reader;
    PLXResourceIdentifier m_resourceId;
    int32_t m_resourceHandle = -1;
    int32_t m_currentFrame = 0;
    int32_t m_frameDurationUs = 0;
    int32_t m_frameCount = 0;
    bool m_opened = false;
    int64_t m_startTime = -1;
    uint32_t m_nextDue = 0;
    RKRect m_lastDirty{0, 0, -1, -1};
    bool m_noAudio = false;
};
