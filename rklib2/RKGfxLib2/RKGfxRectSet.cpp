#include "rklib2/RKGfxLib2/RKGfxRectSet.h"

#include <limits>

void RKGfxRectSet::AddRect(const RKRect& r)
{
    for (int32_t i = 0; i < count; ++i) {
        if (InUse(i) && slots[i].Overlaps(r)) {
            slots[i].Union(r);
            return;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!InUse(i)) {
            slots[i] = r;
            return;
        }
    }
    if (count < kSlots) {
        slots[count++] = r;
        return;
    }
    // Full: into the slot whose union with r is smallest (areas in 64 bits:
    // the everything rectangle's do not fit 32), the lowest on ties.
    int64_t best = std::numeric_limits<int64_t>::max();
    int32_t chosen = 0;
    for (int32_t i = 0; i < kSlots; ++i) {
        RKRect u = slots[i];
        u.Union(r);
        int64_t area = RKGfxRegion::Area(u);
        if (area < best) {
            best = area;
            chosen = i;
        }
    }
    slots[chosen].Union(r);
}

void RKGfxRectSet::AddRegion(const RKGfxRegion& region)
{
    int32_t n = 0;
    const RKRect* rects = region.GetRects(&n);
    for (int32_t i = 0; i < n; ++i)
        AddRect(rects[i]);
}

void RKGfxRectSet::SetRegion(const RKGfxRegion& region)
{
    count = 0;
    AddRegion(region);
}

bool RKGfxRectSet::Clip(const RKRect& r)
{
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        if (!InUse(i))
            continue;
        slots[i].Intersect(r);
        any = any || InUse(i);
    }
    if (!any)
        count = 0;
    return any;
}

void RKGfxRectSet::Offset(const RKPoint& p)
{
    for (int32_t i = 0; i < count; ++i)
        slots[i].Offset(p.x, p.y);
}

void RKGfxRectSet::Inflate(int32_t l, int32_t t, int32_t r, int32_t b)
{
    for (int32_t i = 0; i < count; ++i) {
        slots[i].left -= l;
        slots[i].top -= t;
        slots[i].right += r;
        slots[i].bottom += b;
    }
}

void RKGfxRectSet::SubtractRegion(const RKGfxRegion& region)
{
    int32_t n = 0;
    const RKRect* rects = region.GetRects(&n);
    for (int32_t k = 0; k < n; ++k) {
        for (int32_t i = 0; i < count; ++i) {
            if (!InUse(i))
                continue;
            RKRect remnants[4]; // left, right, above, below
            slots[i].SplitAround(rects[k], remnants[0], remnants[2], remnants[1], remnants[3]);
            slots[i].left = slots[i].right = 0;
            bool first = true;
            for (const RKRect& remnant : remnants) {
                if (remnant.Width() <= 0 || remnant.Height() <= 0)
                    continue;
                if (first)
                    slots[i] = remnant;
                else
                    slots[i].Union(remnant);
                first = false;
            }
        }
    }
}

RKGfxRegion RKGfxRectSet::ToRegion() const
{
    RKGfxRegion region;
    for (int32_t i = 0; i < count; ++i)
        if (InUse(i))
            region.UnionRect(slots[i]);
    return region;
}

RKRect RKGfxRectSet::GetBounds() const
{
    RKRect bounds;
    bool first = true;
    for (int32_t i = 0; i < count; ++i) {
        if (!InUse(i))
            continue;
        if (first)
            bounds = slots[i];
        else
            bounds.Union(slots[i]);
        first = false;
    }
    return bounds;
}
