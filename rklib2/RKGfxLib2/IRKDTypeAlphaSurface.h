#pragma once
// Prepares an alpha plane as a mask buffer for the outside glyph and shape
// renderer.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKDTypeAlphaSurface = RKMakeGUID("{0B639392-6829-4566-9869-39C6BA60D16F}");

class IRKDTypeAlphaSurface : public virtual IRKUnknown {
public:
    // Storage for the rectangle, every byte the value; false for an empty one.
    virtual bool PrepareMask(const RKRect& rect, uint8_t value) = 0;

protected:
    ~IRKDTypeAlphaSurface() = default;
};
