#pragma once
// Scales an object on both axes (the single-axis forms on one) by a change
// or to a target factor, given in 1/10000.
#include "PLXCommon/Animation/PLXAnimationAxesStruct.h"
#include "rklib2/RKUtil2/RKPoint.h"

class PLXAnimationScaleStruct : public PLXAnimationAxesStruct {
public:
    PLXAnimationScaleStruct(PLXActiveGraphicalObject* owner, const RKPoint& tenThousandths,
                            const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationScaleStruct(*this); }
    void Start() override;
    bool Step(uint32_t now) override;

protected:
    // Axes: 1 horizontal, 2 vertical.
    PLXAnimationScaleStruct(PLXActiveGraphicalObject* owner, uint32_t axis, int32_t tenThousandths,
                            const PLXAnimationTiming& timing);

private:
    void Turn() override;
    void Write() override;

    float m_start[2] = {1.0f, 1.0f};
    int64_t m_change[2] = {0, 0};
    float m_value[2] = {1.0f, 1.0f};
};
