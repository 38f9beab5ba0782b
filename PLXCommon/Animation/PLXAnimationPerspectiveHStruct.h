#pragma once
// Horizontal perspective only.
#include "PLXCommon/Animation/PLXAnimationPerspectiveStruct.h"

class PLXAnimationPerspectiveHStruct : public PLXAnimationPerspectiveStruct {
public:
    PLXAnimationPerspectiveHStruct(PLXActiveGraphicalObject* owner, int32_t amount, const PLXAnimationTiming& timing)
        : PLXAnimationPerspectiveStruct(owner, 1, amount, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationPerspectiveHStruct(*this); }
};
