#pragma once
// One effect of a transition over part of its area and time.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKTransitionBlock = RKMakeGUID("{95B2BF5B-2444-4F31-8D65-3CAC2823411B}");

class IRKTransitionBlock : public virtual IRKUnknown {
public:
    // Only the operations the block creators use; the session's drawing
    // operations join when the transition module is built.
    // The block's area in thousandths of the transition rectangle.
    virtual void SetArea(const RKRect& area) = 0;
    // Start and end in thousandths of the session's duration.
    virtual void SetStart(int32_t start) = 0;
    virtual void SetEnd(int32_t end) = 0;
    virtual void SetClipToArea(bool clip) = 0;

protected:
    ~IRKTransitionBlock() = default;
};
