#include "rklib2/RKGfxLib2/RKGfxTextureMapper2.h"

#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"

bool RKGfxTextureMapper2::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxTextureMapper2)
        return Answer(static_cast<IRKGfxTextureMapper2*>(this), out);
    return RKGfxMapBase::QueryInterface(iid, out);
}

RKGfxSpanRoutine RKGfxTextureMapper2::SelectTextureRoutine(int32_t depth, int32_t sourceHasAlpha,
                                                           int32_t destHasAlpha, uint8_t alternative,
                                                           uint8_t translucent, uint8_t oneToOne, int32_t filter,
                                                           uint8_t largeSource)
{
    return RKGfxSpanSelectors::SelectTexture(depth, sourceHasAlpha, destHasAlpha, alternative, translucent,
                                             oneToOne, filter, largeSource);
}

RKGfxSpanRoutine RKGfxTextureMapper2::SelectEffectRoutine(RKGfxSpanContext* context, const int32_t* kind)
{
    return RKGfxSpanSelectors::SelectEffect(context, kind);
}

IRKUnknown* RKCreateGfxTextureMapper2(void*)
{
    return static_cast<IRKGfxTextureMapper2*>(new RKGfxTextureMapper2());
}
