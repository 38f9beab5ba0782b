#pragma once
// A block that shows the picture in a grid of pieces.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKBlockTransitionBlock = RKMakeGUID("{FEBE1011-C326-4499-897C-63CE6F7A6CEC}");
inline constexpr RKGUID CLSID_RKBlockTransitionBlock = RKMakeGUID("{1B4226DA-D95B-4468-B583-30825EB69606}");

class IRKBlockTransitionBlock : public virtual IRKUnknown {
public:
    virtual void SetGrid(int32_t columns, int32_t rows) = 0;
    virtual void SetPattern(const int32_t* pattern) = 0;

protected:
    ~IRKBlockTransitionBlock() = default;
};
