// Drag and drop of active objects: the dragged object's side (following the
// mouse through its drag controller) and the target's (testing, taking,
// counting, pushing out, arranging and remembering its items).
#include <algorithm>
#include <cstdint>

#include "PLXCommon/Actions/PLXDropTrigger.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Objects/IPLXObjectViewServices.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXDragDropController.h"

namespace PLXActiveGraphicalObjectDragDetail {
// The current rectangle (which a script may have moved away from the
// authored one) where it is drawn: moved by the display offsets.
RKRect DrawnRect(PLXActiveGraphicalObject* o)
{
    RKRect r = o->Rect();
    if (const PLXDisplayData* d = o->GetDisplayData()) {
        const int64_t dx = PLXTruncateOffset(d->GetX()), dy = PLXTruncateOffset(d->GetY());
        auto moved = [](int32_t v, int64_t by) {
            return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v + by)));
        };
        r.left = moved(r.left, dx), r.right = moved(r.right, dx);
        r.top = moved(r.top, dy), r.bottom = moved(r.bottom, dy);
    }
    return r;
}
} // namespace PLXActiveGraphicalObjectDragDetail

void PLXActiveGraphicalObject::FireDropTrigger(int32_t event, const PLXObjectCode& code)
{
    PLXDropTrigger probe(code, event);
    FireTrigger(&probe);
}

bool PLXActiveGraphicalObject::OnMouseMove(PLXGraphicalObjectAction* action)
{
    const RKPoint p = action->GetPoint();
    if (GetMouseState() == kLeftPressed) {
        // A press during the glide home starts a new drag there.
        if (m_drag && m_drag->GetState() == PLXDragDropController::kDragging) {
            DragTo(p, true);
            return true;
        }
        if (HitTestPoint(p)) {
            IPLXObjectViewServices* services = GetViewServices();
            PLXHotSpot* holder = services ? services->GetMouseCaptureObject() : nullptr;
            if (!holder || holder == this) {
                if (CanStartDrag()) {
                    BeginDrag(p);
                    return true;
                }
            } else {
                SetMouseState(kOver);
            }
        }
    } else if (GetMouseState() == kOver && IsDragActive()) {
        DragTo(p, false);
    }
    return PLXHotSpot::OnMouseMove(action);
}

bool PLXActiveGraphicalObject::OnLeftButtonUp(PLXGraphicalObjectAction* action)
{
    if (GetMouseState() == kLeftPressed && IsDragActive())
        DragTo(action->GetPoint(), false);
    return PLXHotSpot::OnLeftButtonUp(action);
}

bool PLXActiveGraphicalObject::CanStartDrag()
{
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    if (!p || !p->dragEnabled)
        return false;
    if (!m_dropTarget)
        return true;
    PLXActiveGraphicalObjectProperties* t = m_dropTarget->GetActiveProperties();
    return t && (t->dropOptions & kDragOffAgain);
}

void PLXActiveGraphicalObject::BeginDrag(const RKPoint& pagePoint)
{
    if (IPLXObjectViewServices* services = GetViewServices())
        if (!services->CaptureMouse(this))
            return;
    GetDragController()->BeginDrag(pagePoint);
    SetAppearanceState(kDraggedLook);
}

void PLXActiveGraphicalObject::DragTo(const RKPoint& pagePoint, bool buttonDown)
{
    if (m_drag)
        m_drag->Drag(pagePoint, buttonDown);
}

bool PLXActiveGraphicalObject::IsDragActive() const
{
    return m_drag && (m_drag->GetState() == PLXDragDropController::kDragging ||
                      m_drag->GetState() == PLXDragDropController::kReturning);
}

PLXDragDropController* PLXActiveGraphicalObject::GetDragController()
{
    if (!m_drag) {
        PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
        m_drag = std::make_unique<PLXDragDropController>(this, uint16_t(p ? p->returnTime : 1000));
    }
    return m_drag.get();
}

void PLXActiveGraphicalObject::ReleaseDragCapture()
{
    if (IPLXObjectViewServices* services = GetViewServices())
        services->ReleaseMouse(this);
}

void PLXActiveGraphicalObject::DeleteDragController()
{
    // Without this the run view would keep sending every mouse event to an
    // object that no longer drags.
    if (m_drag && m_drag->GetState() == PLXDragDropController::kDragging) {
        ReleaseDragCapture();
        SetLayer(PLXDragDropController::kRestLayer);
    }
    m_drag.reset();
}

void PLXActiveGraphicalObject::OnDroppedOnTarget(PLXActiveGraphicalObject* target)
{
    PLXActiveGraphicalObjectProperties* t = target->GetActiveProperties();
    if (t && t->dropArrangement == 1) {
        RKRect a, b;
        target->GetTransformedPageBounds(a);
        GetTransformedPageBounds(b);
        const float dx = (float(a.left) + float(a.right)) / 2 - (float(b.left) + float(b.right)) / 2;
        const float dy = (float(a.top) + float(a.bottom)) / 2 - (float(b.top) + float(b.bottom)) / 2;
        const PLXDisplayData* d = GetDisplayData();
        SetDisplayOffset((d ? d->GetX() : 0.0f) + dx, (d ? d->GetY() : 0.0f) + dy);
    }
    m_dropTarget = target;
    SetAppearanceState(kOnTargetLook);
    FireDropTrigger(kDroppedOnTarget, PLXObjectCode::Zero());
}

void PLXActiveGraphicalObject::LeaveDropTarget()
{
    PLXActiveGraphicalObject* target = m_dropTarget;
    if (!target)
        return;
    m_dropTarget = nullptr;
    target->OnObjectRemoved(this);
}

void PLXActiveGraphicalObject::CancelDrop()
{
    if (!m_dropTarget)
        return;
    LeaveDropTarget();
    if (m_drag) {
        m_drag->ReturnToStart(false);
        SetIdleState();
    }
}

bool PLXActiveGraphicalObject::IsFullTarget()
{
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    return p && p->dropCapacity != -1 && int64_t(m_dropped.size()) >= p->dropCapacity;
}

int32_t PLXActiveGraphicalObject::TestDrop(PLXActiveGraphicalObject* dragged, const RKPoint& pointer)
{
    if (GetDisplayState() != kShown || !IsEnabled())
        return 2;
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    if (!p)
        return 2;
    const RKRect r = PLXActiveGraphicalObjectDragDetail::DrawnRect(dragged);
    const bool over = (p->dropOptions & kOverlapCounts) ? RectInsideForDrop(r) : HitTestPoint(pointer);
    const bool full = IsFullTarget();
    const bool pushes = (p->dropOptions & kPushOut) != 0;
    if (over && full && !pushes) {
        FireDropTrigger(kDropRefused, dragged->GetObjectCode());
        dragged->SetAppearanceState(kOverRefusingLook);
        SetAppearanceState(kTargetRefusesLook);
        return 1;
    }
    if (over && p->dropTarget) {
        if (p->Accepts(dragged->GetObjectCode())) {
            SetAppearanceState(kTargetAcceptsLook);
            return 0;
        }
        SetAppearanceState(kTargetRefusesLook);
        return 1;
    }
    if (full && !pushes)
        SetAppearanceState(kTargetFullLook);
    else if (!m_dropped.empty())
        SetAppearanceState(kTargetHoldsLook);
    return 2;
}

void PLXActiveGraphicalObject::OnObjectDropped(PLXActiveGraphicalObject* object)
{
    m_dropped.push_back(object->GetObjectCode());
    const bool full = IsFullTarget();
    SetAppearanceState(full ? kTargetFullLook : kTargetHoldsLook);
    FireDropTrigger(kItemDropped, object->GetObjectCode());
    if (full)
        FireDropTrigger(kTargetFull, PLXObjectCode::Zero());
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    if (full && p && (p->dropOptions & kPushOut) && int64_t(m_dropped.size()) > p->dropCapacity) {
        if (PLXActiveGraphicalObject* oldest = FindActiveOnPage(m_dropped.front())) {
            oldest->LeaveDropTarget();
            if (PLXDragDropController* c = oldest->FindDragController())
                c->ReturnToStart(true);
        }
    }
    ArrangeDroppedItems();
    SaveDropState();
}

void PLXActiveGraphicalObject::OnObjectRemoved(PLXActiveGraphicalObject* object)
{
    const PLXObjectCode code = object->GetObjectCode();
    m_dropped.erase(std::remove(m_dropped.begin(), m_dropped.end(), code), m_dropped.end());
    SetAppearanceState(m_dropped.empty() ? kNormalLook : kTargetHoldsLook);
    FireDropTrigger(kItemRemoved, code);
    ArrangeDroppedItems();
    SaveDropState();
}

void PLXActiveGraphicalObject::ForgetDroppedItems()
{
    if (!m_dropped.empty())
        for (PLXActiveGraphicalObject* item : FindActivesOnPage(m_dropped))
            if (item && item->m_dropTarget == this)
                item->m_dropTarget = nullptr;
    m_dropped.clear();
}

void PLXActiveGraphicalObject::OnDropRefused(PLXActiveGraphicalObject* object)
{
    FireDropTrigger(kDropRefused, object->GetObjectCode());
}

void PLXActiveGraphicalObject::ArrangeDroppedItems()
{
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    if (!p || p->dropArrangement != 2 || m_dropped.empty())
        return;
    // The current rectangles throughout: a rectangle a script changed is
    // where the target and the items are drawn, the authored one is not.
    const RKRect& own = Rect();
    const int64_t W = own.Width(), H = own.Height();
    int64_t left = own.left, top = own.top;
    if (const PLXDisplayData* d = GetDisplayData())
        left += PLXTruncateOffset(d->GetX()), top += PLXTruncateOffset(d->GetY());

    std::vector<PLXActiveGraphicalObject*> items;
    int64_t w = 0, h = 0;
    for (PLXActiveGraphicalObject* item : FindActivesOnPage(m_dropped))
        if (item) {
            items.push_back(item);
            w = std::max<int64_t>(w, item->Rect().Width());
            h = std::max<int64_t>(h, item->Rect().Height());
        }
    if (items.empty())
        return;
    int64_t gx = w / 8, gy = h / 8;
    // Zero-size items divide by nothing: one column, no gaps.
    int64_t columns = w + gx > 0 ? (W - gx) / (w + gx) : 0;
    if (columns < 1)
        columns = 1, gx = 0;
    if (h + gy <= 0 || (H - gy) / (h + gy) < 1)
        gy = 0;
    int64_t x0 = gx;
    if (const int64_t spare = (W - gx) - columns * (gx + w); spare > 0)
        x0 += spare / 2;
    x0 += w / 2;
    int64_t s = gy + h;
    int64_t y = gy + s / 2;
    const int64_t n = int64_t(items.size());
    const int64_t rows = n / columns + (n % columns ? 1 : 0);
    if (rows * s > H - gy)
        s = H / rows, y = s / 2;
    int64_t x = x0;
    for (PLXActiveGraphicalObject* item : items) {
        const RKRect& r = item->Rect();
        const int64_t cx = left + x, cy = top + y;
        const int64_t ix = int64_t(r.left) + r.Width() / 2, iy = int64_t(r.top) + r.Height() / 2;
        item->SetDisplayOffset(float(cx - ix), float(cy - iy));
        x += gx + w;
        if (x >= W - gx)
            x = x0, y += s;
    }
}

void PLXActiveGraphicalObject::SaveDropState()
{
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    IPLXObjectViewServices* services = GetViewServices();
    if (!p || !(p->dropOptions & kRememberItems) || !services)
        return;
    IPLXObjectViewServices::DropState state;
    const std::vector<PLXActiveGraphicalObject*> found = FindActivesOnPage(m_dropped);
    for (size_t i = 0; i < found.size(); ++i)
        if (PLXActiveGraphicalObject* item = found[i]) {
            const PLXDisplayData* d = item->GetDisplayData();
            state.items.push_back(m_dropped[i]);
            state.offsets.push_back(d ? RKFloatPoint(d->GetX(), d->GetY()) : RKFloatPoint());
        }
    services->SaveDropState(GetObjectCode(), std::move(state));
}

void PLXActiveGraphicalObject::RestoreDropState()
{
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    IPLXObjectViewServices* services = GetViewServices();
    if (!p || !(p->dropOptions & kRememberItems) || !services)
        return;
    const IPLXObjectViewServices::DropState* saved = services->FindDropState(GetObjectCode());
    if (!saved)
        return;
    // Restoring saves again, replacing what is read here.
    const IPLXObjectViewServices::DropState copy = *saved;
    const size_t n = std::min(copy.items.size(), copy.offsets.size());
    for (size_t i = 0; i < n; ++i)
        if (PLXActiveGraphicalObject* item = FindActiveOnPage(copy.items[i]); item && item != this) {
            // An item that starts after this target shows now, so that its
            // own first show does not take it off again.
            if (item->GetDisplayState() == kHidden && item->IsVisibleAtStart())
                item->Show(0);
            item->GetDragController()->DropOnto(copy.offsets[i], this);
        }
}
