#include "PLXCommon/Animation/PLXAnimationPerspectiveStruct.h"

#include <algorithm>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

namespace PLXAnimationPerspectiveStructDetail {
constexpr uint32_t kPerspectiveFlag[2] = {PLXDisplayData::kPerspectiveH, PLXDisplayData::kPerspectiveV};
constexpr uint32_t kPerspectiveShift = 9;
} // namespace PLXAnimationPerspectiveStructDetail

using namespace PLXAnimationPerspectiveStructDetail;

PLXAnimationTiming PLXAnimationPerspectiveStruct::Forward(const PLXAnimationTiming& timing)
{
    PLXAnimationTiming t = timing;
    t.startReversed = false;
    return t;
}

PLXAnimationPerspectiveStruct::PLXAnimationPerspectiveStruct(PLXActiveGraphicalObject* owner, const RKPoint& amounts,
                                                             const PLXAnimationTiming& timing)
    : PLXAnimationAxesOf(owner, Forward(timing), false, 3, {amounts.x, amounts.y}, kPerspectiveShift,
                         kPerspectiveFlag, 0)
{
}

PLXAnimationPerspectiveStruct::PLXAnimationPerspectiveStruct(PLXActiveGraphicalObject* owner, uint32_t axis,
                                                             int32_t amount, const PLXAnimationTiming& timing)
    : PLXAnimationAxesOf(owner, Forward(timing), true, (amount != 0 || timing.absolute) ? axis : 0u,
                         {amount, amount}, kPerspectiveShift, kPerspectiveFlag, 0),
      m_singleBits(axis << kPerspectiveShift)
{
}

uint32_t PLXAnimationPerspectiveStruct::GetKindBits() const
{
    return m_single ? m_singleBits : m_kindBits;
}

int32_t PLXAnimationPerspectiveStruct::Stop(uint32_t bits)
{
    if (m_single)
        return PLXAnimationAxesStruct::Stop(bits);
    // Both axes go together; the animation ends once both bits are stopped.
    if (bits & (3u << kPerspectiveShift))
        m_own.Flags() &= ~(kPerspectiveFlag[0] | kPerspectiveFlag[1]);
    return PLXAnimationBase::Stop(bits);
}

int64_t PLXAnimationPerspectiveStruct::ReadStart(const PLXDisplayData* d, int axis) const
{
    if (!d || !d->Has(kPerspectiveFlag[axis]))
        return 0;
    return axis == 0 ? d->GetPerspectiveH() : d->GetPerspectiveV();
}

int64_t PLXAnimationPerspectiveStruct::ChangeToTarget(int axis) const
{
    return int64_t(m_given[axis]) - m_start[axis];
}

int64_t PLXAnimationPerspectiveStruct::LimitChange(int axis, int64_t change) const
{
    return std::clamp(change, -kLimit - m_start[axis], kLimit - m_start[axis]);
}

int64_t PLXAnimationPerspectiveStruct::Eased(int axis, uint32_t elapsed) const
{
    // Eased in 1/256 for sub-unit smoothness.
    const int64_t e = Ease(elapsed, m_change[axis] * 256, false) >> 8;
    return m_start[axis] + m_sign[axis] * e;
}

int64_t PLXAnimationPerspectiveStruct::Moved(int axis) const
{
    return m_start[axis] + m_sign[axis] * m_change[axis];
}

void PLXAnimationPerspectiveStruct::Write()
{
    for (int i = 0; i < 2; ++i)
        if (m_own.Has(kPerspectiveFlag[i])) {
            const int16_t v = int16_t(std::clamp(m_value[i], -kLimit, kLimit));
            (i == 0 ? m_own.PerspectiveH() : m_own.PerspectiveV()) = v;
        }
    if (m_target)
        m_target->SetDisplayData(m_own);
}
