#pragma once
#include "transitions/RKSimpleTransitionBlock.h"

// Draws the whole incoming picture squeezed into a rectangle that moves from
// the start rectangle to the end rectangle.
class RKScrollTransitionBlock : public virtual RKSimpleTransitionBlock {
public:
    void Prepare() override;
};

IRKUnknown* RKCreateScrollTransitionBlock(void*);
