#pragma once
// A block that dissolves in pixels.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKPixelTransitionBlock = RKMakeGUID("{1E820336-54D8-45FD-BBA2-E224E29458B2}");
inline constexpr RKGUID CLSID_RKPixelTransitionBlock = RKMakeGUID("{64EF7371-C029-4849-AD01-92223397568F}");

class IRKPixelTransitionBlock : public virtual IRKUnknown {
public:
    virtual void SetPattern(const int32_t* pattern) = 0;

protected:
    ~IRKPixelTransitionBlock() = default;
};
