#pragma once
// Told when the transform of a draw context changes.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKGfxTransformChangeNotify = RKMakeGUID("{C0801FF8-0D1E-44B0-9E21-1948EC7339D7}");

class IRKGfxTransformChangeNotify : public virtual IRKUnknown {
public:
    // The bits of RKGfxTransform::CompareParts, or 255.
    virtual void OnTransformChanged(uint32_t changes) = 0;

protected:
    ~IRKGfxTransformChangeNotify() = default;
};
