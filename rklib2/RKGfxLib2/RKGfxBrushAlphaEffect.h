#pragma once
// The alpha-effect brush: multiplies the target's alpha plane by the fill's
// mask, itself when the mask is placed at an offset, through the texture
// mapper's effect routine when the mask is transformed.
#include "rklib2/RKGfxLib2/IRKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxBrushMapTexBase.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

class RKGfxFillAlphaEffect;

class IRKGfxBrushAlphaEffect : public virtual IRKGfxBrushMapBase, public virtual IRKGfxBrush {
protected:
    ~IRKGfxBrushAlphaEffect() = default;
};

class RKGfxBrushAlphaEffect : public RKGfxBrushMapTexBase, public virtual IRKGfxBrushAlphaEffect {
public:
    RKGfxBrushAlphaEffect() = default;

    bool QueryInterface(RKREFIID iid, void** out) override;
    void SetFill(RKInterfacePtr<IRKGfxFill>& fill) override;

    // False, drawing nothing, without an alpha plane, an effect fill or a
    // mask of 8 bits per pixel.
    bool Fill(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, uint8_t option) override;

private:
    RKGfxFillAlphaEffect* m_effectFill = nullptr;
};

IRKUnknown* RKCreateGfxBrushAlphaEffect(void* argument);
