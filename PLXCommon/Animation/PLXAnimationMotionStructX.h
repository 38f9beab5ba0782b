#pragma once
// Horizontal motion only.
#include "PLXCommon/Animation/PLXAnimationMotionStruct.h"

class PLXAnimationMotionStructX : public PLXAnimationMotionStruct {
public:
    PLXAnimationMotionStructX(PLXActiveGraphicalObject* owner, int32_t x, const PLXAnimationTiming& timing)
        : PLXAnimationMotionStruct(owner, 1, x, 0, timing)
    {
    }
    PLXAnimationBase* Clone() const override { return new PLXAnimationMotionStructX(*this); }
};
