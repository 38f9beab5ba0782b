#include "rklib2/RKGfxLib2/RKGfxGraduatedFill.h"

#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"

bool RKGfxGraduatedFill::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxGraduatedFill)
        return Answer(static_cast<IRKGfxGraduatedFill*>(this), out);
    return RKGfxMapBase::QueryInterface(iid, out);
}

RKGfxSpanRoutine RKGfxGraduatedFill::SelectGradientRoutine(int32_t depth, int32_t shape, uint8_t writesAlpha,
                                                           uint8_t translucent)
{
    return RKGfxSpanSelectors::SelectGradient(depth, shape, writesAlpha, translucent);
}

IRKUnknown* RKCreateGfxGraduatedFill(void*)
{
    return static_cast<IRKGfxGraduatedFill*>(new RKGfxGraduatedFill());
}
