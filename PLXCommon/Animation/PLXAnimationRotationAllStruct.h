#pragma once
// Rotation about all three axes at once.
#include "PLXCommon/Animation/PLXAnimationRotationStruct.h"

class PLXAnimationRotationAllStruct : public PLXAnimationRotationStruct {
public:
    PLXAnimationRotationAllStruct(PLXActiveGraphicalObject* owner, float degrees, const PLXAnimationTiming& timing)
        : PLXAnimationRotationStruct(owner, 28, degrees, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationRotationAllStruct(*this); }
};
