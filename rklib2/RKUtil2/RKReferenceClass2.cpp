#include "rklib2/RKUtil2/RKReferenceClass2.h"

int32_t RKWeakReference::Release()
{
    int32_t n = --m_count;
    if (n == 0)
        delete this;
    return n;
}

RKReferenceClass2::~RKReferenceClass2()
{
    if (m_weak) {
        m_weak->m_object = nullptr;
        m_weak->Release();
        m_weak = nullptr;
    }
}

void RKReferenceClass2::DeleteThis()
{
    delete this;
}

int32_t RKReferenceClass2::AddRef()
{
    return m_refCount.fetch_add(1) + 1;
}

int32_t RKReferenceClass2::Release()
{
    int32_t n = m_refCount.fetch_sub(1) - 1;
    if (n == 0) {
        DeleteThis();
        return 0;
    }
    return n;
}

RKWeakReference* RKReferenceClass2::GetWeakReference()
{
    if (!m_weak)
        m_weak = new RKWeakReference(this);
    m_weak->AddRef();
    return m_weak;
}
