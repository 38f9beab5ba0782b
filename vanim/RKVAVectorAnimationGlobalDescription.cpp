#include "vanim/RKVAVectorAnimationGlobalDescription.h"

IRKUnknown* RKCreateVAVectorAnimationGlobalDescription(void*)
{
    return static_cast<IRKVAVectorAnimationGlobalDescription*>(new RKVAVectorAnimationGlobalDescription);
}

bool RKVAVectorAnimationGlobalDescription::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVAVectorAnimationGlobalDescription))
        return Answer(static_cast<IRKVAVectorAnimationGlobalDescription*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKVAVectorAnimationGlobalDescription::SetDescription(
    const RKInterfacePtr<IRKVAVectorAnimationDescription>& description, int32_t index)
{
    if (index < 0 || index >= kMaxIndex)
        return;
    if (size_t(index) >= m_descriptions.size())
        m_descriptions.resize(size_t(index) + 1);
    m_descriptions[size_t(index)] = description;
}

RKInterfacePtr<IRKVAVectorAnimationDescription>* RKVAVectorAnimationGlobalDescription::GetDescription(
    RKInterfacePtr<IRKVAVectorAnimationDescription>* out, int32_t index)
{
    if (!out)
        return out;
    out->Release();
    if (index < 0 || index >= kMaxIndex)
        return out;
    // Reading past the end grows the table, as the count then says.
    if (size_t(index) >= m_descriptions.size())
        m_descriptions.resize(size_t(index) + 1);
    *out = m_descriptions[size_t(index)];
    return out;
}
