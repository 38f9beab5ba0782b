#pragma once
// Vertical perspective only.
#include "PLXCommon/Animation/PLXAnimationPerspectiveStruct.h"

class PLXAnimationPerspectiveVStruct : public PLXAnimationPerspectiveStruct {
public:
    PLXAnimationPerspectiveVStruct(PLXActiveGraphicalObject* owner, int32_t amount, const PLXAnimationTiming& timing)
        : PLXAnimationPerspectiveStruct(owner, 2, amount, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationPerspectiveVStruct(*this); }
};
