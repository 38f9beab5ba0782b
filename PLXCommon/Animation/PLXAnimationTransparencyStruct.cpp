#include "PLXCommon/Animation/PLXAnimationTransparencyStruct.h"

#include <algorithm>
#include <cstdlib>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

PLXAnimationTransparencyStruct::PLXAnimationTransparencyStruct(PLXActiveGraphicalObject* owner, int16_t value,
                                                               const PLXAnimationTiming& timing)
    : PLXAnimationBase(owner, timing), m_level(std::abs(int32_t(value))), m_direction(value < 0 ? -1 : 1)
{
    m_own.SetTransparency(0);
}

PLXAnimationTransparencyStruct::PLXAnimationTransparencyStruct(PLXActiveGraphicalObject* owner, int32_t level,
                                                               int32_t direction, const PLXAnimationTiming& timing)
    : PLXAnimationBase(owner, timing), m_level(level), m_direction(direction < 0 ? -1 : 1)
{
    m_own.SetTransparency(0);
}

void PLXAnimationTransparencyStruct::Write(int64_t value)
{
    m_own.SetTransparency(int32_t(std::clamp<int64_t>(value, 0, 255)));
    if (m_target)
        m_target->SetDisplayData(m_own);
}

void PLXAnimationTransparencyStruct::Start()
{
    if (!m_target)
        return;
    const PLXDisplayData* d = m_target->GetDisplayData();
    m_current = d && d->Has(PLXDisplayData::kTransparency) ? d->GetTransparency() : 0;
    if (m_absolute) {
        m_goal = 255 - m_level;
        m_change = std::abs(m_goal - m_current);
        m_direction = m_goal >= m_current ? 1 : -1;
    } else {
        m_change = 255 - m_level;
    }
    m_own.SetTransparency(std::clamp(m_current, 0, 255));
    PLXAnimationBase::Start();
}

bool PLXAnimationTransparencyStruct::Step(uint32_t now)
{
    if (!m_started)
        return false;
    if (m_paused)
        return true;
    const int32_t elapsed = int32_t(now - m_passStart);
    int64_t value;
    if (elapsed < 0 || uint32_t(elapsed) < m_duration) {
        value = m_current + m_direction * Ease(uint32_t(std::max(elapsed, 0)), m_change, false);
    } else {
        value = int64_t(m_current) + int64_t(m_direction) * m_change;
        if (m_endMode == 0) {
            m_current = int32_t(std::clamp<int64_t>(value, INT32_MIN / 2, INT32_MAX / 2));
            if (m_absolute)
                m_change = 0;
        }
    }
    Write(value);
    return PLXAnimationBase::Step(now);
}

void PLXAnimationTransparencyStruct::Turn()
{
    if (m_absolute)
        std::swap(m_current, m_goal);
    else
        m_current += m_direction * m_change;
    m_direction = -m_direction;
    m_own.SetTransparency(std::clamp(m_current, 0, 255));
}

void PLXAnimationTransparencyStruct::BeginPass(uint32_t now)
{
    if (m_reversed) {
        Turn();
        if (m_target)
            m_target->SetDisplayData(m_own);
    }
    PLXAnimationBase::BeginPass(now);
}

void PLXAnimationTransparencyStruct::BeginReturnPass(uint32_t now)
{
    Turn();
    PLXAnimationBase::BeginReturnPass(now);
    if (m_target)
        m_target->SetDisplayData(m_own);
}
