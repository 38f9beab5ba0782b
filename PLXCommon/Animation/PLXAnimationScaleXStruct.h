#pragma once
// Horizontal scale only.
#include "PLXCommon/Animation/PLXAnimationScaleStruct.h"

class PLXAnimationScaleXStruct : public PLXAnimationScaleStruct {
public:
    PLXAnimationScaleXStruct(PLXActiveGraphicalObject* owner, int32_t tenThousandths, const PLXAnimationTiming& timing)
        : PLXAnimationScaleStruct(owner, 1, tenThousandths, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationScaleXStruct(*this); }
};
