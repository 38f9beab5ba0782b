#pragma once
// Turns its object by an angle in degrees: codes 24 all axes, 25 about x, 26 about y, 27 in the plane. Class code 3/56.
#include "PLXCommon/Actions/PLXAnimationKindAction.h"

class PLXAnimationRotateAction : public PLXAnimationKindAction {
public:
    PLXAnimationRotateAction() : PLXAnimationRotateAction(PLXObjectCode(3, 56, 0)) {}
    explicit PLXAnimationRotateAction(const PLXObjectCode& classCode)
        : PLXAnimationKindAction(classCode, 24, {2, {4, 1, 4}, {0, 0, 0}}, {90, 0, 0})
    {
    }
    PLXActionListEntry* Clone() override { return new PLXAnimationRotateAction(*this); }
    int32_t GetAngle() const { return GetField(0); }
    int32_t GetFlag() const { return GetField(1); }
};
