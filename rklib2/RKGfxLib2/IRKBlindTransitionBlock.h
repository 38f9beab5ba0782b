#pragma once
// A block that opens in blinds.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKBlindTransitionBlock = RKMakeGUID("{22D63FB8-1A64-43B6-B8F4-03E6466D5BA2}");
inline constexpr RKGUID CLSID_RKBlindTransitionBlock = RKMakeGUID("{5C0D15B6-04A2-4216-AFE4-82FB271CFF83}");

class IRKBlindTransitionBlock : public virtual IRKUnknown {
public:
    virtual void SetSlatCount(int32_t count) = 0;
    virtual void SetStyle(int32_t style) = 0;
    virtual void SetAcross(int32_t across) = 0;
    virtual void SetInPlace(int32_t inPlace) = 0;

protected:
    ~IRKBlindTransitionBlock() = default;
};
