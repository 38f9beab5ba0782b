#include "transitions/RKRevealTransitionBlock.h"

#include <utility>

void RKRevealTransitionBlock::Prepare()
{
    PrepareSimple();
    if (m_reversed)
        std::swap(m_startRect, m_endRect);
    // Source and destination coincide: the picture is uncovered in place.
    m_sourceStartRect = m_startRect;
    m_sourceEndRect = m_endRect;
}

IRKUnknown* RKCreateRevealTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKRevealTransitionBlock);
}
