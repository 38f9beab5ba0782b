#pragma once
// An alpha plane held as an 8-bit grey bitmap.
#include "rklib2/RKUtil2/IRKUnknown.h"

struct RKSysBitmapInfo;
class IRKDIBSurface;

inline constexpr RKGUID IID_IRKDIBAlphaSurface = RKMakeGUID("{146CC00B-519D-44CC-B48E-F6EEF491A981}");

class IRKDIBAlphaSurface : public virtual IRKUnknown {
public:
    virtual RKSysBitmapInfo* GetBitmapInfo() = 0;
    virtual void* GetBits() = 0;
    // Shares the surface's 8-bit bitmap as alpha values.
    virtual void AttachToDIBSurface(IRKDIBSurface* surface) = 0;

protected:
    ~IRKDIBAlphaSurface() = default;
};
