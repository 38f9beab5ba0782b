// Client area and scrolling of active objects: the scroll-bar children,
// the client and content rectangles, the thumbs following the offsets and
// the scroll actions of the bars.
#include <algorithm>
#include <cmath>
#include <limits>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Objects/PLXScrollbar.h"

namespace PLXActiveGraphicalObjectScroll {

int32_t Saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A bar without a place yet (the unset rectangle) takes nothing off.
int32_t Extent(int32_t from, int32_t to)
{
    return Saturate(std::max<int64_t>(int64_t(to) - from, 0));
}

} // namespace PLXActiveGraphicalObjectScroll

PLXScrollbar* PLXActiveGraphicalObject::FindScrollbar(bool vertical)
{
    // Most objects have no children: no iteration to open.
    if (GetNumberChildren() == 0)
        return nullptr;
    PLXContainerIterator it(this);
    it.Open();
    for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false))
        if (auto* bar = PLXAsScrollbar(c); bar && bar->IsVertical() == vertical)
            return bar;
    return nullptr;
}

void PLXActiveGraphicalObject::GetClientRect(RKRect& out)
{
    out = Rect();
    SubtractScrollbars(out);
}

void PLXActiveGraphicalObject::SubtractScrollbars(RKRect& rect)
{
    using PLXActiveGraphicalObjectScroll::Extent;
    using PLXActiveGraphicalObjectScroll::Saturate;
    if (PLXScrollbar* v = FindScrollbar(true))
        rect.right = Saturate(int64_t(rect.right) - Extent(v->Rect().left, v->Rect().right));
    if (PLXScrollbar* h = FindScrollbar(false))
        rect.bottom = Saturate(int64_t(rect.bottom) - Extent(h->Rect().top, h->Rect().bottom));
}

void PLXActiveGraphicalObject::SubtractScrollbarsFloat(RKFloatRect& rect)
{
    using PLXActiveGraphicalObjectScroll::Extent;
    if (PLXScrollbar* v = FindScrollbar(true))
        rect.right -= float(Extent(v->Rect().left, v->Rect().right));
    if (PLXScrollbar* h = FindScrollbar(false))
        rect.bottom -= float(Extent(h->Rect().top, h->Rect().bottom));
}

void PLXActiveGraphicalObject::SubtractDesignScrollbars(RKRect& rect)
{
    using PLXActiveGraphicalObjectScroll::Extent;
    using PLXActiveGraphicalObjectScroll::Saturate;
    if (PLXScrollbar* v = FindScrollbar(true))
        rect.right = Saturate(int64_t(rect.right) - Extent(v->DesignRect().left, v->DesignRect().right));
    if (PLXScrollbar* h = FindScrollbar(false))
        rect.bottom = Saturate(int64_t(rect.bottom) - Extent(h->DesignRect().top, h->DesignRect().bottom));
}

void PLXActiveGraphicalObject::GetScrollAxis(bool vertical, int64_t& client, int64_t& content, int64_t& edge)
{
    RKRect c, k;
    GetClientRect(c);
    GetContentRect(k);
    if (vertical) {
        client = int64_t(c.bottom) - c.top;
        content = int64_t(k.bottom) - k.top;
        edge = int64_t(k.top) - c.top;
    } else {
        client = int64_t(c.right) - c.left;
        content = int64_t(k.right) - k.left;
        edge = int64_t(k.left) - c.left;
    }
}

void PLXActiveGraphicalObject::UpdateScrollbars()
{
    using PLXActiveGraphicalObjectScroll::Saturate;
    const int32_t oldX = m_scrollX, oldY = m_scrollY;
    for (const bool vertical : {true, false}) {
        PLXScrollbar* bar = FindScrollbar(vertical);
        if (!bar)
            continue;
        int64_t client, content, edge;
        GetScrollAxis(vertical, client, content, edge);
        int64_t range = content - client;
        int64_t position = int64_t(ScrollOffset(vertical)) - edge;
        double visible = 1.0;
        if (range < 0)
            range = 0;
        else
            visible = double(client) / double(content);
        bar->SetVisibleFraction(visible, true);
        position = std::min(position, range);
        bar->SetPositionFraction(double(position) / double(range), true);
        ScrollOffset(vertical) = Saturate(position + edge);
    }
    if (m_scrollX != oldX || m_scrollY != oldY)
        OnClientRectChanged();
}

int32_t PLXActiveGraphicalObject::ScrollByStep(bool vertical, int32_t code)
{
    using PLXActiveGraphicalObjectScroll::Saturate;
    int64_t client, content, edge;
    GetScrollAxis(vertical, client, content, edge);
    // Content smaller than the client has nothing to scroll, as for the
    // thumbs: a negative range would scroll it before its start.
    const int64_t range = std::max<int64_t>(content - client, 0);
    int64_t position = int64_t(ScrollOffset(vertical)) - edge;
    const bool line = code == 601 || code == 604;
    int64_t step = line ? range / 50 : range / 10;
    if (line && step == 0)
        step = 1;
    if (code == 601 || code == 602) {
        position -= step;
        if (position < 0)
            position = 0;
    } else {
        position += step;
        if (position > range)
            position = range;
    }
    if (PLXScrollbar* bar = FindScrollbar(vertical))
        bar->SetPositionFraction(double(position) / double(range), true);
    ScrollOffset(vertical) = Saturate(position + edge);
    OnClientRectChanged();
    return 1;
}

int32_t PLXActiveGraphicalObject::ScrollToFraction(bool vertical, double fraction)
{
    using PLXActiveGraphicalObjectScroll::Saturate;
    int64_t client, content, edge;
    GetScrollAxis(vertical, client, content, edge);
    const int64_t range = content - client;
    // A fraction from a publication is held to the range; NaN is the start.
    const int64_t position = range < 1 ? 0 : int64_t(double(range) * PLXScrollbar::ClampFraction(fraction));
    ScrollOffset(vertical) = Saturate(position + edge);
    OnClientRectChanged();
    return 1;
}
