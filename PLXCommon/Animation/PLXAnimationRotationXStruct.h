#pragma once
// Rotation about the horizontal axis.
#include "PLXCommon/Animation/PLXAnimationRotationStruct.h"

class PLXAnimationRotationXStruct : public PLXAnimationRotationStruct {
public:
    PLXAnimationRotationXStruct(PLXActiveGraphicalObject* owner, float degrees, const PLXAnimationTiming& timing)
        : PLXAnimationRotationStruct(owner, 4, degrees, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationRotationXStruct(*this); }
};
