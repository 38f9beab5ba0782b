#pragma once
// The GDI text drawable's settings: one line written with the target's own
// device context, once or as a staggered pattern of cells.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKGfxGDIText = RKMakeGUID("{D75230EE-B931-4000-8E11-C071D7653134}");

class IRKGfxGDIText : public virtual IRKUnknown {
public:
    virtual void SetText(const char* text) = 0;
    // Red in the low byte.
    virtual void SetColour(int32_t colour) = 0;
    // Only the width and height count; the drawable is tiled from then on.
    virtual void SetCell(const RKRect& cell) = 0;
    virtual void SetOffset(const RKPoint& offset, bool repaint) = 0;

protected:
    ~IRKGfxGDIText() = default;
};
