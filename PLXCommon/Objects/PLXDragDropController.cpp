#include "PLXCommon/Objects/PLXDragDropController.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Publication/PLXPageInstance.h"

namespace PLXDragDropControllerDetail {
int32_t Truncated(float v)
{
    // Offsets far outside the page saturate instead of overflowing.
    if (!(v == v))
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(v);
}
} // namespace PLXDragDropControllerDetail

using namespace PLXDragDropControllerDetail;

PLXDragDropController::PLXDragDropController(PLXActiveGraphicalObject* object, uint16_t glideDuration)
    : m_object(object), m_glideDuration(glideDuration)
{
    SetUpdating(false, 0, 0);
    m_object->GetRect(m_objectRect);
    if (auto* p = m_object->GetActiveProperties())
        m_keepInside = p->keepInsideParent;
    FindBounds();
    m_start = m_home = CurrentOffsets();
}

void PLXDragDropController::FindBounds()
{
    PLXRecursiveObjectContainer* parent = m_object->GetParent();
    if (auto* active = dynamic_cast<PLXActiveGraphicalObject*>(parent)) {
        active->GetRect(m_bounds);
        return;
    }
    if (auto* instance = dynamic_cast<PLXPageInstance*>(m_object->GetPageInstance())) {
        instance->GetPageSize(m_bounds);
        return;
    }
    m_bounds = RKRect(-10000, -10000, 10000, 10000);
}

RKPoint PLXDragDropController::CurrentOffsets() const
{
    const PLXDisplayData* d = m_object->GetDisplayData();
    if (!d)
        return RKPoint(0, 0);
    return RKPoint(d->Has(PLXDisplayData::kX) ? Truncated(d->GetX()) : 0,
                   d->Has(PLXDisplayData::kY) ? Truncated(d->GetY()) : 0);
}

void PLXDragDropController::SetOffsets(const RKPoint& p)
{
    m_object->SetDisplayOffset(float(p.x), float(p.y));
}

void PLXDragDropController::BeginDrag(const RKPoint& point)
{
    if (m_state == kDropped)
        m_object->LeaveDropTarget();
    else if (m_state == kIdle)
        m_home = CurrentOffsets();
    m_grab = point;
    m_start = CurrentOffsets();
    m_moved = false;
    m_state = kDragging;
    m_object->SetLayer(kDragLayer);
}

bool PLXDragDropController::Drag(const RKPoint& point, bool moving)
{
    if (m_state != kDragging)
        return m_state == kIdle || m_state == kDropped;
    if (moving && m_moved && point == m_lastMove)
        return false;
    m_moved = moving;
    m_lastMove = point;
    // 64-bit sums: a far pointer saturates instead of wrapping.
    auto clamp = [](int64_t v) { return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v))); };
    int64_t nx = int64_t(point.x) - m_grab.x + m_start.x;
    int64_t ny = int64_t(point.y) - m_grab.y + m_start.y;
    if (m_keepInside) {
        const int64_t l = m_objectRect.left + nx, r = m_objectRect.right + nx;
        if (l < m_bounds.left)
            nx += m_bounds.left - l;
        else if (r > m_bounds.right)
            nx -= r - m_bounds.right;
        const int64_t t = m_objectRect.top + ny, b = m_objectRect.bottom + ny;
        if (t < m_bounds.top)
            ny += m_bounds.top - t;
        else if (b > m_bounds.bottom)
            ny -= b - m_bounds.bottom;
    }
    SetOffsets(RKPoint(clamp(nx), clamp(ny)));

    // The siblings, topmost first; taken before asking, since answers fire
    // authored events.
    std::vector<PLXActiveGraphicalObject*> candidates;
    if (PLXRecursiveObjectContainer* parent = m_object->GetParent()) {
        PLXContainerIterator it(parent);
        it.Open();
        for (auto* c = parent->GetLastChild(it.GetSlot(), false); c; c = parent->GetPreviousChild(it.GetSlot(), false))
            if (auto* a = dynamic_cast<PLXActiveGraphicalObject*>(c); a && a != m_object)
                candidates.push_back(a);
    }
    bool answered = false;
    for (PLXActiveGraphicalObject* child : candidates) {
        const int32_t answer = child->TestDrop(m_object, point);
        if (answer == 0) {
            answered = true;
            if (moving) {
                m_object->SetAppearanceState(PLXActiveGraphicalObject::kOverAcceptingLook);
            } else {
                m_state = kDropped;
                m_object->OnDroppedOnTarget(child);
                child->OnObjectDropped(m_object);
            }
            break;
        }
        if (answer == 1) {
            answered = true;
            if (moving)
                m_object->SetAppearanceState(PLXActiveGraphicalObject::kOverRefusingLook);
            else
                child->OnDropRefused(m_object);
        }
    }
    if (moving && !answered && m_state != kDropped)
        m_object->SetAppearanceState(PLXActiveGraphicalObject::kDraggedLook);
    if (!moving && m_state != kDropped) {
        if (m_glideDuration != 0) {
            m_state = kReturning;
            m_glideStart = PLXGraphicalObject::Now();
            m_glideFrom = CurrentOffsets();
            m_start = m_home;
            SetUpdating(true, 0, 0);
            m_object->SetReturnState();
        } else {
            m_object->GetRect(m_objectRect);
            m_state = kIdle;
            m_object->SetReturnState();
            m_object->SetIdleState();
        }
    }
    if (m_state != kDragging) {
        m_object->ReleaseDragCapture();
        m_object->SetLayer(kRestLayer);
    }
    return m_state == kIdle || m_state == kDropped;
}

void PLXDragDropController::ReturnToStart(bool glide)
{
    if (m_state != kDropped)
        return;
    if (glide) {
        m_state = kReturning;
        m_glideFrom = CurrentOffsets();
        m_start = RKPoint(0, 0);
        m_object->SetReturnState();
        m_glideStart = PLXGraphicalObject::Now();
        SetUpdating(true, 0, 0);
    } else {
        SetOffsets(m_start);
        m_object->SetIdleState();
        m_state = kIdle;
    }
}

void PLXDragDropController::DropOnto(const RKFloatPoint& offset, PLXActiveGraphicalObject* target)
{
    if (m_state == kDropped)
        return;
    SetOffsets(RKPoint(Truncated(offset.x), Truncated(offset.y)));
    m_state = kDropped;
    m_object->OnDroppedOnTarget(target);
    target->OnObjectDropped(m_object);
}

void PLXDragDropController::Update(uint32_t now, bool& keep)
{
    keep = false;
    if (m_state != kReturning)
        return;
    const uint32_t e = now - m_glideStart, d = m_glideDuration;
    // A clock behind the glide start counts as its start.
    if (int32_t(e) >= 0 && e < d) {
        auto at = [&](int32_t from, int32_t to) {
            return int32_t((int64_t(from) - to) * int64_t(d - e) / int64_t(d) + to);
        };
        SetOffsets(RKPoint(at(m_glideFrom.x, m_start.x), at(m_glideFrom.y, m_start.y)));
        keep = true;
        return;
    }
    if (int32_t(e) < 0) {
        keep = true;
        return;
    }
    SetOffsets(m_start);
    m_state = kIdle;
    m_object->SetIdleState();
}
