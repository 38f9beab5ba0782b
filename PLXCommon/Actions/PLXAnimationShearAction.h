#pragma once
// Shears its object: codes 34 both axes, 35 horizontal, 36 vertical. Class code 3/58.
#include "PLXCommon/Actions/PLXAnimationKindAction.h"

class PLXAnimationShearAction : public PLXAnimationKindAction {
public:
    PLXAnimationShearAction() : PLXAnimationShearAction(PLXObjectCode(3, 58, 0)) {}
    explicit PLXAnimationShearAction(const PLXObjectCode& classCode)
        : PLXAnimationKindAction(classCode, 34, {2, {4, 4, 4}, {0, 0, 0}}, {0, 0, 0})
    {
    }
    PLXActionListEntry* Clone() override { return new PLXAnimationShearAction(*this); }
    int32_t GetShearX() const { return GetField(0); }
    int32_t GetShearY() const { return GetField(1); }
};
