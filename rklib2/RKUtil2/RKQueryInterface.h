#pragma once
// An interface of a component held as IRKUnknown: empty when there is no
// component or it lacks the interface.
#include "rklib2/RKUtil2/RKInterfacePtr.h"

template <class T>
RKInterfacePtr<T> RKQueryInterface(IRKUnknown* u, RKREFIID iid)
{
    RKInterfacePtr<T> out;
    if (u)
        u->QueryInterface(iid, out.GetVoidAddressOf());
    return out;
}
