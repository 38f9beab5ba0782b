#pragma once
// Rotation about the vertical axis.
#include "PLXCommon/Animation/PLXAnimationRotationStruct.h"

class PLXAnimationRotationYStruct : public PLXAnimationRotationStruct {
public:
    PLXAnimationRotationYStruct(PLXActiveGraphicalObject* owner, float degrees, const PLXAnimationTiming& timing)
        : PLXAnimationRotationStruct(owner, 8, degrees, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationRotationYStruct(*this); }
};
