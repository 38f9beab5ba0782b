#include "rklib2/RKGfxUtil/RKGfxRegion.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/RKSysRegion.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKRectList.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

std::atomic<int32_t> g_purgeCalls{0};
std::atomic<int32_t> g_purgeChanged{0};
std::atomic<int32_t> g_checkCalls{0};
std::atomic<int32_t> g_checkChanged{0};

int32_t ClampToExtent(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, RKGfxRegionBand::kMin, RKGfxRegionBand::kMax));
}

// percent % of an area, rounded toward zero; the product is taken in 128
// bits, as an area near the extent's times a percentage passes 64.
int64_t PercentOf(int32_t percent, int64_t area)
{
    const __int128 v = static_cast<__int128>(percent) * area / 100;
    return int64_t(std::clamp<__int128>(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
}

std::vector<RKRect> CopyRects(const RKGfxRegion& region)
{
    int32_t n = 0;
    const RKRect* r = region.GetRects(&n);
    return std::vector<RKRect>(r, r + n);
}

} // namespace

const RKRect& RKGfxRegion::Extent()
{
    static const RKRect extent(RKGfxRegionBand::kMin, RKGfxRegionBand::kMin, RKGfxRegionBand::kMax,
                               RKGfxRegionBand::kMax);
    return extent;
}

RKGfxRegion::RKGfxRegion(const RKRect& rect)
{
    UnionRect(rect);
}

void RKGfxRegion::FreeBands()
{
    while (m_bands) {
        Band* next = m_bands->GetNext();
        delete m_bands;
        m_bands = next;
    }
}

void RKGfxRegion::RecomputeKind()
{
    if (m_inline)
        return;
    if (m_bands) {
        m_kind = (m_bands->GetNext() || m_bands->GetCount() >= 2) ? kComplex : kRect;
        if (m_kind == kRect && RectanglesInline()) {
            const RKGfxRegionBand::Interval& v = m_bands->GetInterval(0);
            SetInline(RKRect(v.left, m_bands->Top(), v.right, m_bands->Bottom()));
        }
    } else if (m_kind != kInfinite) {
        m_kind = kEmpty;
    }
}

void RKGfxRegion::Materialise() const
{
    m_bands = new Band(m_bounds.top, m_bounds.bottom);
    m_bands->AddInterval(m_bounds.left, m_bounds.right);
    m_inline = false;
    m_boundsStale = false;
}

bool RKGfxRegion::CombineInline(const RKRect& rc, bool unionMode)
{
    const RKRect a = m_bounds;
    if (unionMode) {
        if (a.ContainsRect(rc))
            return true;
        // The union is a rectangle: one holds the other, or they share both
        // sides of one axis and meet or overlap on the other.
        if (rc.ContainsRect(a) || (a.top == rc.top && a.bottom == rc.bottom && a.left <= rc.right && rc.left <= a.right) ||
            (a.left == rc.left && a.right == rc.right && a.top <= rc.bottom && rc.top <= a.bottom)) {
            m_bounds.Set(std::min(a.left, rc.left), std::min(a.top, rc.top), std::max(a.right, rc.right),
                         std::max(a.bottom, rc.bottom));
            m_rectsStale = true;
            return true;
        }
        return false;
    }
    // Taking away: the banded form keeps coordinates within the extent
    // where a band is cut, so only a rectangle inside it is done here.
    const RKRect& ext = Extent();
    if (!ext.ContainsRect(a))
        return false;
    if (rc.bottom <= a.top || a.bottom <= rc.top || rc.right <= a.left || a.right <= rc.left)
        return true;
    if (rc.ContainsRect(a)) {
        SetEmpty();
        return true;
    }
    return false;
}

void RKGfxRegion::LinkAfter(Band* pred, Band* band)
{
    if (pred) {
        band->SetNext(pred->GetNext());
        pred->SetNext(band);
    } else {
        band->SetNext(m_bands);
        m_bands = band;
    }
}

void RKGfxRegion::DropEmptyBands()
{
    Band* p = nullptr;
    for (Band* b = m_bands; b;) {
        Band* next = b->GetNext();
        if (b->GetCount() == 0)
            DeleteAfter(p, b);
        else
            p = b;
        b = next;
    }
}

void RKGfxRegion::DeleteAfter(Band* pred, Band* band)
{
    if (pred)
        pred->SetNext(band->GetNext());
    else
        m_bands = band->GetNext();
    delete band;
}

RKGfxRegion::Band* RKGfxRegion::SplitBand(Band* band, int32_t y)
{
    Band* lower = new Band(*band);
    lower->SetTop(y);
    band->SetBottom(y);
    LinkAfter(band, lower);
    return lower;
}

void RKGfxRegion::CopyBandsFrom(const RKGfxRegion& other)
{
    Band* pred = nullptr;
    Band* mine = m_bands;
    for (const Band* theirs = other.m_bands; theirs; theirs = theirs->GetNext()) {
        if (mine) {
            *mine = *theirs;
            pred = mine;
            mine = mine->GetNext();
        } else {
            Band* b = new Band(*theirs);
            LinkAfter(pred, b);
            pred = b;
        }
    }
    while (mine) {
        Band* next = mine->GetNext();
        DeleteAfter(pred, mine);
        mine = next;
    }
}

RKGfxRegion& RKGfxRegion::Assign(const RKGfxRegion& other)
{
    if (this == &other)
        return *this;
    if (other.m_kind == kEmpty) {
        SetEmpty();
        return *this;
    }
    if (other.m_kind == kInfinite) {
        SetEmpty();
        SetInfinite();
        return *this;
    }
    if (other.m_inline) {
        if (RectanglesInline())
            SetInline(other.m_bounds);
        else
            SetToRect(other.m_bounds);
        return *this;
    }
    m_inline = false;
    CopyBandsFrom(other);
    m_bounds = other.GetBounds();
    m_boundsStale = false;
    m_rectsStale = true;
    m_kind = other.m_kind;
    RecomputeKind();
    return *this;
}

void RKGfxRegion::SetToRect(const RKRect& rect)
{
    // A rectangle without area holds no pixel: a band without intervals
    // would pass for a rectangle.
    if (rect.Width() < 1 || rect.Height() < 1) {
        SetEmpty();
        return;
    }
    if (RectanglesInline()) {
        SetInline(rect);
        return;
    }
    m_inline = false;
    if (m_bands) {
        m_bands->SetTop(rect.top);
        m_bands->SetBottom(rect.bottom);
        m_bands->Clear();
        while (Band* extra = m_bands->GetNext())
            DeleteAfter(m_bands, extra);
    } else {
        m_bands = new Band(rect.top, rect.bottom);
    }
    m_bands->AddInterval(rect.left, rect.right);
    m_bounds = rect;
    m_boundsStale = false;
    m_rectsStale = true;
    m_kind = kRect;
    RecomputeKind();
}

void RKGfxRegion::SetInfinite()
{
    DeleteBands();
    m_inline = false;
    m_kind = kInfinite;
    m_bounds = Extent();
    m_boundsStale = false;
    m_rectsStale = true;
}

const RKRect& RKGfxRegion::ComputeBounds() const
{
    m_boundsStale = false;
    switch (m_kind) {
    case kEmpty:
        m_bounds.SetInvalid();
        break;
    case kInfinite:
        m_bounds = Extent();
        break;
    default: {
        bool first = true;
        for (const Band* b = m_bands; b; b = b->GetNext()) {
            if (b->GetCount() == 0)
                continue;
            int32_t l = b->GetInterval(0).left, r = b->GetInterval(b->GetCount() - 1).right;
            if (first) {
                m_bounds.Set(l, b->Top(), r, b->Bottom());
                first = false;
            } else {
                m_bounds.left = std::min(m_bounds.left, l);
                m_bounds.right = std::max(m_bounds.right, r);
                m_bounds.bottom = std::max(m_bounds.bottom, b->Bottom());
            }
        }
        if (first)
            m_bounds.SetInvalid();
        break;
    }
    }
    return m_bounds;
}

const RKRect* RKGfxRegion::GetRects(int32_t* count) const
{
    // One rectangle is the bounds.
    if (m_kind == kRect || m_kind == kInfinite) {
        if (count)
            *count = 1;
        return &GetBounds();
    }
    if (m_rectsStale) {
        int32_t n = 0;
        if (m_kind == kRect || m_kind == kInfinite) {
            n = 1;
        } else if (m_kind == kComplex) {
            for (const Band* b = m_bands; b; b = b->GetNext())
                n += b->GetCount();
        }
        if (m_rectCapacity < n) {
            std::free(m_rects);
            m_rects = nullptr;
            m_rectCapacity = 0;
            size_t bytes = sizeof(RKRect) * (size_t(n) + 10);
            m_rects = static_cast<RKRect*>(std::malloc(bytes));
            if (!m_rects) {
                m_rectCount = 0;
                throw RKNewFailException(bytes);
            }
            m_rectCapacity = n + 10;
        }
        if (m_kind == kInfinite) {
            m_rects[0] = GetBounds();
        } else {
            int32_t k = 0;
            for (const Band* b = m_bands; b; b = b->GetNext())
                for (int32_t i = 0; i < b->GetCount(); ++i)
                    m_rects[k++] = RKRect(b->GetInterval(i).left, b->Top(), b->GetInterval(i).right, b->Bottom());
        }
        m_rectCount = n;
        m_rectsStale = false;
    }
    if (count)
        *count = m_rectCount;
    return m_rects;
}

bool RKGfxRegion::operator==(const RKGfxRegion& other) const
{
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == kRect)
        return GetBounds() == other.GetBounds();
    if (m_kind != kComplex)
        return true;
    const Band* a = m_bands;
    const Band* b = other.m_bands;
    for (; a && b; a = a->GetNext(), b = b->GetNext())
        if (a->Top() != b->Top() || a->Bottom() != b->Bottom() || !a->SameIntervals(*b))
            return false;
    return !a && !b;
}

// ---- combining ---------------------------------------------------------------

void RKGfxRegion::CombineRect(const RKRect& rc, bool unionMode)
{
    if (m_inline) {
        if (CombineInline(rc, unionMode))
            return;
        Materialise();
    }
    const int32_t T = rc.top, B = rc.bottom, L = rc.left, R = rc.right;
    auto overlaps = [&](const Band* b) { return T < b->Bottom() && b->Top() < B; };

    Band* prev = nullptr;
    Band* f = m_bands;
    while (f && !overlaps(f)) {
        prev = f;
        f = f->GetNext();
    }
    if (!f) {
        if (!unionMode)
            return;
        Band* before = nullptr;
        Band* after = m_bands;
        while (after && after->Top() < T) {
            before = after;
            after = after->GetNext();
        }
        Band* nb = new Band(T, B);
        nb->AddInterval(L, R);
        LinkAfter(before, nb);
        m_boundsStale = true;
        Band* kept = nb;
        if (before && before->Bottom() == T && before->SameIntervals(*nb)) {
            before->SetBottom(B);
            DeleteAfter(before, nb);
            kept = before;
        }
        // The grown band may now meet the band after it as well.
        if (after && after->Top() == kept->Bottom() && after->SameIntervals(*kept)) {
            kept->SetBottom(after->Bottom());
            DeleteAfter(kept, after);
        }
        return;
    }

    Band* first;
    if (T < f->Top()) {
        first = new Band(T, f->Top());
        LinkAfter(prev, first);
    } else if (f->Top() < T) {
        first = SplitBand(f, T);
        prev = f;
    } else {
        first = f;
    }

    Band* last = first;
    while (last->GetNext() && overlaps(last->GetNext()))
        last = last->GetNext();
    if (last->Bottom() < B) {
        Band* nb = new Band(last->Bottom(), B);
        LinkAfter(last, nb);
        last = nb;
    } else if (last->Top() < B && B < last->Bottom()) {
        SplitBand(last, B);
    }
    Band* stop = last->GetNext();

    if (unionMode) {
        for (Band* x = first; x != last; x = x->GetNext()) {
            Band* next = x->GetNext();
            if (x->Bottom() < next->Top())
                LinkAfter(x, new Band(x->Bottom(), next->Top()));
        }
    }

    Band* p = prev;
    for (Band* x = first; x != stop;) {
        Band* next = x->GetNext();
        if (x->Top() == x->Bottom()) {
            DeleteAfter(p, x);
            x = next;
            continue;
        }
        if (unionMode) {
            x->AddInterval(L, R);
        } else {
            bool empty = false;
            x->SubtractInterval(L, R, &empty);
            if (empty) {
                DeleteAfter(p, x);
                x = next;
                continue;
            }
        }
        if (p && p->Bottom() == x->Top() && p->SameIntervals(*x)) {
            p->SetBottom(x->Bottom());
            DeleteAfter(p, x);
        } else {
            p = x;
        }
        x = next;
    }
    if (stop && p && p->Bottom() == stop->Top() && p->SameIntervals(*stop)) {
        p->SetBottom(stop->Bottom());
        DeleteAfter(p, stop);
    }
    m_boundsStale = true;
}

void RKGfxRegion::UnionRect(const RKRect& rect)
{
    RKRect r;
    if (!r.Intersect(rect, Extent()))
        return;
    switch (m_kind) {
    case kEmpty:
        SetToRect(r);
        break;
    case kRect:
    case kComplex:
        CombineRect(r, true);
        m_rectsStale = true;
        break;
    default:
        break;
    }
    RecomputeKind();
}

void RKGfxRegion::UnionBanded(const RKGfxRegion& other)
{
    if (m_kind == kEmpty) {
        *this = other;
        return;
    }
    if (m_kind == kInfinite)
        return;
    switch (other.m_kind) {
    case kRect: {
        RKRect b = other.GetBounds();
        if (b.Width() != 0 && b.Height() != 0) {
            CombineRect(b, true);
            MarkChanged();
        }
        break;
    }
    case kComplex:
        if (&other == this) {
            for (const RKRect& r : CopyRects(other))
                CombineRect(r, true);
        } else {
            // Band by band, interval by interval: the order of its rectangles.
            for (const Band* b = other.m_bands; b; b = b->GetNext())
                for (int32_t i = 0; i < b->GetCount(); ++i)
                    CombineRect(RKRect(b->GetInterval(i).left, b->Top(), b->GetInterval(i).right, b->Bottom()), true);
        }
        MarkChanged();
        break;
    case kInfinite:
        SetInfinite();
        break;
    default:
        break;
    }
    RecomputeKind();
}

void RKGfxRegion::SubtractRect(const RKRect& rect)
{
    if (rect.IsEmpty())
        return;
    if (m_kind == kInfinite)
        SetToRect(Extent());
    if (m_kind == kRect || m_kind == kComplex) {
        CombineRect(rect, false);
        MarkChanged();
    }
    RecomputeKind();
}

void RKGfxRegion::Subtract(const RKGfxRegion& other)
{
    if (m_kind == kEmpty)
        return;
    if ((m_kind == kRect || m_kind == kComplex) && (other.m_kind == kRect || other.m_kind == kComplex)) {
        // Regions that do not meet take nothing from each other; a page's
        // many objects are mostly apart, and each is asked about the others.
        const RKRect& a = GetBounds();
        const RKRect& b = other.GetBounds();
        if (a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
            return;
    }
    if (other.m_kind == kRect) {
        const RKRect r = other.GetBounds();
        if (m_kind == kInfinite)
            SetToRect(Extent());
        if (r.Width() > 0 && r.Height() > 0)
            SubtractRect(r);
    } else if (other.m_kind == kComplex && &other != this) {
        if (m_kind == kInfinite)
            SetToRect(Extent());
        for (const Band* b = other.m_bands; b; b = b->GetNext())
            for (int32_t i = 0; i < b->GetCount(); ++i) {
                const RKRect r(b->GetInterval(i).left, b->Top(), b->GetInterval(i).right, b->Bottom());
                if (r.Width() > 0 && r.Height() > 0)
                    SubtractRect(r);
            }
    } else if (other.m_kind == kComplex) {
        std::vector<RKRect> rects = CopyRects(other);
        for (const RKRect& r : rects)
            if (r.Width() > 0 && r.Height() > 0)
                SubtractRect(r);
    } else if (other.m_kind == kInfinite) {
        SetEmpty();
    }
    RecomputeKind();
}

void RKGfxRegion::ClipToRectBanded(const RKRect& rc)
{
    if (rc.Width() < 1 || rc.Height() < 1) {
        SetEmpty();
        return;
    }
    switch (m_kind) {
    case kEmpty:
        return;
    case kRect: {
        if (m_inline) {
            ClipInline(rc);
            return;
        }
        Band* b = m_bands;
        RKGfxRegionBand::Interval& v = b->GetInterval(0);
        bool overlap = v.left < rc.right && rc.left < v.right && b->Top() < rc.bottom && rc.top < b->Bottom();
        if (overlap) {
            b->SetTop(std::max(b->Top(), rc.top));
            b->SetBottom(std::min(b->Bottom(), rc.bottom));
            v.left = std::max(v.left, rc.left);
            v.right = std::min(v.right, rc.right);
        } else {
            DeleteAfter(nullptr, b);
        }
        MarkChanged();
        break;
    }
    case kComplex: {
        Band clip(0, 1);
        clip.AddInterval(rc.left, rc.right);
        Band* p = nullptr;
        for (Band* b = m_bands; b;) {
            Band* next = b->GetNext();
            if (b->Top() < rc.bottom && rc.top < b->Bottom()) {
                b->SetTop(std::max(b->Top(), rc.top));
                b->SetBottom(std::min(b->Bottom(), rc.bottom));
                if (b->IntersectBand(clip)) {
                    p = b;
                    b = next;
                    continue;
                }
            }
            DeleteAfter(p, b);
            b = next;
        }
        MarkChanged();
        break;
    }
    case kInfinite: {
        RKRect r;
        if (r.Intersect(rc, Extent()))
            SetToRect(r);
        else
            SetEmpty();
        break;
    }
    }
    RecomputeKind();
}

void RKGfxRegion::SetToClippedBanded(const RKGfxRegion& other, const RKRect& rc)
{
    if (this == &other || other.m_kind != kComplex) {
        if (this != &other)
            *this = other;
        ClipToRect(rc);
        return;
    }
    if (rc.Width() < 1 || rc.Height() < 1) {
        SetEmpty();
        return;
    }
    // Clear of the bounds: nothing to walk (callers clip one region by many
    // small rectangles, most of them elsewhere).
    const RKRect& area = other.GetBounds();
    if (rc.left >= area.right || area.left >= rc.right || rc.top >= area.bottom || area.top >= rc.bottom) {
        SetEmpty();
        return;
    }
    if (m_kind == kInfinite)
        SetEmpty();
    m_inline = false;
    Band clip(0, 1);
    clip.AddInterval(rc.left, rc.right);
    Band* pred = nullptr;
    Band* mine = m_bands;
    // The bands run top to bottom: those above the rectangle are skipped and
    // the walk ends at the first one below it.
    for (const Band* theirs = other.m_bands; theirs; theirs = theirs->GetNext()) {
        if (theirs->Bottom() <= rc.top)
            continue;
        if (theirs->Top() >= rc.bottom)
            break;
        Band* b = mine;
        if (b) {
            *b = *theirs;
        } else {
            b = new Band(*theirs);
            LinkAfter(pred, b);
        }
        b->SetTop(std::max(b->Top(), rc.top));
        b->SetBottom(std::min(b->Bottom(), rc.bottom));
        if (!b->IntersectBand(clip)) {
            mine = b; // empty: taken again by the next band or dropped below
            continue;
        }
        pred = b;
        mine = b->GetNext();
    }
    while (mine) {
        Band* next = mine->GetNext();
        DeleteAfter(pred, mine);
        mine = next;
    }
    m_kind = kComplex;
    MarkChanged();
    RecomputeKind();
}

bool RKGfxRegion::CoversRect(const RKRect& rect) const
{
    if (m_kind == kInfinite)
        return true;
    RKGfxRegion rest(rect);
    rest.Subtract(*this);
    return rest.IsEmpty();
}

bool RKGfxRegion::IntersectRectNotEmpty(const RKRect& rect)
{
    ClipToRect(rect);
    return !IsEmpty();
}

void RKGfxRegion::IntersectBands(const RKGfxRegion& other)
{
    Band* pc = nullptr;
    Band* c = m_bands;
    const Band* o = other.m_bands;
    while (c) {
        if (!o || o->Top() >= c->Bottom()) {
            Band* next = c->GetNext();
            DeleteAfter(pc, c);
            c = next;
            continue;
        }
        if (c->Top() < o->Bottom()) {
            if (o->Bottom() < c->Bottom())
                SplitBand(c, o->Bottom());
            if (c->Top() < o->Top())
                c->SetTop(o->Top());
            if (!c->IntersectBand(*o)) {
                Band* next = c->GetNext();
                DeleteAfter(pc, c);
                c = next;
                continue;
            }
        }
        if (c->Bottom() == o->Bottom()) {
            pc = c;
            c = c->GetNext();
            o = o->GetNext();
        } else if (c->Bottom() > o->Bottom()) {
            o = o->GetNext();
        } else {
            pc = c;
            c = c->GetNext();
        }
    }
    MarkChanged();
}

void RKGfxRegion::IntersectBanded(const RKGfxRegion& other)
{
    if (this == &other || m_kind == kEmpty)
        return;
    if (m_kind == kInfinite) {
        *this = other;
        return;
    }
    switch (other.m_kind) {
    case kEmpty:
        SetEmpty();
        break;
    case kRect:
        ClipToRect(other.GetBounds());
        break;
    case kComplex:
        if (m_inline)
            Materialise();
        IntersectBands(other);
        break;
    default:
        break;
    }
    RecomputeKind();
}

bool RKGfxRegion::IntersectNotEmpty(const RKGfxRegion& other)
{
    Intersect(other);
    return !IsEmpty();
}

void RKGfxRegion::Invert()
{
    if (m_kind == kEmpty) {
        SetInfinite();
        return;
    }
    if (m_kind == kInfinite) {
        SetEmpty();
        return;
    }
    if (m_inline)
        Materialise();
    Band* last = nullptr;
    for (Band* b = m_bands; b;) {
        Band* next = b->GetNext();
        b->Invert();
        if (next && b->Bottom() < next->Top()) {
            Band* gap = new Band(b->Bottom(), next->Top());
            gap->SetFull();
            LinkAfter(b, gap);
        }
        last = b;
        b = next;
    }
    if (m_bands->Top() != RKGfxRegionBand::kMin) {
        Band* top = new Band(RKGfxRegionBand::kMin, m_bands->Top());
        top->SetFull();
        LinkAfter(nullptr, top);
    }
    if (last->Bottom() != RKGfxRegionBand::kMax) {
        Band* bottom = new Band(last->Bottom(), RKGfxRegionBand::kMax);
        bottom->SetFull();
        LinkAfter(last, bottom);
    }
    // Bands whose complement is empty (they spanned the extent) are dropped.
    DropEmptyBands();
    MarkChanged();
    RecomputeKind();
}

// ---- moving and reshaping ----------------------------------------------------

void RKGfxRegion::Offset(const RKPoint& point)
{
    if (m_kind != kRect && m_kind != kComplex)
        return;
    if (point.x == 0 && point.y == 0)
        return;
    const RKRect& b = GetBounds();
    bool inside = int64_t(b.left) + point.x >= RKGfxRegionBand::kMin &&
                  int64_t(b.right) + point.x <= RKGfxRegionBand::kMax &&
                  int64_t(b.top) + point.y >= RKGfxRegionBand::kMin &&
                  int64_t(b.bottom) + point.y <= RKGfxRegionBand::kMax;
    if (inside && m_inline) {
        m_bounds.Offset(point.x, point.y);
        m_rectsStale = true;
        return;
    }
    if (inside) {
        for (Band* band = m_bands; band; band = band->GetNext()) {
            band->SetTop(band->Top() + point.y);
            band->SetBottom(band->Bottom() + point.y);
            band->OffsetIntervals(point.x);
        }
        MarkChanged();
        return;
    }
    // Moved past the extent: what stays inside it is kept.
    std::vector<RKRect> rects = CopyRects(*this);
    SetEmpty();
    for (const RKRect& r : rects)
        UnionRect(RKRect(ClampToExtent(int64_t(r.left) + point.x), ClampToExtent(int64_t(r.top) + point.y),
                         ClampToExtent(int64_t(r.right) + point.x), ClampToExtent(int64_t(r.bottom) + point.y)));
}

void RKGfxRegion::Inflate(int32_t dl, int32_t dt, int32_t dr, int32_t db)
{
    if (m_kind != kRect && m_kind != kComplex)
        return;
    std::vector<RKRect> rects = CopyRects(*this);
    SetEmpty();
    for (const RKRect& r : rects)
        UnionRect(RKRect(ClampToExtent(int64_t(r.left) - dl), ClampToExtent(int64_t(r.top) - dt),
                         ClampToExtent(int64_t(r.right) + dr), ClampToExtent(int64_t(r.bottom) + db)));
}

void RKGfxRegion::Transform(const RKGfxTransformChain& chain, bool outer)
{
    if (m_kind != kRect && m_kind != kComplex)
        return;
    std::vector<RKRect> rects = CopyRects(*this);
    SetEmpty();
    RKGfxObjectRect area;
    for (const RKRect& r : rects) {
        area.SetRect(r);
        area.Transform(chain);
        UnionRect(outer ? area.GetOuterRect() : area.GetInnerRect());
    }
}

// ---- simplifying -------------------------------------------------------------

void RKGfxRegion::PurgeExpand(int32_t maxRects, int32_t percent)
{
    if (m_kind != kComplex)
        return;
    bool changed = false;
    int32_t n = 0;
    const RKRect* rects = GetRects(&n);
    if (maxRects < n || percent != 0) {
        std::vector<RKRect> array(rects, rects + n);
        if (maxRects < n) {
            std::stable_sort(array.begin(), array.end(),
                             [](const RKRect& a, const RKRect& b) { return Area(a) > Area(b); });
            changed = true;
        }
        int32_t m = std::max(0, std::min(n, maxRects));
        int64_t threshold = percent != 0 ? PercentOf(percent, Area(GetBounds())) : 0;
        RKRectList kept, merge;
        for (int32_t i = 0; i < n; ++i) {
            if (i < m && Area(array[i]) > threshold) {
                kept.AddTail(array[i]);
            } else {
                merge.AddTail(array[i]);
                changed = true;
            }
        }
        if (kept.IsEmpty() && !merge.IsEmpty())
            kept.AddTail(merge.RemoveHead());
        while (!merge.IsEmpty()) {
            RKRect r = merge.RemoveHead();
            RKRectList::Position best = nullptr;
            int64_t bestArea = std::numeric_limits<int64_t>::max();
            for (RKRectList::Position pos = kept.GetHeadPosition(); pos; pos = kept.GetNextPosition(pos)) {
                RKRect u = kept.GetAt(pos);
                u.Union(r);
                if (Area(u) < bestArea) {
                    bestArea = Area(u);
                    best = pos;
                }
            }
            kept.GetAt(best).Union(r);
        }
        RKGfxRegion rebuilt;
        while (!kept.IsEmpty())
            rebuilt.UnionRect(kept.RemoveHead());
        *this = rebuilt;
        RecomputeKind();
    }
    if (++g_purgeCalls, changed)
        ++g_purgeChanged;
    if (g_purgeCalls >= 1000) {
        RKTRACE("RKGfxRegion::PurgeExpand changed %d out of %d\n", int(g_purgeChanged), int(g_purgeCalls));
        g_purgeCalls = 0;
        g_purgeChanged = 0;
    }
}

void RKGfxRegion::Purge(int32_t maxRects, int32_t percent)
{
    if (m_kind != kComplex)
        return;
    if (percent != 0) {
        int64_t threshold = PercentOf(percent, Area(GetBounds()));
        for (Band* b = m_bands; b; b = b->GetNext())
            b->RemoveSmallIntervals(threshold);
        // A band left without intervals would break the band invariants.
        DropEmptyBands();
        MarkChanged();
    }
    int32_t total = 0;
    for (const Band* b = m_bands; b; b = b->GetNext())
        total += b->GetCount();
    if (total > maxRects) {
        std::vector<RKRect> array = CopyRects(*this);
        int32_t drop = total - std::max(maxRects, 0);
        for (int32_t k = 0; k < drop && !array.empty(); ++k) {
            auto smallest = std::min_element(array.begin(), array.end(),
                                             [](const RKRect& a, const RKRect& b) { return Area(a) < Area(b); });
            array.erase(smallest);
        }
        SetEmpty();
        for (const RKRect& r : array)
            UnionRect(r);
    }
    RecomputeKind();
}

bool RKGfxRegion::CheckRegion()
{
    bool changed = false;
    Band* p = nullptr;
    for (Band* b = m_bands; b;) {
        Band* next = b->GetNext();
        if (b->GetCount() == 0 || b->Top() == b->Bottom()) {
            DeleteAfter(p, b);
            changed = true;
        } else if (p && p->Bottom() == b->Top() && p->SameIntervals(*b)) {
            RKTRACE("Check Region removing duplicate\n");
            p->SetBottom(b->Bottom());
            DeleteAfter(p, b);
            changed = true;
        } else {
            p = b;
        }
        b = next;
    }
    if (changed)
        MarkChanged();
    RecomputeKind();
    GetBounds();
    if (++g_checkCalls, changed)
        ++g_checkChanged;
    if (g_checkCalls >= 1000) {
        g_checkCalls = 0;
        g_checkChanged = 0;
    }
    return changed;
}

// ---- device-context regions --------------------------------------------------

std::unique_ptr<RKSysRegion> RKGfxRegion::CreateGDIRegion() const
{
    switch (m_kind) {
    case kComplex: {
        int32_t n = 0;
        const RKRect* rects = GetRects(&n);
        std::vector<RKSysRect> list(n);
        for (int32_t i = 0; i < n; ++i)
            list[i] = rects[i].To<RKSysRect>();
        return RKSysRegion::CreateFromRects(list);
    }
    case kEmpty:
    case kRect:
    case kInfinite: {
        const RKRect& b = GetBounds();
        return RKSysRegion::CreateRectRgn(b.left, b.top, b.right, b.bottom);
    }
    default:
        return nullptr;
    }
}

void RKGfxRegion::SetFromGDIRegion(const RKSysRegion* region)
{
    SetEmpty();
    if (!region)
        return;
    uint32_t size = region->GetRegionData(0, nullptr);
    if (size != 0) {
        std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
        auto* data = reinterpret_cast<RKSysRgnData*>(block.get());
        if (region->GetRegionData(size, data) == size) {
            RKSysRgnDataHeader header;
            std::memcpy(&header, block.get(), sizeof header);
            uint64_t room = (size - std::min<uint32_t>(size, header.dwSize)) / sizeof(RKSysRect);
            uint32_t count = uint32_t(std::min<uint64_t>(header.nCount, room));
            for (uint32_t i = 0; i < count; ++i) {
                RKSysRect r;
                std::memcpy(&r, block.get() + header.dwSize + i * sizeof(RKSysRect), sizeof r);
                UnionRect(RKRect(r));
            }
        }
    }
    RecomputeKind();
}
