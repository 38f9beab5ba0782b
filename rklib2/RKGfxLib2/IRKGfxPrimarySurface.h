#pragma once
// A surface that is the visible screen: where the window's client area lies
// on the display.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKPoint.h"

inline constexpr RKGUID IID_IRKGfxPrimarySurface = RKMakeGUID("{EEE8D1F2-B158-469B-AAF9-8161E62EE3B9}");

class IRKGfxPrimarySurface : public virtual IRKUnknown {
public:
    virtual void SetOrigin(const RKPoint& origin) = 0;
    virtual void GetOrigin(RKPoint& origin) = 0;

protected:
    ~IRKGfxPrimarySurface() = default;
};
