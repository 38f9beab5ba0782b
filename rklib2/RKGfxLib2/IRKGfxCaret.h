#pragma once
// The blinking text-insertion mark.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKPoint.h"

inline constexpr RKGUID IID_IRKGfxCaret = RKMakeGUID("{FB6BCEAB-E709-4667-8FBC-D29E6BDC0515}");

class IRKGfxCaret : public virtual IRKUnknown {
public:
    virtual void SetLine(const RKPoint& from, const RKPoint& to) = 0;
    virtual void GetLine(RKPoint& from, RKPoint& to) = 0;
    // Through the draw-context interface too: blink / stop blinking.
    virtual void Show(bool blink) = 0;
    virtual void Hide(bool stopBlink) = 0;
    virtual void SetWidth(int32_t width) = 0;

protected:
    ~IRKGfxCaret() = default;
};
