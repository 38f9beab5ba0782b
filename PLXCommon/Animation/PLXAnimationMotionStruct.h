#pragma once
// Moves an object by a distance or to a place by changing the offsets of
// its display transform, on both axes or (the single-axis forms) one.
#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "rklib2/RKUtil2/RKPoint.h"

class PLXAnimationMotionStruct : public PLXAnimationBase {
public:
    // Relative: moved by the point; absolute: its centre moved to it.
    PLXAnimationMotionStruct(PLXActiveGraphicalObject* owner, const RKPoint& point, const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationMotionStruct(*this); }
    void Start() override;
    bool Step(uint32_t now) override;
    int32_t Stop(uint32_t bits) override;
    void BeginPass(uint32_t now) override;
    void BeginReturnPass(uint32_t now) override;

protected:
    // Axes: 1 horizontal, 2 vertical, 3 both.
    PLXAnimationMotionStruct(PLXActiveGraphicalObject* owner, uint32_t axes, int32_t x, int32_t y,
                             const PLXAnimationTiming& timing);

private:
    void Write(const int64_t* values);
    void Turn();

    PLXDisplayData m_own;
    int32_t m_given[2];
    int64_t m_start[2] = {0, 0};
    int64_t m_end[2] = {0, 0};
    int32_t m_direction[2] = {1, 1};
};
