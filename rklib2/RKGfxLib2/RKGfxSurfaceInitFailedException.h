#pragma once
// Thrown by value when a surface's storage cannot be made.
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class RKGfxSurfaceInitFailedException {
public:
    explicit RKGfxSurfaceInitFailedException(IRKGfxSurface* surface) : m_surface(surface) {}
    const RKInterfacePtr<IRKGfxSurface>& GetSurface() const { return m_surface; }

private:
    RKInterfacePtr<IRKGfxSurface> m_surface;
};
