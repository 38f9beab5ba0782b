#pragma once
// The mapper of the graduated brush.
#include "rklib2/RKGfxLib2/RKGfxMapBase.h"

inline constexpr RKGUID IID_IRKGfxGraduatedFill = RKMakeGUID("{A61A9585-EAC9-4291-95DB-C1F2A03E1A69}");

class IRKGfxGraduatedFill : public virtual IRKGfxMapBase {
public:
    virtual RKGfxSpanRoutine SelectGradientRoutine(int32_t depth, int32_t shape, uint8_t writesAlpha,
                                                   uint8_t translucent) = 0;

protected:
    ~IRKGfxGraduatedFill() = default;
};

class RKGfxGraduatedFill : public RKGfxMapBase, public virtual IRKGfxGraduatedFill {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;
    RKGfxSpanRoutine SelectGradientRoutine(int32_t depth, int32_t shape, uint8_t writesAlpha,
                                           uint8_t translucent) override;
};

IRKUnknown* RKCreateGfxGraduatedFill(void* argument);
