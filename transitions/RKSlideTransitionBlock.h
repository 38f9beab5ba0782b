#pragma once
// Pushes one picture out of the block's area while the other slides in
// after it, edge to edge, left, up, right or down.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKSlideTransitionBlock.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "transitions/RKTransitionBlock.h"

class RKSlideTransitionBlock : public virtual RKTransitionBlock, public virtual IRKSlideTransitionBlock {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target, const RKGfxRegion& region,
              bool behind) override;
    bool Update(uint32_t elapsed) override;

    void SetDirection(const int32_t* direction) override
    {
        if (direction)
            m_direction = *direction;
    }

    // For tests.
    const RKPoint& GetIncomingOffset() const { return m_incomingOffset; }
    const RKPoint& GetOutgoingOffset() const { return m_outgoingOffset; }

private:
    RKPoint m_incomingOffset;
    RKPoint m_outgoingOffset;
    int32_t m_direction = 0;
};

IRKUnknown* RKCreateSlideTransitionBlock(void*);
