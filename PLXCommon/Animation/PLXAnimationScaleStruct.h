#pragma once
// Scales an object on both axes (the single-axis forms on one) by a change
// or to a target factor, given in 1/10000.
#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "rklib2/RKUtil2/RKPoint.h"

class PLXAnimationScaleStruct : public PLXAnimationBase {
public:
    PLXAnimationScaleStruct(PLXActiveGraphicalObject* owner, const RKPoint& tenThousandths,
                            const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationScaleStruct(*this); }
    uint32_t GetKindBits() const override { return m_single ? m_axes << 5 : m_kindBits; }
    void Start() override;
    bool Step(uint32_t now) override;
    int32_t Stop(uint32_t bits) override;
    void BeginPass(uint32_t now) override;
    void BeginReturnPass(uint32_t now) override;

protected:
    // Axes: 1 horizontal, 2 vertical.
    PLXAnimationScaleStruct(PLXActiveGraphicalObject* owner, uint32_t axis, int32_t tenThousandths,
                            const PLXAnimationTiming& timing);

private:
    void Turn();
    void Write();

    bool m_single;
    uint32_t m_axes;
    PLXDisplayData m_own;
    int32_t m_given[2];
    float m_start[2] = {1.0f, 1.0f};
    int64_t m_change[2] = {0, 0};
    int32_t m_sign[2] = {1, 1};
    float m_value[2] = {1.0f, 1.0f};
};
