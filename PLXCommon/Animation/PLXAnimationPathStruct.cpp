#include "PLXCommon/Animation/PLXAnimationPathStruct.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "PLXCommon/Animation/IPLXAnimationPath.h"
#include "PLXCommon/Animation/PLXAnimationNumbers.h"
#include "PLXCommon/Appearance/PLXAppearanceElement.h"
#include "PLXCommon/Appearance/PLXRotateAppearance.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

namespace PLXAnimationPathStructDetail {
constexpr float kPathTurn = 6.283185f;

// Into 0..kWhole, both ends included: a pass to the whole path's end rests
// at its end, and only a position past either end wraps round.
int64_t IntoPath(int64_t position)
{
    const int64_t w = PLXAnimationPathStruct::kWhole;
    if (position > w) {
        const int64_t r = position % w;
        return r == 0 ? w : r;
    }
    return position < 0 ? ((position % w) + w) % w : position;
}
} // namespace PLXAnimationPathStructDetail

using namespace PLXAnimationPathStructDetail;

PLXAnimationPathStruct::PLXAnimationPathStruct(PLXActiveGraphicalObject* owner, IPLXAnimationPath* path, int32_t start,
                                               int32_t end, bool turn, const PLXAnimationTiming& timing)
    : PLXAnimationBase(owner, timing), m_path(path), m_turn(turn), m_startPosition(start), m_endPosition(end)
{
    m_kindBits = turn ? 0x13 : 0x3;
    m_own.Flags() |= PLXDisplayData::kX | PLXDisplayData::kY;
    if (turn)
        m_own.Flags() |= PLXDisplayData::kAngle;
}

void PLXAnimationPathStruct::Start()
{
    if (m_started || !m_target)
        return;
    const PLXDisplayData* d = m_target->GetDisplayData();
    m_startOffset[0] = d && d->Has(PLXDisplayData::kX) ? PLXTruncateOffset(d->GetX()) : 0;
    m_startOffset[1] = d && d->Has(PLXDisplayData::kY) ? PLXTruncateOffset(d->GetY()) : 0;
    m_length = m_path ? double(m_path->GetLength()) : 0.0;
    if (!std::isfinite(m_length))
        m_length = 0.0;
    if (m_absolute == 1) {
        RKRect page;
        m_target->GetPageRect(page);
        const RKFloatPoint o = m_path ? m_path->GetOrigin() : RKFloatPoint(0, 0);
        m_origin.x = o.x - (float(page.left) + float(page.right)) / 2.0f - float(m_startOffset[0]);
        m_origin.y = o.y - (float(page.top) + float(page.bottom)) / 2.0f - float(m_startOffset[1]);
    } else if (m_absolute == 0) {
        RKFloatPoint p(0, 0);
        float a = 0;
        if (m_path)
            m_path->PointAtDistance(0.0f, p, a);
        m_origin = RKFloatPoint(-p.x, -p.y);
    } else {
        // The path's own coordinates.
        m_origin = RKFloatPoint(0, 0);
    }
    m_range = std::llabs(m_endPosition - m_startPosition);
    m_direction = m_endPosition >= m_startPosition ? 1 : -1;
    PLXAnimationBase::Start();
}

void PLXAnimationPathStruct::PlaceAt(int64_t position)
{
    if (!m_target)
        return;
    const double along = double(position) * m_length / double(kWhole);
    const float distance = float(std::clamp(along, -double(FLT_MAX), double(FLT_MAX)));
    RKFloatPoint p(0, 0);
    float a = 0;
    if (m_path)
        m_path->PointAtDistance(distance, p, a);
    const float x = m_origin.x + p.x, y = m_origin.y + p.y;
    m_own.SetX(float(PLXTruncateOffset(x + float(m_startOffset[0]))));
    m_own.SetY(float(PLXTruncateOffset(y + float(m_startOffset[1]))));
    if (m_turn && (m_kindBits & 0x10)) {
        auto* rotate = dynamic_cast<PLXRotateAppearance*>(m_target->FindAppearanceElement(PLXAppearanceElement::kRotate));
        const float authored = rotate ? rotate->angle : 0.0f;
        m_own.SetAngle(PLXAnimationNumbers::IntoTurn(a + authored, kPathTurn));
    }
    m_target->SetDisplayData(m_own);
}

bool PLXAnimationPathStruct::Step(uint32_t now)
{
    if (!m_started)
        return false;
    if (m_paused)
        return true;
    const int32_t elapsed = int32_t(now - m_passStart);
    int64_t moved = m_range;
    if (elapsed < 0 || uint32_t(elapsed) < m_duration)
        moved = Ease(uint32_t(std::max(elapsed, 0)), m_range, true);
    PlaceAt(IntoPath(m_startPosition + m_direction * moved));
    return PLXAnimationBase::Step(now);
}

void PLXAnimationPathStruct::Turn()
{
    m_direction = -m_direction;
    std::swap(m_startPosition, m_endPosition);
}

void PLXAnimationPathStruct::BeginPass(uint32_t now)
{
    if (m_reversed)
        Turn();
    else
        PlaceAt(IntoPath(m_startPosition));
    PLXAnimationBase::BeginPass(now);
}

void PLXAnimationPathStruct::BeginReturnPass(uint32_t now)
{
    Turn();
    PLXAnimationBase::BeginReturnPass(now);
}

int32_t PLXAnimationPathStruct::Stop(uint32_t bits)
{
    if (m_turn && (bits & 0x10)) {
        m_own.Flags() &= ~PLXDisplayData::kAngle;
        if (m_kindBits & 0x3)
            m_kindBits &= ~0x10u;
    }
    if (bits & 0x3) {
        m_own.Flags() &= ~(PLXDisplayData::kX | PLXDisplayData::kY);
        if (m_kindBits & 0x10)
            m_kindBits &= ~0x3u;
    }
    return PLXAnimationBase::Stop(bits);
}
