#include "transitions/RKSlideTransitionBlock.h"

#include <algorithm>

#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

IRKUnknown* RKCreateSlideTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKSlideTransitionBlock);
}

bool RKSlideTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKSlideTransitionBlock))
        return Answer(static_cast<IRKSlideTransitionBlock*>(this), out);
    return RKTransitionBlock::QueryInterface(iid, out);
}

bool RKSlideTransitionBlock::Update(uint32_t time)
{
    uint32_t t = 0;
    if (const StepOpening opening = OpenStep(time, t); opening != kStep)
        return opening == kBeforeStart;
    const uint32_t start = uint32_t(m_startTime), end = uint32_t(m_endTime);
    uint32_t a = t - start, d = end - start;
    // A block of no duration is at its end positions at once.
    if (d == 0)
        a = d = 1;
    const uint32_t w = uint32_t(m_newArea.Width()), h = uint32_t(m_newArea.Height());
    // Unsigned 32-bit products and quotients, as the pictures have always
    // been placed; the sizes and times a window gives stay far inside.
    switch (m_direction) {
    case 0:
        m_incomingOffset.x = int32_t(w * (d - a) / d);
        m_outgoingOffset.x = m_incomingOffset.x - int32_t(w);
        break;
    case 1:
        m_incomingOffset.y = int32_t(h * (d - a) / d);
        m_outgoingOffset.y = m_incomingOffset.y - int32_t(h);
        break;
    case 2:
        m_incomingOffset.x = int32_t(w * a / d) - int32_t(w);
        m_outgoingOffset.x = int32_t(w) + m_incomingOffset.x;
        break;
    case 3:
        m_incomingOffset.y = int32_t(h * a / d) - int32_t(h);
        m_outgoingOffset.y = int32_t(h) + m_incomingOffset.y;
        break;
    default:
        break; // the pictures stay where they are
    }
    InvalidateThroughSession(m_newArea);
    return true;
}

void RKSlideTransitionBlock::Draw(IRKGfxSurface* picture, IRKGfxSurface*, IRKGfxDrawTarget* target,
                                  const RKGfxRegion& region, bool behind)
{
    if (!picture)
        return;
    RKGfxRegion clip(region);
    if (!clip.IntersectRectNotEmpty(m_newArea))
        return;
    const int32_t opacity = SessionOpacity();
    const RKPoint& p = behind ? m_outgoingOffset : m_incomingOffset;
    RKGfxTransform m;
    m.Offset(float(p.x), float(p.y), 0.0f);
    RKGfxTransformChain chain;
    m.GetChain(chain);
    picture->DrawTransformed(target, m_oldArea, chain, clip, opacity, 0);
}
