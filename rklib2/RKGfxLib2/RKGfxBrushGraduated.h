#pragma once
// The graduated brush: locks the target (and its alpha plane), hands the
// span routines a copy of the fill's gradient parameters and walks the area
// with the gradient routine of the depth, shape, plane and translucency.
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxBrushMapBase.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

class IRKGfxGraduatedFill;
class RKGfxFillGraduated;

class RKGfxBrushGraduated : public RKGfxBrushMapBase, public virtual IRKGfxBrushGraduated {
public:
    RKGfxBrushGraduated();
    ~RKGfxBrushGraduated() override;

    bool QueryInterface(RKREFIID iid, void** out) override;
    void SetFill(RKInterfacePtr<IRKGfxFill>& fill) override;

    // False, drawing nothing, without a graduated fill with stops, without
    // lockable target pixels or for a depth no gradient routine writes.
    // True when the routine's slot is empty: nothing is drawn then.
    bool Fill(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, uint8_t option) override;

    uint8_t GetLastTransparency() const { return m_context.transparency; }
    // The routine of the last fill (null when none was run).
    RKGfxSpanRoutine GetLastRoutine() const { return m_lastRoutine; }

private:
    RKGfxFillGraduated* m_graduated = nullptr;
    IRKGfxGraduatedFill* m_mapper = nullptr;
    RKGfxGradientParams m_params{};
    RKGfxSpanRoutine m_lastRoutine = nullptr;
};

IRKUnknown* RKCreateGfxBrushGraduated(void* argument);
