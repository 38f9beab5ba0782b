#pragma once
// The display-device side of a surface, as the surface base and its scoped
// clip change use it.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKDXSurface = RKMakeGUID("{C8B4571B-0AB8-4095-BA7F-BFCF9BD9B4BF}");

class IRKDXSurface : public virtual IRKUnknown {
public:
    // Throws RKDXSurfaceLostException when the device memory was lost.
    virtual void CheckLost() = 0;
    // In owner coordinates.
    virtual void SetClipRect(const RKRect& rect) = 0;
    virtual void GetClipRect(RKRect& rect) = 0;
    virtual bool IsInVideoMemory() = 0;
    virtual bool HasColorKey() = 0;

protected:
    ~IRKDXSurface() = default;
};
