#pragma once
// Vertical scale only.
#include "PLXCommon/Animation/PLXAnimationScaleStruct.h"

class PLXAnimationScaleYStruct : public PLXAnimationScaleStruct {
public:
    PLXAnimationScaleYStruct(PLXActiveGraphicalObject* owner, int32_t tenThousandths, const PLXAnimationTiming& timing)
        : PLXAnimationScaleStruct(owner, 2, tenThousandths, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationScaleYStruct(*this); }
};
