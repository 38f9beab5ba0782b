#pragma once
// Moves its object by a distance: codes 31 both axes, 32 horizontal, 33 vertical. Class code 3/57.
#include "PLXCommon/Actions/PLXAnimationKindAction.h"

class PLXAnimationMoveAction : public PLXAnimationKindAction {
public:
    PLXAnimationMoveAction() : PLXAnimationMoveAction(PLXObjectCode(3, 57, 0)) {}
    explicit PLXAnimationMoveAction(const PLXObjectCode& classCode)
        : PLXAnimationKindAction(classCode, 31, {2, {4, 4, 4}, {0, 0, 0}}, {0, 0, 0})
    {
    }
    PLXActionListEntry* Clone() override { return new PLXAnimationMoveAction(*this); }
    int32_t GetDistanceX() const { return GetField(0); }
    int32_t GetDistanceY() const { return GetField(1); }
    void SetDistance(int32_t x, int32_t y)
    {
        SetField(0, x);
        SetField(1, y);
    }
};
