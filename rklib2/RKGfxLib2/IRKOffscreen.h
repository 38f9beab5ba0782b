#pragma once
// The off-screen composition buffer of a session.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKOffscreen = RKMakeGUID("{EFB18245-C28D-40AF-9FDB-1C856A7570D3}");

class IRKOffscreen : public virtual IRKUnknown {
public:
    virtual bool SetSize(const RKRect& rect) = 0;
    virtual bool BeginColorKey(int32_t* key) = 0;
    virtual void EndColorKey() = 0;
    virtual void ReleaseSurface() = 0;
    virtual void RequestWholeReshape() = 0;

protected:
    ~IRKOffscreen() = default;
};
