#pragma once
// A block that scrolls at an angle.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKScrollAngleTransitionBlock = RKMakeGUID("{9EECAAC4-385D-4BDD-880F-F4F62989DDD0}");
inline constexpr RKGUID CLSID_RKScrollAngleTransitionBlock = RKMakeGUID("{16B57DA4-FDD9-4785-B1C2-BFD2EECDEE84}");

class IRKScrollAngleTransitionBlock : public virtual IRKUnknown {
public:
    virtual void SetAngle(int32_t angle) = 0;
    virtual void SetBlurStart(int32_t x, int32_t y) = 0;
    virtual void SetBlurEnd(int32_t x, int32_t y) = 0;
    virtual void SetFade(int32_t fade) = 0;

protected:
    ~IRKScrollAngleTransitionBlock() = default;
};
