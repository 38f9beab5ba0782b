#pragma once
// Rotation in the plane.
#include "PLXCommon/Animation/PLXAnimationRotationStruct.h"

class PLXAnimationRotationZStruct : public PLXAnimationRotationStruct {
public:
    PLXAnimationRotationZStruct(PLXActiveGraphicalObject* owner, float degrees, const PLXAnimationTiming& timing)
        : PLXAnimationRotationStruct(owner, 16, degrees, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationRotationZStruct(*this); }
};
