#pragma once
// Draws a drop shadow of the shape the target's alpha plane holds when it
// draws: the plane over the object's box, moved, optionally blurred, tinted
// and composited beneath the pixels already there.
#include "rklib2/RKGfxObject/IRKGfxEffectDrawables.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"

class RKGfxShadow : public RKGfxObject, public virtual IRKGfxShadow {
public:
    RKGfxShadow();
    ~RKGfxShadow() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetOffset(const RKPoint& offset) override;
    void SetOpacity(int32_t opacity) override;
    void SetColour(uint32_t colour) override;
    void SetSoftness(int32_t softness) override;

    void GetBounds(RKRect& out) override;
    void UpdateDrawState(RKGfxDrawContextState& state) override;

    const RKPoint& GetOffset() const { return m_offset; }
    int32_t GetOpacity() const { return m_opacity; }
    int32_t GetSoftness() const { return m_softness; }

protected:
    void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                  int32_t layer) override;

private:
    // The box's move to the client rectangle: the offset and 7 more outward.
    RKPoint Extent() const;
    void Changed();

    RKPoint m_offset{5, 5};
    int32_t m_opacity = 255;
    uint32_t m_colour = 0;
    int32_t m_softness = 0;
};

IRKUnknown* RKCreateGfxShadow(void* argument);
