#include "rklib2/RKUtil2/RKReferenceClass.h"

RKReferenceClass* RKReferenceClass::AddRef()
{
    ++m_refCount;
    return this;
}

void RKReferenceClass::Release()
{
    if (--m_refCount == 0)
        DeleteThis();
}

void RKReferenceClass::DeleteThis()
{
    delete this;
}
