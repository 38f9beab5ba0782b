#pragma once
// Tilts its object in perspective: codes 37 both, 38 horizontal, 39 vertical. Class code 3/59.
#include "PLXCommon/Actions/PLXAnimationKindAction.h"

class PLXAnimationPerspectiveAction : public PLXAnimationKindAction {
public:
    PLXAnimationPerspectiveAction() : PLXAnimationPerspectiveAction(PLXObjectCode(3, 59, 0)) {}
    explicit PLXAnimationPerspectiveAction(const PLXObjectCode& classCode)
        : PLXAnimationKindAction(classCode, 37, {2, {4, 4, 4}, {0, 0, 0}}, {0, 0, 0})
    {
    }
    PLXActionListEntry* Clone() override { return new PLXAnimationPerspectiveAction(*this); }
    int32_t GetHorizontal() const { return GetField(0); }
    int32_t GetVertical() const { return GetField(1); }
};
