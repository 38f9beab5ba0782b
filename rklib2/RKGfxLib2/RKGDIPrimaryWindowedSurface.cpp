#include "rklib2/RKGfxLib2/RKGDIPrimaryWindowedSurface.h"

#include "platform/RKSysDC.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"

RKGDIPrimaryWindowedSurface::RKGDIPrimaryWindowedSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session)
    : RKGfxSurface(owner, session)
{
}

RKGDIPrimaryWindowedSurface::~RKGDIPrimaryWindowedSurface()
{
    if (m_dc) {
        m_dcUseCount = 1;
        ReleaseDC();
    }
}

void RKGDIPrimaryWindowedSurface::Create(const RKRect& rect)
{
    m_rect = rect;
}

void RKGDIPrimaryWindowedSurface::GetPixelFormat(RKGfxPixelFormat& format)
{
    if (m_session)
        m_session->GetScreenFormat(format);
}

RKGfxDC* RKGDIPrimaryWindowedSurface::GetDC(bool)
{
    if (!m_dc) {
        RKSysDC* window = m_session ? m_session->GetWindowDC() : nullptr;
        if (!window)
            return nullptr;
        m_dc = new RKGfxDC(window, nullptr);
        m_dc->SetOrigin(m_rect.TopLeft());
        m_dcUseCount = 0;
    }
    ++m_dcUseCount;
    return m_dc;
}

void RKGDIPrimaryWindowedSurface::ReleaseDC()
{
    RKGfxDC* wrapper = RKGfxDC::TakeLastUse(m_dc, m_dcUseCount);
    if (!wrapper)
        return;
    RKSysDC* window = wrapper->GetHDC();
    wrapper->Release();
    if (m_session)
        m_session->ReleaseWindowDC(window);
}

void RKGDIPrimaryWindowedSurface::Close()
{
    if (m_dc) {
        m_dcUseCount = 1;
        ReleaseDC();
    }
    RKGfxSurface::Close();
}
