#include "rklib2/RKUtil2/RKUnknown.h"

bool RKUnknown::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKUnknown))
        return Answer(static_cast<IRKUnknown*>(this), out);
    if (IsEqualGUID(iid, IID_IRKReferenceClass2))
        return Answer(static_cast<IRKReferenceClass2*>(this), out);
    *out = nullptr;
    return false;
}
