#pragma once
// The buffered group that owns a surface.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxSurface;

inline constexpr RKGUID IID_IRKGfxSurfaceOwner = RKMakeGUID("{F75C69A7-F99E-45FB-80CB-071EE86AA6B3}");

class IRKGfxSurfaceOwner : public virtual IRKUnknown {
public:
    virtual void GetSurface(RKInterfacePtr<IRKGfxSurface>& out) = 0;
    virtual void GetSurfaceCopy(RKInterfacePtr<IRKGfxSurface>& out) = 0;
    virtual void GetSecondSurface(RKInterfacePtr<IRKGfxSurface>& out) = 0;
    virtual void GetSecondSurfaceCopy(RKInterfacePtr<IRKGfxSurface>& out) = 0;

protected:
    ~IRKGfxSurfaceOwner() = default;
};
