#pragma once
// A stream without a decoder: the frame is whatever another party put in
// the surface it is given, shown through the display modes of its base.
#include <memory>

#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKVideoLib/IRKDummyDXVideoStream.h"
#include "rklib2/RKVideoLib/RKDXVideoStream.h"

class RKDummyDXVideoStream : public RKDXVideoStream, public virtual IRKDummyDXVideoStream {
public:
    RKDummyDXVideoStream() = default;
    ~RKDummyDXVideoStream() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKDummyDXVideoStream
    void SetSourceSurface(IRKGfxSurface* surface) override;

    // IRKVideoStream
    bool Open(const char*, IRKGfxSession*, const RKRect&, int32_t, int32_t) override { return false; }
    void Close() override;
    void Play(uint32_t) override {}
    void Stop() override {}
    int32_t Seek(int32_t) override { return 0; }
    int32_t ReservedQueryA() override { return 1; }
    int32_t ReservedQueryB() override { return 0; }
    void GetFrameInfo(int32_t& count, int32_t& unitUs) override
    {
        count = 1;
        unitUs = 0;
    }
    const RKSysBitmapInfoHeader* GetFormat() override { return m_sourceSurface ? m_frameFormat.get() : nullptr; }
    bool Update(uint32_t, RKRect&, uint32_t&) override { return false; }
    bool GoToFrame(int32_t, int32_t&, RKRect&) override { return false; }
    void GetTimes(int32_t& position, int32_t& length) override
    {
        position = 0;
        length = 0;
    }
    bool IsTransparent() override;
    void SetNoAudio(bool) override {}
    void SetAudioLeft(bool) override {}
    void SetAudioRight(bool) override {}

protected:
    bool PrepareMode() override;

private:
    RKInterfacePtr<IRKGfxSurface> m_sourceSurface;
    // The 44-byte block of the format: a header and four bytes after it.
    std::unique_ptr<RKSysBitmapInfoHeader[]> m_frameFormat;
};

IRKUnknown* RKCreateDummyDXVideoStream(void*);
