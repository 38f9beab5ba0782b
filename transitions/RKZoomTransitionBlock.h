#pragma once
#include "transitions/RKSimpleTransitionBlock.h"

// Draws the whole incoming picture scaled from the start rectangle to the
// end rectangle.
class RKZoomTransitionBlock : public virtual RKSimpleTransitionBlock {
public:
    void Prepare() override;
};

IRKUnknown* RKCreateZoomTransitionBlock(void*);
