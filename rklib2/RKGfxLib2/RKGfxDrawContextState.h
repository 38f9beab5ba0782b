#pragma once
// How a parent group sees one child during composition: the child's flags,
// coverage, margins, pending changes and the regions of the current pass.
#include <cstdint>

#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxDrawContext;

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
};
