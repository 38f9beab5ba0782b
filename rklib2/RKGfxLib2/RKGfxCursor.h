#pragma once
// The mouse pointer drawn by the library: one image at a position, redrawn
// at the frame times of an animated image.
#include "rklib2/RKGfxLib2/IRKGfxCursor.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContext.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class RKGfxCursor : public RKGfxDrawContext, public virtual IRKGfxCursor, public RKUpdateTarget {
public:
    RKGfxCursor(IRKGfxDrawContextParent* parent, IRKGfxSession* session);
    ~RKGfxCursor() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    int32_t SetPosition(const RKPoint& position) override;
    int32_t SetImage(IRKGfxImage* image) override;
    // The draw context's move of the transform offset.
    void SetPosition(const RKFloatPoint& point) override { RKGfxDrawContext::SetPosition(point); }

    void GetBounds(RKRect& out) override;
    void Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request) override;
    void Close() override;
    void ReleaseSurfaces(uint32_t) override {}
    void Update(uint32_t flags) override;
    // The scheduled update keeps its own name.
    using RKUpdateTarget::Update;

    bool UpdateScheduled(uint32_t time, uint32_t& next) override;

    const RKPoint& GetCursorPosition() const { return m_position; }
    const RKPoint& GetImageSize() const { return m_imageSize; }

private:
    void InvalidateBox();

    RKPoint m_position{320, 240};
    RKPoint m_imageSize{10, 10};
    RKInterfacePtr<IRKGfxImage> m_image;
};
