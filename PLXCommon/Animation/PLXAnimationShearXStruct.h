#pragma once
// Horizontal skew only.
#include "PLXCommon/Animation/PLXAnimationShearStruct.h"

class PLXAnimationShearXStruct : public PLXAnimationShearStruct {
public:
    PLXAnimationShearXStruct(PLXActiveGraphicalObject* owner, int32_t amount, const PLXAnimationTiming& timing)
        : PLXAnimationShearStruct(owner, 1, amount, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationShearXStruct(*this); }
};
