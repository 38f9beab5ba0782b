#pragma once
// Skews an object on both axes (the single-axis forms on one) by an
// amount or to a target, in the tenths the display data keeps.
#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "rklib2/RKUtil2/RKPoint.h"

class PLXAnimationShearStruct : public PLXAnimationBase {
public:
    PLXAnimationShearStruct(PLXActiveGraphicalObject* owner, const RKPoint& amounts, const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationShearStruct(*this); }
    uint32_t GetKindBits() const override { return m_single ? m_axes << 7 : m_kindBits; }
    void Start() override;
    bool Step(uint32_t now) override;
    int32_t Stop(uint32_t bits) override;
    void BeginPass(uint32_t now) override;
    void BeginReturnPass(uint32_t now) override;

protected:
    // Axes: 1 horizontal, 2 vertical.
    PLXAnimationShearStruct(PLXActiveGraphicalObject* owner, uint32_t axis, int32_t amount,
                            const PLXAnimationTiming& timing);

private:
    void Turn();
    void Write();

    bool m_single;
    uint32_t m_axes;
    PLXDisplayData m_own;
    int32_t m_given[2];
    int64_t m_start[2] = {0, 0};
    int64_t m_change[2] = {0, 0};
    int32_t m_sign[2] = {1, 1};
    int64_t m_value[2] = {0, 0};
};
