#pragma once
// An object that lends a device-context wrapper over its pixels.
#include "rklib2/RKUtil2/IRKUnknown.h"

class RKGfxDC;

inline constexpr RKGUID IID_IRKGfxDCOwner = RKMakeGUID("{837C1198-54FA-4A2D-9FE1-D72ED1F5BA06}");

class IRKGfxDCOwner : public virtual IRKUnknown {
public:
    // With the flag and an alpha plane, drawing also marks the plane. Nests:
    // each call is matched by one ReleaseDC. Null when no context can be made.
    virtual RKGfxDC* GetDC(bool withAlpha) = 0;
    virtual void ReleaseDC() = 0;

protected:
    ~IRKGfxDCOwner() = default;
};
