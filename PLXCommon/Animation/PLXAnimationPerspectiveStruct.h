#pragma once
// Tilts an object in perspective on both axes (the single-axis forms on
// one) by an amount or to a target, kept within -1000..1000. Never starts
// reversed; a stop of either axis of the two-axis form releases both.
#include "PLXCommon/Animation/PLXAnimationAxesStruct.h"
#include "rklib2/RKUtil2/RKPoint.h"

class PLXAnimationPerspectiveStruct : public PLXAnimationAxesOf<int64_t> {
public:
    static constexpr int64_t kLimit = 1000;

    PLXAnimationPerspectiveStruct(PLXActiveGraphicalObject* owner, const RKPoint& amounts,
                                  const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationPerspectiveStruct(*this); }
    uint32_t GetKindBits() const override;
    int32_t Stop(uint32_t bits) override;

protected:
    // Axis 1 horizontal, 2 vertical: driven only when the amount is nonzero
    // or a target.
    PLXAnimationPerspectiveStruct(PLXActiveGraphicalObject* owner, uint32_t axis, int32_t amount,
                                  const PLXAnimationTiming& timing);

private:
    static PLXAnimationTiming Forward(const PLXAnimationTiming& timing);
    bool UsesTransformHooks() const override { return m_single; }
    int64_t ReadStart(const PLXDisplayData* d, int axis) const override;
    int64_t ChangeToTarget(int axis) const override;
    int64_t LimitChange(int axis, int64_t change) const override;
    int64_t Eased(int axis, uint32_t elapsed) const override;
    int64_t Moved(int axis) const override;
    void Write() override;

    uint32_t m_singleBits = 0;
};
