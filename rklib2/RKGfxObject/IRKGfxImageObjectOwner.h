#pragma once
// Told by an image drawable when its host asks for surfaces to be given
// up, before the drawable tells its image (the player's image cache).
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

class IRKGfxImageObject;

inline constexpr RKGUID IID_IRKGfxImageObjectOwner = RKMakeGUID("{B9D74049-2AE4-4995-89E6-AD5B1FF14D2F}");

class IRKGfxImageObjectOwner : public virtual IRKUnknown {
public:
    virtual void ReleaseCachedImage(int32_t flags, IRKGfxImageObject* object) = 0;

protected:
    ~IRKGfxImageObjectOwner() = default;
};
