#include "PLXCommon/Animation/PLXAnimationShearStruct.h"

#include <algorithm>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

namespace PLXAnimationShearStructDetail {
constexpr uint32_t kShearFlag[2] = {PLXDisplayData::kSkewX, PLXDisplayData::kSkewY};
} // namespace PLXAnimationShearStructDetail

using namespace PLXAnimationShearStructDetail;

PLXAnimationShearStruct::PLXAnimationShearStruct(PLXActiveGraphicalObject* owner, const RKPoint& amounts,
                                                 const PLXAnimationTiming& timing)
    : PLXAnimationAxesOf(owner, timing, false, 3, {amounts.x, amounts.y}, 7, kShearFlag, 0)
{
}

PLXAnimationShearStruct::PLXAnimationShearStruct(PLXActiveGraphicalObject* owner, uint32_t axis, int32_t amount,
                                                 const PLXAnimationTiming& timing)
    : PLXAnimationAxesOf(owner, timing, true, axis, {amount, amount}, 7, kShearFlag, 0)
{
}

int64_t PLXAnimationShearStruct::ReadStart(const PLXDisplayData* d, int axis) const
{
    if (!d || !d->Has(kShearFlag[axis]))
        return 0;
    return axis == 0 ? d->GetSkewX() : d->GetSkewY();
}

int64_t PLXAnimationShearStruct::ChangeToTarget(int axis) const
{
    return int64_t(m_given[axis]) - m_start[axis];
}

int64_t PLXAnimationShearStruct::Eased(int axis, uint32_t elapsed) const
{
    // Eased in 1/256 for sub-unit smoothness.
    const int64_t e = Ease(elapsed, m_change[axis] * 256, false) >> 8;
    return m_start[axis] + m_sign[axis] * e;
}

int64_t PLXAnimationShearStruct::Moved(int axis) const
{
    return m_start[axis] + m_sign[axis] * m_change[axis];
}

void PLXAnimationShearStruct::Write()
{
    // The display data keeps skews in 16 bits.
    for (int i = 0; i < 2; ++i)
        if (m_own.Has(kShearFlag[i])) {
            const int32_t v = int32_t(std::clamp<int64_t>(m_value[i], -32768, 32767));
            if (i == 0)
                m_own.SetSkewX(v);
            else
                m_own.SetSkewY(v);
        }
    if (m_target)
        m_target->SetDisplayData(m_own);
}
