#pragma once
// How a parent group sees one child during composition: the child's flags,
// coverage, margins, pending changes and the regions of the current pass.
#include <climits>
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxDrawContext;
class RKGfxDrawContextState;

// A group's children in depth order, back-most first, each with the
// rectangle a sibling's invalidation below it must look at: the bounds of
// its opaque coverage, everything (it has changes to bring up to date,
// margins, or coverage without end, or it changed since last read), or
// nothing. A walk up the siblings then reads this packed array and visits
// only the children whose rectangle meets what is left of the region.
class RKGfxCoverIndex {
public:
    static RKRect Always() { return RKRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX); }
    static RKRect Never() { return RKRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN); }

    static bool IsAlways(const RKRect& r) { return r.left == INT32_MIN && r.right == INT32_MAX; }

    void Touch(uint32_t slot)
    {
        if (slot < keys.size()) {
            keys[slot] = Always();
            drawKeys[slot] = Always();
            drawBits[slot] |= kDrawTouched;
            sumBits[slot] |= kSumStale;
        }
    }

    // Bits of drawBits.
    static constexpr uint8_t kGotRegion = 0x01;
    static constexpr uint8_t kReadsAlpha = 0x02;
    // Changed since last visited: its flags are not known here.
    static constexpr uint8_t kDrawTouched = 0x04;

    std::vector<RKRect> keys;
    std::vector<RKGfxDrawContextState*> states;
    std::vector<void*> nodes;
    // What a draw-list pass must look at of each child: everything it may be
    // given or take away (its bounds and its opaque coverage), everything
    // (changed since it was last visited, or margins), or nothing (not drawn).
    std::vector<RKRect> drawKeys;
    // Per child: it was handed regions in the last pass (kGotRegion), as last
    // visited it is shown with an alpha flag a draw reads (kReadsAlpha), it
    // changed since (kDrawTouched). A draw need look at no child whose byte is 0.
    std::vector<uint8_t> drawBits;

    // Bits of sumBits: what the group's summary reads of a child, as last read.
    static constexpr uint8_t kSumDrawn = 0x01;
    static constexpr uint8_t kSumAnimated = 0x02;
    static constexpr uint8_t kSumNotDirect = 0x04;
    static constexpr uint8_t kSumNeedsBuffer = 0x08;
    static constexpr uint8_t kSumAppliesOpacity = 0x10;
    static constexpr uint8_t kSumMargins = 0x20;
    // Its coverage adds to or cuts the group's.
    static constexpr uint8_t kSumCovers = 0x40;
    // Changed since read.
    static constexpr uint8_t kSumStale = 0x80;
    std::vector<uint8_t> sumBits;
};

enum : uint32_t {
    RKDrawStateAnimated = 0x01,
    RKDrawStateDirect = 0x02,
    RKDrawStateCoversAlpha = 0x04,
    RKDrawStateNeedsBuffer = 0x08,
    RKDrawStateNeedsAlphaFill = 0x10,
    RKDrawStateAppliesOpacity = 0x20,
    RKDrawStateExcluded = 0x80,
};

enum : uint32_t {
    RKGfxChangeComposition = 0x01,
    RKGfxChangeBounds = 0x02,
    RKGfxChangeCoverage = 0x04,
    RKGfxChangeAll = 0xFF,
};

class RKGfxDrawContextState {
public:
    explicit RKGfxDrawContextState(RKGfxDrawContext* ownerContext) : owner(ownerContext) {}
    RKGfxDrawContextState(const RKGfxDrawContextState&) = delete;
    RKGfxDrawContextState& operator=(const RKGfxDrawContextState&) = delete;

    bool IsDrawn() const { return visible && !(flags & RKDrawStateExcluded); }
    // Something a sibling's invalidation reads may have changed.
    void Touch()
    {
        if (coverIndex)
            coverIndex->Touch(coverSlot);
    }

    // What a sibling's invalidation reads of every state above it comes
    // first, close together: a group of many children is walked often.
    uint32_t flags = 0;
    // 0: the region is painted opaquely; 1: the region is a shape.
    int32_t coverageKind = 0;
    uint32_t changedMask = RKGfxChangeAll;
    bool visible = true;
    bool hasMargins = false;
    RKGfxDrawContextState* above = nullptr;
    RKGfxRegion coverage;
    int32_t layer2PassThrough = 0;
    int32_t unclipped = 0;
    // The owner is a group: only drawing clients set unclipped, so a group's
    // stays 0 and a clipping parent never counts it into its content.
    bool group = false;
    int32_t marginLeft = 0;
    int32_t marginTop = 0;
    int32_t marginRight = 0;
    int32_t marginBottom = 0;
    RKRect bounds;
    RKGfxDrawContextState* below = nullptr;
    RKGfxDrawContext* owner;
    RKGfxRegion drawRegion;
    RKGfxRegion layer1;
    RKGfxRegion layer2;
    // The owner's bounds as read in the group's draw-list pass of that number.
    RKRect passBounds;
    uint32_t boundsPass = 0;
    // The pass whose remaining area had this child's opaque coverage taken out.
    uint32_t coverPass = 0;
    // The owner's bounds as the parent last counted them into its rectangles
    // (unset: not counted), and whether it is waiting to be counted again.
    RKRect countedBounds{0, 0, -1, -1};
    bool countPending = false;
    // Where the parent group keeps this child in its index (none: not kept).
    RKGfxCoverIndex* coverIndex = nullptr;
    uint32_t coverSlot = 0;
};
