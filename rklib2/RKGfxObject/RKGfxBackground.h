#pragma once
// Paints its area with a fill. A colour fill paints each rectangle of the
// update region straight into the target and writes the fill's opacity
// into the target's alpha plane; an opaque fill reports the area it covers,
// so that what lies behind is not drawn.
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxObject/IRKGfxBackground.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"

class RKGfxBackground : public RKGfxObject, public virtual IRKGfxBackground {
public:
    RKGfxBackground() = default;
    ~RKGfxBackground() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetFill(IRKGfxFill* fill) override;
    void GetColourFill(RKInterfacePtr<IRKGfxFillColour>& out) override;
    void GetGraduatedFill(RKInterfacePtr<IRKUnknown>& out) override;
    void GetFill(RKInterfacePtr<IRKGfxFill>& out) override { out = m_fill; }

    void UpdateDrawState(RKGfxDrawContextState& state) override;
    IRKGfxFill* GetFill() const { return m_fill.Get(); }

    // The 5-5-5 grid of a 15-bit target: each byte keeps its top five bits
    // and sets its low three; the fourth byte is cleared.
    static uint32_t SnapTo555(uint32_t colour);

protected:
    void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                  int32_t layer) override;
    void DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                     const RKGfxDrawRequest& request) override;
    void DrawRegion(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKGfxRegion& region,
                    int32_t layer) override;

private:
    // The colour to write into the target: snapped to its 5-5-5 grid on a 15-bit one.
    static uint32_t TargetColour(IRKGfxDrawTarget* target, uint32_t colour);

    RKInterfacePtr<IRKGfxFill> m_fill;
    RKGfxObjectRect m_workArea;
};

IRKUnknown* RKCreateGfxBackground(void* argument);
