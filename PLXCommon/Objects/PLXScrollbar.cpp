#include "PLXCommon/Objects/PLXScrollbar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "PLXCommon/Objects/PLXContainerIterator.h"

void PLXScrollbar::PLXScrollbarProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXScrollbarProperties*>(&other); o && o != this) {
        vertical = o->vertical;
        backArrow = o->backArrow;
        forwardArrow = o->forwardArrow;
        thumb = o->thumb;
        extraObject = o->extraObject;
        extraFlag = o->extraFlag;
        proportionalThumb = o->proportionalThumb;
    }
    PLXActiveGraphicalObjectProperties::CopyFrom(other);
}

PLXScrollbar::PLXScrollbar(const PLXObjectCode& code) : PLXActiveGraphicalObject(code)
{
    SetRectOnly(RKRect(0, 0, -1, -1));
}

PLXScrollbar::PLXScrollbarProperties* PLXScrollbar::GetScrollbarProperties()
{
    return dynamic_cast<PLXScrollbarProperties*>(GetProperties());
}

bool PLXScrollbar::IsVertical()
{
    PLXScrollbarProperties* p = GetScrollbarProperties();
    return !p || p->vertical != 0;
}

double PLXScrollbar::ClampFraction(double fraction)
{
    if (!std::isfinite(fraction))
        return 0.0;
    return fraction < 0.0 ? 0.0 : fraction > 1.0 ? 1.0 : fraction;
}

void PLXScrollbar::SetPositionFraction(double fraction, bool redraw)
{
    (void)redraw;
    m_positionFraction = ClampFraction(fraction);
    UpdateThumb();
}

void PLXScrollbar::SetVisibleFraction(double fraction, bool redraw)
{
    (void)redraw;
    m_visibleFraction = ClampFraction(fraction);
    UpdateThumb();
}

void PLXScrollbar::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    m_visibleFraction = kNewVisibleFraction;
    m_positionFraction = 0.0;
    PLXActiveGraphicalObject::Attach(pageInstance, flag);
}

PLXGraphicalObject* PLXScrollbar::FindChildByCode(const PLXObjectCode& code)
{
    PLXContainerIterator it(this);
    it.Open();
    for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false))
        if (auto* g = dynamic_cast<PLXGraphicalObject*>(c); g && g->GetObjectCode() == code)
            return g;
    return nullptr;
}

PLXGraphicalObject* PLXScrollbar::FindArrow(const PLXObjectCode& code)
{
    if (code.IsZero())
        return nullptr;
    PLXGraphicalObject* arrow = FindChildByCode(code);
    // Buttons are the kind of class id 2.
    if (!arrow || arrow->GetObjectCode().kind != 1 || arrow->GetObjectCode().classId != 2 || !arrow->IsVisibleAtStart())
        return nullptr;
    return arrow;
}

void PLXScrollbar::GetTrackRect(RKRect& out)
{
    out = Rect();
    PLXScrollbarProperties* p = GetScrollbarProperties();
    if (!p)
        return;
    PLXGraphicalObject* back = FindArrow(p->backArrow);
    PLXGraphicalObject* forward = FindArrow(p->forwardArrow);
    if (IsVertical()) {
        if (back)
            out.top = back->Rect().bottom;
        if (forward)
            out.bottom = forward->Rect().top;
    } else {
        if (back)
            out.left = back->Rect().right;
        if (forward)
            out.right = forward->Rect().left;
    }
}

void PLXScrollbar::UpdateThumb()
{
    PLXScrollbarProperties* p = GetScrollbarProperties();
    PLXGraphicalObject* thumb = p && !p->thumb.IsZero() ? FindChildByCode(p->thumb) : nullptr;
    if (!thumb)
        return;
    const bool vertical = IsVertical();
    RKRect t;
    GetTrackRect(t);
    const int64_t start = vertical ? t.top : t.left;
    const int64_t track = vertical ? int64_t(t.bottom) - t.top : int64_t(t.right) - t.left;
    int64_t length;
    if (p->proportionalThumb) {
        length = int64_t(double(track) * m_visibleFraction);
    } else {
        const RKRect& d = thumb->DesignRect();
        length = vertical ? int64_t(d.bottom) - d.top : int64_t(d.right) - d.left;
    }
    length = std::min<int64_t>(std::max<int64_t>(length, kMinThumbLength), track);
    const int64_t at = start + int64_t(double(track - length) * m_positionFraction + 0.5);
    auto clamp = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    RKRect r = t;
    if (vertical)
        r.top = clamp(at), r.bottom = clamp(at + length);
    else
        r.left = clamp(at), r.right = clamp(at + length);
    thumb->SetRect(r, true);
}
