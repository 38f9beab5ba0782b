#include "PLXCommon/Animation/PLXAnimationRotationStruct.h"

#include <algorithm>
#include <cmath>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

namespace PLXAnimationRotationStructDetail {
constexpr double kRotationTurn = 6283.1855;    // milliradians
constexpr double kRotationTurnRadians = 6.2831855;

int64_t RotationWhole(double v)
{
    return std::isnan(v) ? 0 : int64_t(std::clamp(v, -9.0e15, 9.0e15));
}

// Into 0..one turn; fmod first, so huge angles end at once.
double RotationIntoTurn(double v, double turn)
{
    if (!std::isfinite(v))
        return 0;
    v = std::fmod(v, turn);
    while (v < 0)
        v += turn;
    while (v > turn)
        v -= turn;
    return v;
}

double RotationMilliradians(float degrees)
{
    return double(degrees) * kRotationTurnRadians / 0.36;
}
} // namespace PLXAnimationRotationStructDetail

using namespace PLXAnimationRotationStructDetail;

PLXAnimationRotationStruct::PLXAnimationRotationStruct(PLXActiveGraphicalObject* owner, uint32_t bits, float degrees,
                                                       const PLXAnimationTiming& timing)
    : PLXAnimationBase(owner, timing),
      m_bits(bits),
      m_degrees(std::isnan(degrees) ? 0.0f : std::fabs(degrees)),
      m_counterClockwise(degrees < 0)
{
    m_kindBits = bits;
    m_own.Flags() |= Flag();
}

uint32_t PLXAnimationRotationStruct::Flag() const
{
    return m_bits == 16 ? PLXDisplayData::kAngle : m_bits == 8 ? PLXDisplayData::kAngleY : PLXDisplayData::kAngleX;
}

void PLXAnimationRotationStruct::SetAngle(float degrees, bool clockwise)
{
    m_degrees = std::isnan(degrees) ? 0.0f : std::fabs(degrees);
    m_counterClockwise = !clockwise;
}

void PLXAnimationRotationStruct::Write(double radians)
{
    const float r = float(RotationIntoTurn(radians, kRotationTurnRadians));
    if (m_bits == 16)
        m_own.SetAngle(r);
    else if (m_bits == 8)
        m_own.SetAngleY(r);
    else
        m_own.SetAngleX(r);
    if (m_target)
        m_target->SetDisplayData(m_own);
}

void PLXAnimationRotationStruct::Start()
{
    if (!m_target)
        return;
    const PLXDisplayData* d = m_target->GetDisplayData();
    float angle = 0;
    if (d && d->Has(Flag()))
        angle = m_bits == 16 ? d->GetAngle() : m_bits == 8 ? d->GetAngleY() : d->GetAngleX();
    m_start = double(angle) * 1000.0;
    m_sign = m_counterClockwise ? -1 : 1;
    if (!m_absolute) {
        m_change = RotationWhole(RotationMilliradians(m_degrees));
    } else {
        m_goal = RotationMilliradians(m_degrees);
        if (!m_counterClockwise) {
            const double c = m_goal > m_start ? m_goal - m_start : m_goal < m_start ? m_goal - m_start + kRotationTurn : 0.0;
            m_change = RotationWhole(c);
        } else {
            const int64_t whole = RotationWhole(double(RotationWhole(m_goal)) / kRotationTurn);
            const double rest = m_goal - double(whole) * kRotationTurn;
            const double c = m_start < rest ? m_start + kRotationTurn - rest : m_start > rest ? m_start - rest : 0.0;
            m_change = RotationWhole(double(whole) * kRotationTurn + double(RotationWhole(c)));
        }
    }
    m_target->OnTransformAnimationStart();
    PLXAnimationBase::Start();
}

bool PLXAnimationRotationStruct::Step(uint32_t now)
{
    if (!m_started)
        return false;
    if (m_paused)
        return true;
    const int32_t elapsed = int32_t(now - m_passStart);
    double angle;
    if (elapsed < 0 || uint32_t(elapsed) < m_duration) {
        angle = (m_start + double(m_sign) * double(Ease(uint32_t(std::max(elapsed, 0)), m_change, true))) / 1000.0;
    } else {
        angle = m_absolute ? m_goal / 1000.0 : (m_start + double(m_sign) * double(m_change)) / 1000.0;
        if (m_endMode == 0) {
            m_start = angle * 1000.0;
            if (m_absolute)
                m_change = 0;
        }
    }
    Write(angle);
    return PLXAnimationBase::Step(now);
}

void PLXAnimationRotationStruct::Turn()
{
    if (m_absolute)
        std::swap(m_start, m_goal);
    else
        m_start = RotationIntoTurn(m_start + double(m_sign) * double(m_change), kRotationTurn);
    m_sign = -m_sign;
}

void PLXAnimationRotationStruct::BeginPass(uint32_t now)
{
    if (m_reversed) {
        Turn();
        Write(m_start / 1000.0);
    }
    PLXAnimationBase::BeginPass(now);
}

void PLXAnimationRotationStruct::BeginReturnPass(uint32_t now)
{
    Turn();
    PLXAnimationBase::BeginReturnPass(now);
    Write(m_start / 1000.0);
}

int32_t PLXAnimationRotationStruct::Stop(uint32_t bits)
{
    if (m_target)
        m_target->OnTransformAnimationStop();
    return PLXAnimationBase::Stop(bits);
}
