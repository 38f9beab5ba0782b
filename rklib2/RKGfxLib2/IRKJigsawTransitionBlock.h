#pragma once
// A block that shows the picture in jigsaw pieces.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKJigsawTransitionBlock = RKMakeGUID("{83AC3439-32C5-4BFC-90EE-A649B7A43E5C}");
inline constexpr RKGUID CLSID_RKJigsawTransitionBlock = RKMakeGUID("{C5ED6CB0-9BEA-48B1-B2FF-9F6DD95A2359}");

class IRKJigsawTransitionBlock : public virtual IRKUnknown {
public:
    virtual void SetGrid(int32_t columns, int32_t rows) = 0;
    virtual void SetOrder(const int32_t* order) = 0;

protected:
    ~IRKJigsawTransitionBlock() = default;
};
