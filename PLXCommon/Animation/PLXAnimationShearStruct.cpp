#include "PLXCommon/Animation/PLXAnimationShearStruct.h"

#include <algorithm>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

namespace PLXAnimationShearStructDetail {
constexpr uint32_t kShearFlag[2] = {PLXDisplayData::kSkewX, PLXDisplayData::kSkewY};
} // namespace PLXAnimationShearStructDetail

using namespace PLXAnimationShearStructDetail;

PLXAnimationShearStruct::PLXAnimationShearStruct(PLXActiveGraphicalObject* owner, const RKPoint& amounts,
                                                 const PLXAnimationTiming& timing)
    : PLXAnimationAxesStruct(owner, timing, false, 3, {amounts.x, amounts.y}, 7, kShearFlag)
{
}

PLXAnimationShearStruct::PLXAnimationShearStruct(PLXActiveGraphicalObject* owner, uint32_t axis, int32_t amount,
                                                 const PLXAnimationTiming& timing)
    : PLXAnimationAxesStruct(owner, timing, true, axis, {amount, amount}, 7, kShearFlag)
{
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

void PLXAnimationShearStruct::Start()
{
    if (!m_target || (!m_single && m_started))
        return;
    const PLXDisplayData* d = m_target->GetDisplayData();
    for (int i = 0; i < 2; ++i) {
        if (!(m_axes & (1u << i)))
            continue;
        m_own.Flags() |= kShearFlag[i];
        m_start[i] = d && d->Has(kShearFlag[i]) ? (i == 0 ? d->GetSkewX() : d->GetSkewY()) : 0;
        m_value[i] = m_start[i];
        int64_t change = m_given[i];
        if (m_absolute)
            change -= m_start[i];
        m_sign[i] = change >= 0 ? 1 : -1;
        m_change[i] = change >= 0 ? change : -change;
    }
    Write();
    if (!m_single)
        m_target->OnTransformAnimationStart();
    PLXAnimationBase::Start();
}

bool PLXAnimationShearStruct::Step(uint32_t now)
{
    if (!m_started)
        return false;
    if (m_paused)
        return true;
    const int32_t elapsed = int32_t(now - m_passStart);
    const bool inside = elapsed < 0 || uint32_t(elapsed) < m_duration;
    for (int i = 0; i < 2; ++i) {
        if (!m_own.Has(kShearFlag[i]))
            continue;
        if (inside) {
            // Eased in 1/256 for sub-unit smoothness.
            const int64_t e = Ease(uint32_t(std::max(elapsed, 0)), m_change[i] * 256, false) >> 8;
            m_value[i] = m_start[i] + m_sign[i] * e;
        } else {
            m_value[i] = m_start[i] + m_sign[i] * m_change[i];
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

void PLXAnimationShearStruct::Turn()
{
    for (int i = 0; i < 2; ++i) {
        m_start[i] += m_sign[i] * m_change[i];
        m_sign[i] = -m_sign[i];
        m_value[i] = m_start[i];
    }
}
