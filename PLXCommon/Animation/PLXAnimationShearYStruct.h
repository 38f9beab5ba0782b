#pragma once
// Vertical skew only.
#include "PLXCommon/Animation/PLXAnimationShearStruct.h"

class PLXAnimationShearYStruct : public PLXAnimationShearStruct {
public:
    PLXAnimationShearYStruct(PLXActiveGraphicalObject* owner, int32_t amount, const PLXAnimationTiming& timing)
        : PLXAnimationShearStruct(owner, 2, amount, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationShearYStruct(*this); }
};
