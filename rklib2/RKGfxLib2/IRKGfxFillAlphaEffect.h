#pragma once
// The alpha-effect fill's own operations: its mask and two values kept for
// its owner.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"

inline constexpr RKGUID IID_IRKGfxFillAlphaEffect = RKMakeGUID("{683064BB-456D-4302-9877-63FE1337DDD5}");
inline constexpr RKGUID IID_IRKGfxBrushAlphaEffect = RKMakeGUID("{86DAF37C-4269-4EA1-B696-C8FFB6EE0A32}");

class IRKGfxFillAlphaEffect : public virtual IRKUnknown {
public:
    virtual void SetParameter(const int32_t& value) = 0;
    virtual int32_t GetParameter() = 0;
    virtual void SetParameterPair(int32_t first, int32_t second) = 0;
    virtual void GetParameterPair(int32_t& first, int32_t& second) = 0;
    // The 8-bit mask: 0 clears the plane, 255 keeps it.
    virtual void SetTexture(RKInterfacePtr<IRKGfxSurface>& texture) = 0;

protected:
    ~IRKGfxFillAlphaEffect() = default;
};
