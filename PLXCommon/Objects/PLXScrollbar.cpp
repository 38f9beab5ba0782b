#include "PLXCommon/Objects/PLXScrollbar.h"

#include <cmath>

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
    m_positionFraction = ClampFraction(fraction);
    UpdateThumb(redraw);
}

void PLXScrollbar::SetVisibleFraction(double fraction, bool redraw)
{
    m_visibleFraction = ClampFraction(fraction);
    UpdateThumb(redraw);
}

void PLXScrollbar::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    m_visibleFraction = kNewVisibleFraction;
    m_positionFraction = 0.0;
    PLXActiveGraphicalObject::Attach(pageInstance, flag);
}
