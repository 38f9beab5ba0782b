#include "PLXCommon/Animation/PLXAnimationAxesStruct.h"

#include <algorithm>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

PLXAnimationAxesStruct::PLXAnimationAxesStruct(PLXActiveGraphicalObject* owner, const PLXAnimationTiming& timing,
                                               bool single, uint32_t axes, const int32_t (&given)[2],
                                               uint32_t bitShift, const uint32_t (&flags)[2])
    : PLXAnimationBase(owner, timing), m_single(single), m_axes(axes), m_given{given[0], given[1]},
      m_flag{flags[0], flags[1]}, m_bitShift(bitShift)
{
    m_kindBits = axes << bitShift;
}

void PLXAnimationAxesStruct::BeginPass(uint32_t now)
{
    if (m_reversed) {
        Turn();
        Write();
    }
    PLXAnimationBase::BeginPass(now);
}

void PLXAnimationAxesStruct::BeginReturnPass(uint32_t now)
{
    Turn();
    PLXAnimationBase::BeginReturnPass(now);
    Write();
}

int32_t PLXAnimationAxesStruct::Stop(uint32_t bits)
{
    if (!m_single) {
        const uint32_t x = 1u << m_bitShift, y = 2u << m_bitShift;
        if (bits & x) {
            m_own.Flags() &= ~m_flag[0];
            if (m_kindBits & y)
                m_kindBits &= ~x;
        }
        if (bits & y) {
            m_own.Flags() &= ~m_flag[1];
            if (m_kindBits & x)
                m_kindBits &= ~y;
        }
    }
    if (m_target && UsesTransformHooks())
        m_target->OnTransformAnimationStop();
    return PLXAnimationBase::Stop(bits);
}

template <typename Value>
void PLXAnimationAxesOf<Value>::Start()
{
    if (!m_target || (!m_single && m_started))
        return;
    const PLXDisplayData* d = m_target->GetDisplayData();
    for (int i = 0; i < 2; ++i) {
        if (!(m_axes & (1u << i)))
            continue;
        m_own.Flags() |= m_flag[i];
        m_start[i] = ReadStart(d, i);
        m_value[i] = m_start[i];
        const int64_t change = LimitChange(i, m_absolute ? ChangeToTarget(i) : m_given[i]);
        m_sign[i] = change >= 0 ? 1 : -1;
        m_change[i] = change >= 0 ? change : -change;
    }
    Write();
    if (UsesTransformHooks())
        m_target->OnTransformAnimationStart();
    PLXAnimationBase::Start();
}

template <typename Value>
bool PLXAnimationAxesOf<Value>::Step(uint32_t now)
{
    if (!m_started)
        return false;
    if (m_paused)
        return true;
    const int32_t elapsed = int32_t(now - m_passStart);
    const bool inside = elapsed < 0 || uint32_t(elapsed) < m_duration;
    for (int i = 0; i < 2; ++i) {
        if (!m_own.Has(m_flag[i]))
            continue;
        if (inside) {
            m_value[i] = Eased(i, uint32_t(std::max(elapsed, 0)));
        } else {
            m_value[i] = Moved(i);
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

template <typename Value>
void PLXAnimationAxesOf<Value>::Turn()
{
    for (int i = 0; i < 2; ++i) {
        m_start[i] = Moved(i);
        m_sign[i] = -m_sign[i];
        m_value[i] = m_start[i];
    }
}

// Scale factors and skews.
template class PLXAnimationAxesOf<float>;
template class PLXAnimationAxesOf<int64_t>;
