#include "rklib2/RKText/RKInvalidRect.h"

void RKInvalidRect::AddDirtyRect(const RKFloatRect& rect)
{
    if (m_isDirty)
        m_dirtyRect = RKFloatRect::Union(m_dirtyRect, rect);
    else
        m_dirtyRect = rect;
    m_isDirty = 1;
}
