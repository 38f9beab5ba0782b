#pragma once
// The image kind that shows the current frame of a playing video stream.
// It decodes nothing: the stream draws its own frame into the target, and
// the image passes the stream's news on to the drawables that show it. A
// copy shows the same stream through a floating clone above the page.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxVideoStreamImage.h"
#include "rklib2/RKGfxLib2/IRKVideoStream.h"
#include "rklib2/RKGfxObject/RKGfxImageBase.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxVideoStreamImage : public RKGfxImageBase, public virtual IRKGfxVideoStreamImage {
public:
    RKGfxVideoStreamImage() = default;
    // A stream still held is told it has no owner.
    ~RKGfxVideoStreamImage() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetStream(IRKVideoStream* stream) override;
    void UpdateRect() override;
    void CreateCopy(RKInterfacePtr<IRKGfxVideoStreamImage>& out) override;
    void OnNewFrame(int32_t value) override;
    void SetDirectOutput(bool direct) override;
    void UpdateAxisAlignment() override;
    void OnVideoRectChanged(const RKRect& rect) override;
    // Where the stream last said it shows its frames.
    const RKRect& GetVideoRect() const { return m_videoRect; }

    void Draw(IRKGfxDrawTarget* target, const RKRect& source, const RKGfxTransformChain& chain,
              const RKGfxDrawRequest& request) override;
    void GetRect(RKRect& out) override { out = m_frameRect; }
    void Close() override;
    void GetOpaqueRegion(RKGfxRegion& region) override;
    bool Load() override { return AddLoad(); }
    void Unload() override { RemoveLoad(); }
    void ReleaseSurfaces(int32_t, IRKGfxImageObject*) override {}
    bool IsLive() override { return true; }
    bool IsCompositable() override { return !m_directOutput; }
    bool CanDrawWith(const RKGfxTransformChain&) override { return true; }
    bool IsPixelImage() override { return true; }

    IRKVideoStream* GetStream() const { return m_stream.Get(); }
    bool IsCopy() const { return m_isCopy; }
    bool IsDirectOutput() const { return m_directOutput; }

private:
    RKInterfacePtr<IRKVideoStream> m_stream;
    RKRect m_frameRect{0, 0, 0, 0};
    RKRect m_videoRect{0, 0, -1, -1};
    bool m_isCopy = false;
    bool m_directOutput = false;
};

IRKUnknown* RKCreateGfxVideoStreamImage(void* argument);
