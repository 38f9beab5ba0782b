#pragma once
#include "transitions/RKSimpleTransitionBlock.h"

// Uncovers the incoming picture in place inside a rectangle that grows from
// the start rectangle to the whole area (shrinks, for the reversed kinds).
class RKRevealTransitionBlock : public virtual RKSimpleTransitionBlock {
public:
    void Prepare() override;
};

IRKUnknown* RKCreateRevealTransitionBlock(void*);
