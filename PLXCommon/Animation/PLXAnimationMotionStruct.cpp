#include "PLXCommon/Animation/PLXAnimationMotionStruct.h"

#include <algorithm>
#include <cmath>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

namespace PLXAnimationMotionStructDetail {
constexpr uint32_t kMotionAxisFlag[2] = {PLXDisplayData::kX, PLXDisplayData::kY};

int64_t MotionWhole(double v)
{
    if (std::isnan(v))
        return 0;
    return int64_t(std::clamp(v, -9.0e15, 9.0e15));
}
} // namespace PLXAnimationMotionStructDetail

using namespace PLXAnimationMotionStructDetail;

PLXAnimationMotionStruct::PLXAnimationMotionStruct(PLXActiveGraphicalObject* owner, const RKPoint& point,
                                                   const PLXAnimationTiming& timing)
    : PLXAnimationMotionStruct(owner, 3, point.x, point.y, timing)
{
}

PLXAnimationMotionStruct::PLXAnimationMotionStruct(PLXActiveGraphicalObject* owner, uint32_t axes, int32_t x, int32_t y,
                                                   const PLXAnimationTiming& timing)
    : PLXAnimationBase(owner, timing), m_given{x, y}
{
    m_kindBits = axes;
    for (int i = 0; i < 2; ++i)
        if (axes & (1u << i))
            m_own.Flags() |= kMotionAxisFlag[i];
}

void PLXAnimationMotionStruct::Start()
{
    if (m_started || !m_target)
        return;
    const PLXDisplayData* d = m_target->GetDisplayData();
    m_start[0] = d && d->Has(PLXDisplayData::kX) ? MotionWhole(d->GetX()) : 0;
    m_start[1] = d && d->Has(PLXDisplayData::kY) ? MotionWhole(d->GetY()) : 0;
    if (!m_absolute) {
        for (int i = 0; i < 2; ++i)
            m_end[i] = m_start[i] + m_given[i];
    } else {
        // The target is where the centre goes, read as the immediate
        // SetPosition reads it: in the parent from its top-left corner, or
        // from the page when the object keeps its place.
        RKFloatPoint r(0, 0);
        m_target->PointToParent(r, false);
        RKFloatPoint t{float(m_given[0]), float(m_given[1])};
        if (PLXActiveGraphicalObject* parent = m_target->GetActiveParent()) {
            auto* p = m_target->GetActiveProperties();
            if (p && p->keepPlace) {
                parent->PointFromPage(t);
            } else {
                const RKRect& pr = parent->Rect();
                r.x += float(pr.right - pr.left) / 2, r.y += float(pr.bottom - pr.top) / 2;
            }
        }
        m_end[0] = MotionWhole(double(t.x) - double(r.x)) + m_start[0];
        m_end[1] = MotionWhole(double(t.y) - double(r.y)) + m_start[1];
    }
    for (int i = 0; i < 2; ++i)
        m_direction[i] = m_end[i] >= m_start[i] ? 1 : -1;
    PLXAnimationBase::Start();
}

void PLXAnimationMotionStruct::Write(const int64_t* values)
{
    if (!m_target)
        return;
    for (int i = 0; i < 2; ++i) {
        const float v = float(std::clamp<int64_t>(values[i], INT32_MIN, INT32_MAX));
        if (i == 0 && m_own.Has(PLXDisplayData::kX))
            m_own.SetX(v);
        if (i == 1 && m_own.Has(PLXDisplayData::kY))
            m_own.SetY(v);
    }
    m_target->SetDisplayData(m_own);
}

bool PLXAnimationMotionStruct::Step(uint32_t now)
{
    if (!m_started)
        return false;
    if (m_paused)
        return true;
    const int32_t elapsed = int32_t(now - m_passStart);
    if (elapsed < 0 || uint32_t(elapsed) < m_duration) {
        int64_t at[2];
        for (int i = 0; i < 2; ++i) {
            const int64_t distance = m_end[i] > m_start[i] ? m_end[i] - m_start[i] : m_start[i] - m_end[i];
            at[i] = m_start[i] + m_direction[i] * Ease(uint32_t(std::max(elapsed, 0)), distance, false);
        }
        Write(at);
        return true;
    }
    Write(m_end);
    m_overshoot = int32_t(uint32_t(elapsed) - m_duration);
    const int64_t reached[2] = {m_end[0], m_end[1]};
    const bool result = OnPassEnd(now);
    if (m_endMode == 0) {
        for (int i = 0; i < 2; ++i) {
            if (m_absolute) {
                m_start[i] = m_end[i];
            } else {
                m_end[i] = m_end[i] + (m_end[i] - m_start[i]);
                m_start[i] = reached[i];
            }
        }
    }
    return result;
}

void PLXAnimationMotionStruct::Turn()
{
    for (int i = 0; i < 2; ++i) {
        std::swap(m_start[i], m_end[i]);
        m_direction[i] = -m_direction[i];
    }
    Write(m_start);
}

void PLXAnimationMotionStruct::BeginPass(uint32_t now)
{
    if (m_reversed)
        Turn();
    PLXAnimationBase::BeginPass(now);
}

void PLXAnimationMotionStruct::BeginReturnPass(uint32_t now)
{
    Turn();
    PLXAnimationBase::BeginReturnPass(now);
}

int32_t PLXAnimationMotionStruct::Stop(uint32_t bits)
{
    StopOffsetAxes(bits, m_own);
    return PLXAnimationBase::Stop(bits);
}
