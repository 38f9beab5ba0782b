#include "PLXCommon/Animation/PLXAnimationScaleStruct.h"

#include <algorithm>
#include <cmath>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

namespace PLXAnimationScaleStructDetail {
constexpr uint32_t kScaleFlag[2] = {PLXDisplayData::kScaleX, PLXDisplayData::kScaleY};

int64_t ScaleWhole(double v)
{
    return std::isnan(v) ? 0 : int64_t(std::clamp(v, -9.0e15, 9.0e15));
}
} // namespace PLXAnimationScaleStructDetail

using namespace PLXAnimationScaleStructDetail;

PLXAnimationScaleStruct::PLXAnimationScaleStruct(PLXActiveGraphicalObject* owner, const RKPoint& tenThousandths,
                                                 const PLXAnimationTiming& timing)
    : PLXAnimationAxesOf(owner, timing, false, 3, {tenThousandths.x, tenThousandths.y}, 5, kScaleFlag, 1.0f)
{
}

PLXAnimationScaleStruct::PLXAnimationScaleStruct(PLXActiveGraphicalObject* owner, uint32_t axis, int32_t tenThousandths,
                                                 const PLXAnimationTiming& timing)
    : PLXAnimationAxesOf(owner, timing, true, axis, {tenThousandths, tenThousandths}, 5, kScaleFlag, 1.0f)
{
}

float PLXAnimationScaleStruct::ReadStart(const PLXDisplayData* d, int axis) const
{
    if (!d || !d->Has(kScaleFlag[axis]))
        return 1.0f;
    return axis == 0 ? d->GetScaleX() : d->GetScaleY();
}

int64_t PLXAnimationScaleStruct::ChangeToTarget(int axis) const
{
    return ScaleWhole(double(m_given[axis]) - double(m_start[axis]) * 10000.0);
}

float PLXAnimationScaleStruct::Eased(int axis, uint32_t elapsed) const
{
    const int64_t e = Ease(elapsed, m_change[axis], m_single);
    return m_start[axis] + float(m_sign[axis]) * float(e) / 10000.0f;
}

float PLXAnimationScaleStruct::Moved(int axis) const
{
    return m_start[axis] + float(m_sign[axis]) * float(m_change[axis]) / 10000.0f;
}

void PLXAnimationScaleStruct::Write()
{
    for (int i = 0; i < 2; ++i)
        if (m_own.Has(kScaleFlag[i])) {
            const float v = std::max(0.0f, m_value[i]);
            if (i == 0)
                m_own.SetScaleX(v);
            else
                m_own.SetScaleY(v);
        }
    if (m_target)
        m_target->SetDisplayData(m_own);
}
