#include "vanim/RKVAVectorAnimationInstance.h"

IRKUnknown* RKCreateVAVectorAnimationInstance(void* argument)
{
    const auto* a = static_cast<const RKVAVectorAnimationInstanceArgument*>(argument);
    return static_cast<IRKVAVectorAnimationInstance*>(
        new RKVAVectorAnimationInstance(a ? a->description : nullptr, a ? a->value : 0.0f));
}

bool RKVAVectorAnimationInstance::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVAVectorAnimationInstance))
        return Answer(static_cast<IRKVAVectorAnimationInstance*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

RKInterfacePtr<IRKVAVectorAnimationInstance> RKVAVectorAnimationInstance::Clone()
{
    RKInterfacePtr<IRKVAVectorAnimationInstance> out;
    out.Attach(new RKVAVectorAnimationInstance(m_description.Get(), m_value));
    return out;
}
