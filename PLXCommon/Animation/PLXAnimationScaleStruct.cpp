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
    : PLXAnimationAxesStruct(owner, timing, false, 3, {tenThousandths.x, tenThousandths.y}, 5, kScaleFlag)
{
}

PLXAnimationScaleStruct::PLXAnimationScaleStruct(PLXActiveGraphicalObject* owner, uint32_t axis, int32_t tenThousandths,
                                                 const PLXAnimationTiming& timing)
    : PLXAnimationAxesStruct(owner, timing, true, axis, {tenThousandths, tenThousandths}, 5, kScaleFlag)
{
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

void PLXAnimationScaleStruct::Start()
{
    if (!m_target || (!m_single && m_started))
        return;
    const PLXDisplayData* d = m_target->GetDisplayData();
    for (int i = 0; i < 2; ++i) {
        if (!(m_axes & (1u << i)))
            continue;
        m_own.Flags() |= kScaleFlag[i];
        m_start[i] = d && d->Has(kScaleFlag[i]) ? (i == 0 ? d->GetScaleX() : d->GetScaleY()) : 1.0f;
        m_value[i] = m_start[i];
        int64_t change = m_given[i];
        if (m_absolute)
            change = ScaleWhole(double(m_given[i]) - double(m_start[i]) * 10000.0);
        m_sign[i] = change >= 0 ? 1 : -1;
        m_change[i] = change >= 0 ? change : -change;
    }
    Write();
    if (!m_single)
        m_target->OnTransformAnimationStart();
    PLXAnimationBase::Start();
}

bool PLXAnimationScaleStruct::Step(uint32_t now)
{
    if (!m_started)
        return false;
    if (m_paused)
        return true;
    const int32_t elapsed = int32_t(now - m_passStart);
    const bool inside = elapsed < 0 || uint32_t(elapsed) < m_duration;
    for (int i = 0; i < 2; ++i) {
        if (!m_own.Has(kScaleFlag[i]))
            continue;
        if (inside) {
            const int64_t e = Ease(uint32_t(std::max(elapsed, 0)), m_change[i], m_single);
            m_value[i] = m_start[i] + float(m_sign[i]) * float(e) / 10000.0f;
        } else {
            m_value[i] = m_start[i] + float(m_sign[i]) * float(m_change[i]) / 10000.0f;
            if (m_endMode == 0) {
                m_start[i] = m_value[i];
                if (m_absolute)
                    m_change[i] = 0;
            }
        }
    }
    Write();
    return PLXAnimationBase::Step(now);
}

void PLXAnimationScaleStruct::Turn()
{
    for (int i = 0; i < 2; ++i) {
        m_start[i] = m_start[i] + float(m_sign[i]) * float(m_change[i]) / 10000.0f;
        m_sign[i] = -m_sign[i];
        m_value[i] = m_start[i];
    }
}
