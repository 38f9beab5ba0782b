#include "rklib2/RKVector/RKVectorDrawBrush.h"

#include "rklib2/RKVector/RKVectorProperties.h"

RKVectorDrawBrush::RKVectorDrawBrush() : m_fill(std::make_unique<RKInterfacePtr<IRKGfxFill>>())
{
    m_properties.Attach(new RKVectorBrushProperties());
}

RKVectorDrawBrush::~RKVectorDrawBrush() = default;

bool RKVectorDrawBrush::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKVectorDrawBrush))
        return Answer(static_cast<IRKVectorDrawBrush*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKVectorDrawBrush::CopyFillFrom(const RKInterfacePtr<IRKVectorDrawBrush>& other)
{
    if (!other || !*m_fill)
        return;
    RKInterfacePtr<IRKGfxFill>* theirs = other->GetFill();
    if (!theirs || !*theirs)
        return;
    (*m_fill)->CopyFrom(theirs->Get());
}

IRKUnknown* RKCreateVectorDrawBrush(void*)
{
    return static_cast<IRKVectorDrawBrush*>(new RKVectorDrawBrush());
}
