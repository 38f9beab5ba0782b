#include "transitions/RKScrollTransitionBlock.h"

#include <utility>

void RKScrollTransitionBlock::Prepare()
{
    m_reversed = m_kind == 2 || m_kind == 16;
    PrepareSimple();
    m_sourceStartRect.Set(0, 0, 1000, 1000);
    m_sourceEndRect.Set(0, 0, 1000, 1000);
    if (m_reversed)
        std::swap(m_startRect, m_endRect);
}

IRKUnknown* RKCreateScrollTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKScrollTransitionBlock);
}
