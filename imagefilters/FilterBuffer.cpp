#include "imagefilters/FilterBuffer.h"

FilterBuffer::FilterBuffer(size_t size) : m_handle(RKSysGlobalAlloc(RK_GHND, size)), m_bytes(nullptr)
{
    if (m_handle)
        m_bytes = static_cast<uint8_t*>(RKSysGlobalLock(m_handle));
}

FilterBuffer::~FilterBuffer()
{
    if (m_handle) {
        RKSysGlobalUnlock(m_handle);
        RKSysGlobalFree(m_handle);
    }
}
