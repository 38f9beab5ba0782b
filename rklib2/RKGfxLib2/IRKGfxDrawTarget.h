#pragma once
// A drawing target (a surface or an off-screen buffer), as far as fills
// and renderers need it: its rectangle, a lock of its colour pixels and its
// separate alpha plane.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKGfxDrawTarget = RKMakeGUID("{525BE13D-52CE-494A-BDA8-0C9D03CB541C}");

class IRKAlphaSurface;

class IRKGfxDrawTarget : public virtual IRKUnknown {
public:
    virtual void GetRect(RKRect& out) = 0;
    // The colour pixels of the rectangle, or null when they cannot be
    // locked; valid until UnlockBits.
    virtual RKGfxPixelBuffer* LockBits(const RKRect& rect, uint8_t flag) = 0;
    virtual void UnlockBits() = 0;
    // The separate 8-bit alpha plane, or empty when there is none.
    virtual void GetAlphaSurface(RKInterfacePtr<IRKAlphaSurface>& out) = 0;

protected:
    ~IRKGfxDrawTarget() = default;
};
