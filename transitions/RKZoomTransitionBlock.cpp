#include "transitions/RKZoomTransitionBlock.h"

#include <utility>

void RKZoomTransitionBlock::Prepare()
{
    PrepareSimple();
    m_sourceStartRect.Set(0, 0, 1000, 1000);
    m_sourceEndRect.Set(0, 0, 1000, 1000);
    if (m_reversed)
        std::swap(m_startRect, m_endRect);
}

IRKUnknown* RKCreateZoomTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKZoomTransitionBlock);
}
