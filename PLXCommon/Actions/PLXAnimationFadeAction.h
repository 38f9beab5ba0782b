#pragma once
// Fades its object to or by a value; the direction flag runs it up when set, down when clear. Code 43. Class code 3/61.
#include "PLXCommon/Actions/PLXAnimationKindAction.h"

class PLXAnimationFadeAction : public PLXAnimationKindAction {
public:
    PLXAnimationFadeAction() : PLXAnimationFadeAction(PLXObjectCode(3, 61, 0)) {}
    explicit PLXAnimationFadeAction(const PLXObjectCode& classCode)
        : PLXAnimationKindAction(classCode, 43, {2, {4, 1, 4}, {0, 0, 0}}, {0, 0, 0})
    {
    }
    PLXActionListEntry* Clone() override { return new PLXAnimationFadeAction(*this); }
    int32_t GetValue() const { return GetField(0); }
    int32_t GetDirection() const { return GetField(1); }
};
