#pragma once
// The base of the blocks that reveal a picture through a mask the size of
// the block's area; each derived block writes its pattern into the mask in
// its Update.
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "transitions/RKTransitionBlock.h"

class RKMaskedRevealTransitionBlock : public virtual RKTransitionBlock {
public:
    RKMaskedRevealTransitionBlock();
    ~RKMaskedRevealTransitionBlock() override;

    void Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target, const RKGfxRegion& region,
              bool behind) override;
    void SetRects(const RKRect& oldRect, const RKRect& newRect) override;

    IRKAlphaSurface* GetMask() const { return m_mask.Get(); }
    const RKRect& GetMaskRect() const { return m_maskRect; }

protected:
    // The rectangle the mask covers: the whole area here. Blocks whose work
    // grows with the mask keep it to the part of the area inside the rects
    // the pictures cover (ShownPart); the rest never shows.
    virtual RKRect MaskPlaneRect(const RKRect& oldRect, const RKRect& newRect) const;
    RKRect ShownPart(const RKRect& oldRect, const RKRect& newRect) const;

    RKInterfacePtr<IRKAlphaSurface> m_mask;
    RKRect m_maskRect;
};
