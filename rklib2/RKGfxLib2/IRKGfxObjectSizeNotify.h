#pragma once
// Told when the area of a size source changes.
#include "rklib2/RKUtil2/IRKUnknown.h"

class IRKGfxGetObjectSize;

inline constexpr RKGUID IID_IRKGfxObjectSizeNotify = RKMakeGUID("{5906B493-25EE-4390-B1FC-0ABDAFEB9D72}");

class IRKGfxObjectSizeNotify : public virtual IRKUnknown {
public:
    virtual void OnObjectSizeChanged(IRKGfxGetObjectSize* source) = 0;

protected:
    ~IRKGfxObjectSizeNotify() = default;
};
