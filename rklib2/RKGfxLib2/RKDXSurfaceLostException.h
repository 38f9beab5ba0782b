#pragma once
// Thrown by value when a display-device surface's memory was lost; the owner
// compares the surface with its own, remakes its surfaces and redraws.
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class RKDXSurfaceLostException {
public:
    explicit RKDXSurfaceLostException(IRKGfxSurface* surface) : m_surface(surface) {}
    const RKInterfacePtr<IRKGfxSurface>& GetSurface() const { return m_surface; }

private:
    RKInterfacePtr<IRKGfxSurface> m_surface;
};
