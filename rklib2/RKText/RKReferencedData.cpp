#include "rklib2/RKText/RKReferencedData.h"

#include <cstdlib>
#include <new>

RKReferencedData::~RKReferencedData()
{
    std::free(m_data);
}

IRKUnknown* RKReferencedData::Create(void*)
{
    auto* made = new (std::nothrow) RKReferencedData;
    if (!made)
        return nullptr;
    void* unknown = nullptr;
    made->QueryInterface(IID_IRKUnknown, &unknown);
    made->Release();
    return static_cast<IRKUnknown*>(unknown);
}

bool RKReferencedData::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKReferencedData))
        return Answer(static_cast<IRKReferencedData*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}
