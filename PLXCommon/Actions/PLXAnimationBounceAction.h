#pragma once
// Bounces its object by a distance in the direction of an angle in degrees
// until stopped. Code 44, class code 3/62.
#include "PLXCommon/Actions/PLXAnimationKindAction.h"

class PLXAnimationBounceAction : public PLXAnimationKindAction {
public:
    PLXAnimationBounceAction() : PLXAnimationBounceAction(PLXObjectCode(3, 62, 0)) {}
    explicit PLXAnimationBounceAction(const PLXObjectCode& classCode)
        : PLXAnimationKindAction(classCode, 44, {2, {4, 4, 4}, {1, 0, 0}}, {1, 0, 0})
    {
        SetRepeat(kEndless, 2);
    }
    PLXActionListEntry* Clone() override { return new PLXAnimationBounceAction(*this); }
    // Its end is not known in advance.
    int32_t GetDuration(PLXRecursiveObjectContainer*, int32_t& kind) override
    {
        kind = 2;
        return 0;
    }
    int32_t GetDistance() const { return GetField(0); }
    int32_t GetAngle() const { return GetField(1); }
};
