#pragma once
// A running transition among the screen's children.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxSurface;

inline constexpr RKGUID IID_IRKTransitionSession = RKMakeGUID("{EDB7C060-DAF7-4108-AB5E-C74B5341F37E}");

class IRKTransitionSession : public virtual IRKUnknown {
public:
    // The picture the transition shows, or null.
    virtual void GetPicture(RKInterfacePtr<IRKGfxSurface>& out) = 0;

protected:
    ~IRKTransitionSession() = default;
};
