#pragma once
// At most four rectangles that cover the areas to redraw or copy: a fifth
// separate area is folded into one of them, so the set always covers what was
// added, and sometimes more. A slot below the count is in use when its right
// edge is greater than its left edge; other slots below the count are holes.
#include <cstdint>

#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxRectSet {
public:
    static constexpr int32_t kSlots = 4;

    void AddRect(const RKRect& r);
    void AddRegion(const RKGfxRegion& region);
    void SetRegion(const RKGfxRegion& region);
    // Intersects every slot in use; false (and count 0) when nothing is left.
    bool Clip(const RKRect& r);
    void Offset(const RKPoint& p);
    void Inflate(int32_t l, int32_t t, int32_t r, int32_t b);
    // Each slot becomes the bounds of what remains of it.
    void SubtractRegion(const RKGfxRegion& region);
    RKGfxRegion ToRegion() const;
    RKRect GetBounds() const;

    bool InUse(int32_t slot) const { return slot < count && slots[slot].right > slots[slot].left; }

    // Plain data that owners also set directly (count 0 empties the set).
    RKRect slots[kSlots];
    int32_t count = 0;
};
