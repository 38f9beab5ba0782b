#pragma once
// The display-device surface the off-screen buffer composes into: asking
// again for the same rectangle keeps the surface.
#include "rklib2/RKGfxLib2/RKDXSurface.h"

class RKDXOffscreenSurface : public RKDXSurface {
public:
    RKDXOffscreenSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session) : RKDXSurface(owner, session) {}

    // With true the surface lends no alpha-plane context and blits as if it
    // had no plane.
    virtual void SetNoAlphaDC(bool on) { m_alphaIgnored = on ? 1 : 0; }

    void Create(const RKRect& rect) override
    {
        if (m_surface && rect == m_rect)
            return;
        RKDXSurface::Create(rect);
    }
};
