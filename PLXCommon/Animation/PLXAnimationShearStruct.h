#pragma once
// Skews an object on both axes (the single-axis forms on one) by an
// amount or to a target, in the tenths the display data keeps.
#include "PLXCommon/Animation/PLXAnimationAxesStruct.h"
#include "rklib2/RKUtil2/RKPoint.h"

class PLXAnimationShearStruct : public PLXAnimationAxesStruct {
public:
    PLXAnimationShearStruct(PLXActiveGraphicalObject* owner, const RKPoint& amounts, const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationShearStruct(*this); }
    void Start() override;
    bool Step(uint32_t now) override;

protected:
    // Axes: 1 horizontal, 2 vertical.
    PLXAnimationShearStruct(PLXActiveGraphicalObject* owner, uint32_t axis, int32_t amount,
                            const PLXAnimationTiming& timing);

private:
    void Turn() override;
    void Write() override;

    int64_t m_start[2] = {0, 0};
    int64_t m_change[2] = {0, 0};
    int64_t m_value[2] = {0, 0};
};
