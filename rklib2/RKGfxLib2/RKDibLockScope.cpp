#include "rklib2/RKGfxLib2/RKDibLockScope.h"

RKDibLockScope::RKDibLockScope(IRKGfxSurfaceDibOwner* object, const RKRect& rect, int32_t flags)
    : m_object(object), m_rect(rect), m_flags(flags)
{
    if (object)
        m_buffer = object->LockDib(m_rect, m_flags);
}

RKDibLockScope::RKDibLockScope(IRKGfxSurfaceDibOwner* object, const RKRect& rect) : RKDibLockScope(object, rect, 1) {}

RKDibLockScope::~RKDibLockScope()
{
    if (m_buffer)
        m_object->UnlockDib();
}
