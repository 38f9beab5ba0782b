#pragma once
// Cuts the block's area into equal slats and opens them all at once: the
// incoming picture grows inside each slat from one edge, the other, the
// centre or both edges, uncovered in place or sliding in.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKBlindTransitionBlock.h"
#include "rklib2/RKUtil2/RKArray.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "transitions/RKSimpleTransitionBlock.h"

class RKBlindTransitionBlock : public virtual RKSimpleTransitionBlock, public virtual IRKBlindTransitionBlock {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind) override;
    void Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target, const RKGfxRegion& region,
              bool behind) override;
    bool Update(uint32_t elapsed) override;

    void SetSlatCount(int32_t count) override { m_slatCount = count; }
    void SetStyle(int32_t style) override { m_style = style; }
    void SetAcross(int32_t across) override { m_across = across; }
    void SetInPlace(int32_t inPlace) override { m_inPlace = inPlace; }

    // For tests: the strips of the last Update.
    int32_t GetStripCount() const { return m_strips; }
    const RKRect& GetIncomingPart(int32_t i) const { return m_incoming.GetAt(i); }
    const RKRect& GetOutgoingPart(int32_t i) const { return m_outgoing.GetAt(i); }
    const RKPoint& GetShift(int32_t i) const { return m_shifts.GetAt(i); }
    int32_t GetIncomingCapacity() const { return m_incoming.GetCapacity(); }

private:
    void PlaceStrip(int32_t i, int32_t slats, int64_t b, int64_t c);

    int32_t m_slatCount = 4;
    int32_t m_style = 0;
    int32_t m_inPlace = 1;
    int32_t m_across = 1;
    int32_t m_strips = 0;
    RKArray<RKRect, 2> m_incoming;
    RKArray<RKRect, 2> m_outgoing;
    RKArray<RKPoint, 2> m_shifts;
};

IRKUnknown* RKCreateBlindTransitionBlock(void*);
