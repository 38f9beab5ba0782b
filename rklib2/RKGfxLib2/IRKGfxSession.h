#pragma once
// What the surfaces ask of the graphics session that owns them.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

class RKGfxPixelFormat;

inline constexpr RKGUID IID_IRKGfxSession = RKMakeGUID("{654A2068-8F51-47CA-A45F-C4A5652F0684}");

class IRKGfxSession : public virtual IRKUnknown {
public:
    // The value a new surface takes as its texture mode.
    virtual int32_t GetUserValue() = 0;
    // The format of the display the session draws on.
    virtual void GetScreenFormat(RKGfxPixelFormat& format) = 0;

protected:
    ~IRKGfxSession() = default;
};
