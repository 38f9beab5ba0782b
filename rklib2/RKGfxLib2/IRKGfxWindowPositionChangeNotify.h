#pragma once
// Told where the session's window went.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKPoint.h"

class IRKGfxWindowPositionChangeNotify : public virtual IRKUnknown {
public:
    // The position is relative to the current monitor.
    virtual void OnWindowPositionChanged(const RKPoint& position, bool deviceChanged) = 0;

protected:
    ~IRKGfxWindowPositionChangeNotify() = default;
};
