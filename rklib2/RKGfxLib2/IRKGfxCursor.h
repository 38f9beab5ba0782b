#pragma once
// The software cursor.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKPoint.h"

class IRKGfxImage;

inline constexpr RKGUID IID_IRKGfxCursor = RKMakeGUID("{7EE366A5-84B6-4475-93A0-0AE2C9524B72}");

class IRKGfxCursor : public virtual IRKUnknown {
public:
    virtual int32_t SetPosition(const RKPoint& position) = 0;
    virtual int32_t SetImage(IRKGfxImage* image) = 0;

protected:
    ~IRKGfxCursor() = default;
};
