#pragma once
// Scales an object on both axes (the single-axis forms on one) by a change
// or to a target factor, given in 1/10000.
#include "PLXCommon/Animation/PLXAnimationAxesStruct.h"
#include "rklib2/RKUtil2/RKPoint.h"

class PLXAnimationScaleStruct : public PLXAnimationAxesOf<float> {
public:
    PLXAnimationScaleStruct(PLXActiveGraphicalObject* owner, const RKPoint& tenThousandths,
                            const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationScaleStruct(*this); }

protected:
    // Axes: 1 horizontal, 2 vertical.
    PLXAnimationScaleStruct(PLXActiveGraphicalObject* owner, uint32_t axis, int32_t tenThousandths,
                            const PLXAnimationTiming& timing);

private:
    float ReadStart(const PLXDisplayData* d, int axis) const override;
    int64_t ChangeToTarget(int axis) const override;
    float Eased(int axis, uint32_t elapsed) const override;
    float Moved(int axis) const override;
    void Write() override;
};
