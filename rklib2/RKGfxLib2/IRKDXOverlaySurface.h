#pragma once
// A picture shown by the display's overlay over a destination surface,
// scaled to a destination rectangle, optionally only where the destination
// shows a key colour.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKDXOverlaySurface = RKMakeGUID("{00486F1C-0FF5-4380-8960-B167A8D7C455}");

class IRKDXOverlaySurface : public virtual IRKUnknown {
public:
    // Throws RKGfxSurfaceInitFailedException when the format row is refused.
    virtual void CreateWithFormat(const RKRect& rect, int32_t row) = 0;
    virtual int32_t GetFormatCount() = 0;
    // The device's answer, or E_FAIL when something is missing.
    virtual int32_t UpdateOverlay() = 0;
    // In the window's client coordinates.
    virtual void SetDestinationRect(const RKRect& rect) = 0;
    // Red in the low byte; -1 shows the overlay everywhere.
    virtual void SetOverlayColorKey(int32_t colour) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;

protected:
    ~IRKDXOverlaySurface() = default;
};
