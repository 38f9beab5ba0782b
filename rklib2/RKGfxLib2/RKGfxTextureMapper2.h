#pragma once
// The mapper of the texture, alpha-effect and bump-map brushes.
#include "rklib2/RKGfxLib2/RKGfxMapBase.h"

inline constexpr RKGUID IID_IRKGfxTextureMapper2 = RKMakeGUID("{2E007846-B0D9-40A0-9BEB-12FB770CB241}");

class IRKGfxTextureMapper2 : public virtual IRKGfxMapBase {
public:
    virtual RKGfxSpanRoutine SelectTextureRoutine(int32_t depth, int32_t sourceHasAlpha, int32_t destHasAlpha,
                                                  uint8_t alternative, uint8_t translucent, uint8_t oneToOne,
                                                  int32_t filter, uint8_t largeSource) = 0;
    virtual RKGfxSpanRoutine SelectEffectRoutine(RKGfxSpanContext* context, const int32_t* kind) = 0;

protected:
    ~IRKGfxTextureMapper2() = default;
};

class RKGfxTextureMapper2 : public RKGfxMapBase, public virtual IRKGfxTextureMapper2 {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;
    RKGfxSpanRoutine SelectTextureRoutine(int32_t depth, int32_t sourceHasAlpha, int32_t destHasAlpha,
                                          uint8_t alternative, uint8_t translucent, uint8_t oneToOne, int32_t filter,
                                          uint8_t largeSource) override;
    RKGfxSpanRoutine SelectEffectRoutine(RKGfxSpanContext* context, const int32_t* kind) override;
};

IRKUnknown* RKCreateGfxTextureMapper2(void* argument);
