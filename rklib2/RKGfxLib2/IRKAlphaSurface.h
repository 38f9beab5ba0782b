#pragma once
// An 8-bit alpha plane: one byte per pixel over a rectangle.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKAlphaSurface = RKMakeGUID("{49FCA3AD-91D7-448B-B9BF-FB7ADB290FA8}");

class IRKAlphaSurface : public virtual IRKUnknown {
public:
    virtual void GetBounds(RKRect& out) = 0;
    // The bytes of the rectangle, or null; valid until UnlockBits.
    virtual RKGfxPixelBuffer* LockBits(const RKRect& rect, uint8_t first, uint8_t second) = 0;
    virtual void UnlockBits() = 0;
    // Set when the plane stores 255 - alpha.
    virtual bool IsInverted() = 0;

protected:
    ~IRKAlphaSurface() = default;
};
