#pragma once
// Skews an object on both axes (the single-axis forms on one) by an
// amount or to a target, in the tenths the display data keeps.
#include "PLXCommon/Animation/PLXAnimationAxesStruct.h"
#include "rklib2/RKUtil2/RKPoint.h"

class PLXAnimationShearStruct : public PLXAnimationAxesOf<int64_t> {
public:
    PLXAnimationShearStruct(PLXActiveGraphicalObject* owner, const RKPoint& amounts, const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationShearStruct(*this); }

protected:
    // Axes: 1 horizontal, 2 vertical.
    PLXAnimationShearStruct(PLXActiveGraphicalObject* owner, uint32_t axis, int32_t amount,
                            const PLXAnimationTiming& timing);

private:
    int64_t ReadStart(const PLXDisplayData* d, int axis) const override;
    int64_t ChangeToTarget(int axis) const override;
    int64_t Eased(int axis, uint32_t elapsed) const override;
    int64_t Moved(int axis) const override;
    void Write() override;
};
