#include "vanim/RKVAObject.h"

bool RKVAObject::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVAObject))
        return Answer(static_cast<IRKVAObject*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}
