#pragma once
// An object whose pixels can be locked as a pixel buffer.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelBuffer;

inline constexpr RKGUID IID_IRKGfxSurfaceDibOwner = RKMakeGUID("{0C92F80B-0DE8-40E7-9B0B-515F5F6C873E}");

class IRKGfxSurfaceDibOwner : public virtual IRKUnknown {
public:
    // Locks nest by count; flag 1 promises reads only. Null without pixels.
    virtual RKGfxPixelBuffer* LockDib(const RKRect& rect, int32_t readOnly) = 0;
    virtual void UnlockDib() = 0;

protected:
    ~IRKGfxSurfaceDibOwner() = default;
};
