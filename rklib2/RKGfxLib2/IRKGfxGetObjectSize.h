#pragma once
// Something with an area that others follow.
#include "rklib2/RKUtil2/IRKUnknown.h"

class RKGfxObjectRect;
class IRKGfxObjectSizeNotify;

inline constexpr RKGUID IID_IRKGfxGetObjectSize = RKMakeGUID("{0A7B70A8-1738-4491-BD7F-660B7A7CDD2E}");

class IRKGfxGetObjectSize : public virtual IRKUnknown {
public:
    virtual const RKGfxObjectRect& GetObjectRect() = 0;
    virtual void AddSizeNotify(IRKGfxObjectSizeNotify* listener) = 0;
    virtual void RemoveSizeNotify(IRKGfxObjectSizeNotify* listener) = 0;

protected:
    ~IRKGfxGetObjectSize() = default;
};
