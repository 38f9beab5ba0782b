#pragma once
// The display's primary surface while the player runs in a window: bound to
// the window by a clipper, with owner coordinates (the window's client
// coordinates) moved to the screen by the client origin.
#include "rklib2/RKGfxLib2/IRKGfxPrimarySurface.h"
#include "rklib2/RKGfxLib2/RKDXSurface.h"

class RKDXPrimaryWindowedSurface : public RKDXSurface, public virtual IRKGfxPrimarySurface {
public:
    RKDXPrimaryWindowedSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session);

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetOrigin(const RKPoint& origin) override { m_clientOrigin = origin; }
    void GetOrigin(RKPoint& origin) override { origin = m_clientOrigin; }

    void Create(const RKRect& rect) override;
    void Clone(RKInterfacePtr<IRKGfxSurface>& out) override { out.Release(); }
    RKGfxDC* GetDC(bool withAlpha) override;
    RKGfxPixelBuffer* LockDib(const RKRect& rect, int32_t readOnly) override;

private:
    RKPoint m_clientOrigin{0, 0};
};
