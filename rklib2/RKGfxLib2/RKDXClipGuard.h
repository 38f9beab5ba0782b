#pragma once
// Sets the clip rectangle of a display-device surface for a scope and puts
// the old one back at its end.
#include "rklib2/RKGfxLib2/IRKDXSurface.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKDXClipGuard {
public:
    RKDXClipGuard(IRKDXSurface* surface, const RKRect& rect);
    ~RKDXClipGuard();
    RKDXClipGuard(const RKDXClipGuard&) = delete;
    RKDXClipGuard& operator=(const RKDXClipGuard&) = delete;

    const RKRect& GetSavedRect() const { return m_saved; }

private:
    RKInterfacePtr<IRKDXSurface> m_surface;
    RKRect m_saved;
};
