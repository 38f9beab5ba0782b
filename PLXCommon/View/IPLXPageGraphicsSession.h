#pragma once
// How a view draws the page it shows: the page graphics session, which owns
// the graphics session over the view's window. Only what the view base
// itself needs is declared here; the session grows its own operations.
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

inline constexpr RKGUID IID_IPLXPageGraphicsSession = RKMakeGUID("{3D0B6E5C-1F0B-4E5D-9B37-6C2A7F5E1A90}");

class IPLXPageGraphicsSession : public virtual IRKUnknown {
public:
    // The graphics session of the view's window (empty when there is none).
    virtual RKInterfacePtr<IRKGfxSession> GetGfxSession() = 0;

protected:
    ~IPLXPageGraphicsSession() = default;
};
