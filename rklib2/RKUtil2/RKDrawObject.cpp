#include "rklib2/RKUtil2/RKDrawObject.h"

bool RKDrawObject::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKDrawObject))
        return Answer(static_cast<IRKDrawObject*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}
