#include "rklib2/RKGfxLib2/RKDXClipGuard.h"

RKDXClipGuard::RKDXClipGuard(IRKDXSurface* surface, const RKRect& rect) : m_surface(surface)
{
    if (!m_surface)
        return;
    m_surface->GetClipRect(m_saved);
    m_surface->SetClipRect(rect);
}

RKDXClipGuard::~RKDXClipGuard()
{
    if (m_surface)
        m_surface->SetClipRect(m_saved);
}
