#pragma once
// The common base of the streams that decode into a graphics surface: the
// colour key, the callback and the owner, the frame-independent defaults,
// the still preview built on the stream's own operations, and the copy of a
// decoded frame from a surface into a draw target.
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVideoLib/IRKGfxVideoStreamImage.h"
#include "rklib2/RKVideoLib/IRKVideoStream.h"
#include "rklib2/RKVideoLib/IRKVideoStreamCallback.h"

class IRKGfxSurface;

class RKVideoStream : public RKUnknown, public virtual IRKVideoStream {
public:
    RKVideoStream() = default;
    ~RKVideoStream() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    int32_t GetTransparentColor() override { return -1; }
    bool HasAlpha() override { return false; }
    bool IsTransparent() override;
    bool ReservedQueryC() override { return false; }
    void SetColorKey(int32_t keyColor, int32_t keyTolerance) override;
    bool OpenPreview(const char* file, int32_t& time, IRKGfxImage* image, const RKRect& rect, int32_t keyColor,
                     int32_t keyTolerance, int32_t size[2]) override;
    void SetRect(const RKRect&) override {}
    void SetOwner(IRKGfxVideoStreamImage* owner) override { m_owner = owner; }
    void SetCallback(IRKVideoStreamCallback* callback) override { m_callback = callback; }
    int32_t GetLengthBytes() override { return -1; }
    int32_t GetBufferLength() override { return -1; }
    void SetPlayerMovie(const RKString&) override {}
    void SetOnlinePlayer(const RKString&) override {}

    // The current frame from the surface into the target; nothing before the
    // first frame or for an empty rectangle.
    void BlitFrame(IRKGfxSurface* surface, IRKGfxDrawTarget* target, const RKRect& rect,
                   const RKGfxTransformChain* transform, const RKGfxDrawRequest& state);

    bool IsFrameReady() const { return m_frameReady; }
    int32_t GetKeyColor() const { return m_keyColor; }
    int32_t GetKeyTolerance() const { return m_keyTolerance; }
    IRKGfxVideoStreamImage* GetOwner() const { return m_owner.Get(); }
    IRKVideoStreamCallback* GetCallback() const { return m_callback.Get(); }

protected:
    bool m_frameReady = false;
    int32_t m_keyColor = -1;
    int32_t m_keyTolerance = 0;
    RKInterfacePtr<IRKVideoStreamCallback> m_callback;
    RKInterfacePtr<IRKGfxVideoStreamImage> m_owner;
};

// The ".wmv" test of the preview: the last four characters, ASCII case folded.
bool RKVideoNameEndsWith(const char* name, const char* suffix);
