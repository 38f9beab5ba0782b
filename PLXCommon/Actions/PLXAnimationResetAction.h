#pragma once
// Brings the channels of its mask (-1: all) back to the authored state. Code 45. Class code 3/63.
#include "PLXCommon/Actions/PLXAnimationKindAction.h"

class PLXAnimationResetAction : public PLXAnimationKindAction {
public:
    PLXAnimationResetAction() : PLXAnimationResetAction(PLXObjectCode(3, 63, 0)) {}
    explicit PLXAnimationResetAction(const PLXObjectCode& classCode)
        : PLXAnimationKindAction(classCode, 45, {1, {4, 4, 4}, {-1, 0, 0}}, {-1, 0, 0})
    {
    }
    PLXActionListEntry* Clone() override { return new PLXAnimationResetAction(*this); }
    int32_t GetMask() const { return GetField(0); }
};
