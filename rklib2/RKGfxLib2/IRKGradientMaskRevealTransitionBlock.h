#pragma once
// A block that reveals through the grey levels of a mask picture.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

class IRKGfxSurface;

inline constexpr RKGUID IID_IRKGradientMaskRevealTransitionBlock = RKMakeGUID("{DF047176-08E8-4A40-98D6-E9B90E03BA05}");
inline constexpr RKGUID CLSID_RKGradientMaskRevealTransitionBlock = RKMakeGUID("{B16A0411-ED24-4198-9329-6A18A459C681}");

class IRKGradientMaskRevealTransitionBlock : public virtual IRKUnknown {
public:
    virtual void SetGradient(IRKGfxSurface* picture) = 0;
    virtual void SetFeather(int32_t feather) = 0;

protected:
    ~IRKGradientMaskRevealTransitionBlock() = default;
};
