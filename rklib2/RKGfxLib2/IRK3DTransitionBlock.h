#pragma once
// A block that turns the picture in three dimensions.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKPoint.h"

inline constexpr RKGUID IID_IRK3DTransitionBlock = RKMakeGUID("{20B8F62F-CBB1-4D1B-9E46-AED9D0C45AF6}");
inline constexpr RKGUID CLSID_RK3DTransitionBlock = RKMakeGUID("{3A111F10-C93E-4046-856E-EE6655933853}");

class IRK3DTransitionBlock : public virtual IRKUnknown {
public:
    virtual void SetZoom(const float* start, const float* middle, const float* end) = 0;
    // Half turns.
    virtual void SetAngles(const float* x, const float* y, const float* z) = 0;
    virtual void SetValues(int32_t a, int32_t b, int32_t c) = 0;
    virtual void SetFlipMode(int32_t mode) = 0;
    // Fractions of the area.
    virtual void SetCentre(const RKFloatPoint& centre) = 0;

protected:
    ~IRK3DTransitionBlock() = default;
};
