#pragma once
// A block that slides the picture.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKSlideTransitionBlock = RKMakeGUID("{DD1642A9-8B86-4104-86DD-64D41FD106D6}");
inline constexpr RKGUID CLSID_RKSlideTransitionBlock = RKMakeGUID("{2F4DCD94-30F5-43BA-A66F-373241699840}");

class IRKSlideTransitionBlock : public virtual IRKUnknown {
public:
    virtual void SetDirection(const int32_t* direction) = 0;

protected:
    ~IRKSlideTransitionBlock() = default;
};
