#include "PLXCommon/Animation/PLXAnimationBounceStruct.h"

#include <cmath>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Animation/PLXAnimationContainer.h"
#include "PLXCommon/Animation/PLXAnimationNumbers.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "rklib2/RKUtil2/RKRand.h"

namespace PLXAnimationBounceStructDetail {
constexpr double kBounceTurn = 6.283185307;
constexpr int kMostHitsPerStep = 10000;
} // namespace PLXAnimationBounceStructDetail

using namespace PLXAnimationBounceStructDetail;

PLXAnimationTiming PLXAnimationBounceStruct::Own(const PLXAnimationTiming& timing)
{
    PLXAnimationTiming t = timing;
    t.startReversed = false;
    t.absolute = 0;
    return t;
}

PLXAnimationBounceStruct::PLXAnimationBounceStruct(PLXActiveGraphicalObject* owner, int32_t speed, int32_t degrees,
                                                   const PLXAnimationTiming& timing)
    : PLXAnimationBase(owner, Own(timing)), m_bounceSpeed(speed)
{
    m_kindBits = 3;
    m_own.Flags() |= PLXDisplayData::kX | PLXDisplayData::kY;
    if (degrees < 0) {
        m_randomDirection = true;
    } else {
        const double a = double(degrees) * kBounceTurn / 360.0;
        m_velocity[0] = std::sin(a) * speed;
        m_velocity[1] = -std::cos(a) * speed;
    }
}

void PLXAnimationBounceStruct::Start()
{
    if (m_started || !m_target)
        return;
    const PLXDisplayData* d = m_target->GetDisplayData();
    m_position[0] = d && d->Has(PLXDisplayData::kX) ? double(d->GetX()) : 0.0;
    m_position[1] = d && d->Has(PLXDisplayData::kY) ? double(d->GetY()) : 0.0;
    if (m_randomDirection) {
        // The shared generator gives 15 bits.
        const double r = double(RKRand()) / 32767.0 * kBounceTurn;
        m_velocity[0] = std::sin(r) * m_bounceSpeed;
        m_velocity[1] = std::cos(r) * m_bounceSpeed;
    }
    PLXAnimationBase::Start();
    m_lastStep = 0;
    if (m_passesLeft >= 0 && m_passesLeft < INT16_MAX)
        ++m_passesLeft;
    m_container = PLXAnimationContainer::Of(m_target, true);
    m_firstLeg = true;
    m_oddCount = (m_passesLeft & 1) != 0;
    m_firstLegDistance[0] = m_firstLegDistance[1] = 0.0;
}

void PLXAnimationBounceStruct::Bounds(double (&r)[4], double (&centre)[2]) const
{
    RKRect b;
    const PLXDisplayData* d = m_target->GetDisplayData();
    constexpr uint32_t kLinear = PLXDisplayData::kAngle | PLXDisplayData::kAngleX | PLXDisplayData::kAngleY |
                                 PLXDisplayData::kScaleX | PLXDisplayData::kScaleY | PLXDisplayData::kSkewX |
                                 PLXDisplayData::kSkewY;
    if (!d || !d->Has(kLinear)) {
        // Only moved: the bounds are the design rectangle.
        m_target->GetDesignRect(b);
        centre[0] = (double(b.left) + double(b.right)) / 2.0;
        centre[1] = (double(b.top) + double(b.bottom)) / 2.0;
        r[0] = b.left - centre[0], r[1] = b.top - centre[1];
        r[2] = b.right - centre[0], r[3] = b.bottom - centre[1];
        return;
    }
    m_target->GetTransformedBounds(b);
    // The transformed bounds carry the object's offsets; the position is
    // added on its own.
    const double ox = d ? double(PLXTruncateOffset(d->GetX())) : 0.0;
    const double oy = d ? double(PLXTruncateOffset(d->GetY())) : 0.0;
    centre[0] = (double(b.left) + double(b.right)) / 2.0 - ox;
    centre[1] = (double(b.top) + double(b.bottom)) / 2.0 - oy;
    r[0] = double(b.left) - ox - centre[0];
    r[1] = double(b.top) - oy - centre[1];
    r[2] = double(b.right) - ox - centre[0];
    r[3] = double(b.bottom) - oy - centre[1];
}

int32_t PLXAnimationBounceStruct::HitTest(const double (&r)[4], const double (&p)[2], double dx, double dy, double& tx,
                                          double& ty)
{
    const double width = double(m_container.right) - m_container.left;
    const double height = double(m_container.bottom) - m_container.top;
    tx = dx, ty = dy;
    const double x = p[0] + dx, y = p[1] + dy;
    // A wall counts only when the step moves towards it, so a step that
    // ends exactly on a wall is not counted again with no movement left.
    if (dx < 0 && x + r[0] <= 0) {
        tx = -(r[0] + p[0]);
        m_lastWallTopBottom = false;
        return 1;
    }
    if (dx > 0 && x + r[2] >= width) {
        tx = width - p[0] - r[2];
        m_lastWallTopBottom = false;
        return 1;
    }
    if (dy < 0 && y + r[1] <= 0) {
        ty = -(r[1] + p[1]);
        m_lastWallTopBottom = true;
        return 2;
    }
    if (dy > 0 && y + r[3] >= height) {
        ty = height - p[1] - r[3];
        m_lastWallTopBottom = true;
        return 2;
    }
    return 0;
}

bool PLXAnimationBounceStruct::Step(uint32_t now)
{
    if (!m_started)
        return false;
    if (m_paused)
        return true;
    // Time since the start less the pauses (a resume moves the start on),
    // so a paused bounce continues without a jump.
    const uint32_t elapsed = now - m_passStart;
    const double dt = double(int32_t(elapsed - m_lastStep));
    m_lastStep = elapsed;
    double dx = dt * m_velocity[0] / 50.0, dy = dt * m_velocity[1] / 50.0;
    double r[4], p[2];
    Bounds(r, p);
    p[0] += m_position[0], p[1] += m_position[1];

    if (m_passesLeft != 0) {
        for (int n = 0; n < kMostHitsPerStep && m_passesLeft != 0; ++n) {
            double tx, ty;
            const int32_t code = HitTest(r, p, dx, dy, tx, ty);
            dx = tx - dx, dy = ty - dy;
            if (m_firstLeg)
                m_firstLegDistance[0] += std::fabs(tx), m_firstLegDistance[1] += std::fabs(ty);
            if (code != 0) {
                p[0] += tx, p[1] += ty;
                if (m_passesLeft > 0)
                    --m_passesLeft;
                if (code == 1)
                    m_velocity[0] = -m_velocity[0];
                else
                    m_velocity[1] = -m_velocity[1];
                m_firstLeg = false;
            }
            m_position[0] += tx, m_position[1] += ty;
            if (code == 0)
                break;
        }
        if (m_passesLeft == 0 && m_endMode == 1)
            BeginReturnPass(now);
    }

    bool running = true;
    if (m_passesLeft == 0) {
        if (m_endMode == 1) {
            double step[2] = {dx, dy};
            for (int i = 0; i < 2; ++i) {
                const double f = m_firstLegDistance[i];
                if (f != 0.0 && f - std::fabs(step[i]) <= 0.0) {
                    step[i] = std::copysign(f, step[i]);
                    running = false;
                }
            }
            if (m_lastWallTopBottom)
                m_position[0] -= step[0], m_position[1] += step[1];
            else
                m_position[0] += step[0], m_position[1] -= step[1];
            if (running)
                m_firstLegDistance[0] -= std::fabs(step[0]), m_firstLegDistance[1] -= std::fabs(step[1]);
            // With nothing left to travel on either axis the return is over.
            if (m_firstLegDistance[0] == 0.0 && m_firstLegDistance[1] == 0.0)
                running = false;
        } else {
            running = false;
        }
    }
    Write();
    return Finish(running);
}

bool PLXAnimationBounceStruct::Finish(bool running)
{
    if (running) {
        if (m_notify)
            m_notify->Notify(0);
        return true;
    }
    if (PLXActionNotifyCallback* callback = m_notify) {
        m_notify = nullptr;
        callback->Notify(1);
        callback->Release();
    }
    return false;
}

void PLXAnimationBounceStruct::Write()
{
    if (!m_target)
        return;
    if (m_own.Has(PLXDisplayData::kX))
        m_own.SetX(float(PLXAnimationNumbers::Saturate16(m_position[0] + 0.5)));
    if (m_own.Has(PLXDisplayData::kY))
        m_own.SetY(float(PLXAnimationNumbers::Saturate16(m_position[1] + 0.5)));
    m_target->SetDisplayData(m_own);
}

void PLXAnimationBounceStruct::BeginReturnPass(uint32_t now)
{
    (void)now;
    if (m_oddCount || (m_velocity[0] != 0.0 && m_velocity[1] != 0.0) || !m_target)
        return;
    RKRect b;
    m_target->GetTransformedBounds(b);
    const double size[2] = {double(m_container.right) - m_container.left, double(m_container.bottom) - m_container.top};
    const double own[2] = {double(b.right) - b.left, double(b.bottom) - b.top};
    for (int i = 0; i < 2; ++i)
        m_firstLegDistance[i] = size[i] - own[i] - m_firstLegDistance[i];
}

int32_t PLXAnimationBounceStruct::Stop(uint32_t bits)
{
    StopOffsetAxes(bits, m_own);
    return PLXAnimationBase::Stop(bits);
}
