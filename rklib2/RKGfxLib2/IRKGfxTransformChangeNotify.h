#pragma once
// Told when the transform of a draw context changes.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

class IRKGfxTransformChangeNotify : public virtual IRKUnknown {
public:
    // The bits of RKGfxTransform::CompareParts, or 255.
    virtual void OnTransformChanged(uint32_t changes) = 0;

protected:
    ~IRKGfxTransformChangeNotify() = default;
};
