#pragma once
// The display mode of a stream whose frames land in display surfaces:
// 0 overlay, 1 the session's overlay, 2 off-screen as a fallback,
// 3 off-screen, 4 none.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class RKGfxTransformChain;

inline constexpr RKGUID IID_IRKDXVideoStream = RKMakeGUID("{0B47142B-E762-49B5-82CF-32321193D7B5}");

class IRKDXVideoStream : public virtual IRKUnknown {
public:
    // Given before Open.
    virtual void SetPreferredMode(int32_t mode) = 0;
    virtual int32_t GetMode() = 0;
    // The current frame into the target whatever the mode.
    virtual void DrawToTarget(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                              int32_t unused) = 0;

protected:
    ~IRKDXVideoStream() = default;
};
