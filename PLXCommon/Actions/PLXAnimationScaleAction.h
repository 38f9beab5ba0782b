#pragma once
// Scales its object (factors in ten-thousandths): codes 40 both, 41 horizontal, 42 vertical. Class code 3/60.
#include "PLXCommon/Actions/PLXAnimationKindAction.h"

class PLXAnimationScaleAction : public PLXAnimationKindAction {
public:
    PLXAnimationScaleAction() : PLXAnimationScaleAction(PLXObjectCode(3, 60, 0)) {}
    explicit PLXAnimationScaleAction(const PLXObjectCode& classCode)
        : PLXAnimationKindAction(classCode, 40, {2, {4, 4, 4}, {10000, 10000, 0}}, {10000, 10000, 0})
    {
    }
    PLXActionListEntry* Clone() override { return new PLXAnimationScaleAction(*this); }
    int32_t GetScaleX() const { return GetField(0); }
    int32_t GetScaleY() const { return GetField(1); }
};
