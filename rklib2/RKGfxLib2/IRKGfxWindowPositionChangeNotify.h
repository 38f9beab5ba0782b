#pragma once
// Told where the session's window went.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKPoint.h"

inline constexpr RKGUID IID_IRKGfxWindowPositionChangeNotify = RKMakeGUID("{7D3E2A10-5C4B-4E8F-A1D2-3B4C5D6E7F80}");

class IRKGfxWindowPositionChangeNotify : public virtual IRKUnknown {
public:
    // The position is relative to the current monitor.
    virtual void OnWindowPositionChanged(const RKPoint& position, bool deviceChanged) = 0;

protected:
    ~IRKGfxWindowPositionChangeNotify() = default;
};
