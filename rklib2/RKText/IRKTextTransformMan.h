#pragma once
// A font's transforms: makes them, keeps one copy of each equal one.
#include <cstdint>

#include "rklib2/RKUtil2/IRKDrawObjectMan.h"

class IRKTextTransform;

inline constexpr RKGUID IID_IRKTextTransformMan = RKMakeGUID("{C92A61C6-98FE-4912-8881-2540EE6A8AE3}");

class IRKTextTransformMan : public virtual IRKUnknown {
public:
    // A new transform of the font, registered; not stored (its users add
    // it). Reference added.
    virtual IRKTextTransform* CreateTransform(const float* points, const int16_t* weight, const int16_t* dpi) = 0;

protected:
    ~IRKTextTransformMan() = default;
};
