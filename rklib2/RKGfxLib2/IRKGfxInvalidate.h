#pragma once
// Invalidation of an area, in local or in device coordinates.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxRegion;

inline constexpr RKGUID IID_IRKGfxInvalidate = RKMakeGUID("{B0C2D827-DB6B-4A90-9651-101DEE48B746}");

class IRKGfxInvalidate : public virtual IRKUnknown {
public:
    virtual void InvalidatePolygon(const RKFloatPoint* points, int32_t count) = 0;
    virtual void InvalidateFloatRect(const RKFloatRect& rect) = 0;
    virtual void InvalidateRect(const RKRect& rect) = 0;
    virtual void InvalidateDevicePolygon(const RKFloatPoint* points, int32_t count) = 0;
    virtual void InvalidateDeviceFloatRect(const RKFloatRect& rect) = 0;
    virtual void InvalidateDeviceRect(const RKRect& rect) = 0;
    virtual void InvalidateDeviceRegion(const RKGfxRegion& region) = 0;

protected:
    ~IRKGfxInvalidate() = default;
};
