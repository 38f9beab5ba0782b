#pragma once
// The write side of a shared area: setting it tells every listener.
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"

class RKGfxObjectRect;

inline constexpr RKGUID IID_IRKGfxObjectSize = RKMakeGUID("{5B1DBF6C-07BC-48BE-A9FC-A60C0F9D462A}");

class IRKGfxObjectSize : public virtual IRKGfxGetObjectSize {
public:
    virtual void SetObjectRect(const RKGfxObjectRect& area) = 0;

protected:
    ~IRKGfxObjectSize() = default;
};
