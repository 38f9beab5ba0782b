#pragma once
// Vertical motion only.
#include "PLXCommon/Animation/PLXAnimationMotionStruct.h"

class PLXAnimationMotionStructY : public PLXAnimationMotionStruct {
public:
    PLXAnimationMotionStructY(PLXActiveGraphicalObject* owner, int32_t y, const PLXAnimationTiming& timing)
        : PLXAnimationMotionStruct(owner, 2, 0, y, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationMotionStructY(*this); }
};
