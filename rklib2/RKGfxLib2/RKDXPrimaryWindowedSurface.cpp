#include "rklib2/RKGfxLib2/RKDXPrimaryWindowedSurface.h"

#include "rklib2/RKGfxLib2/RKDXSurfaceLostException.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

RKDXPrimaryWindowedSurface::RKDXPrimaryWindowedSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session)
    : RKDXSurface(owner, session)
{
}

bool RKDXPrimaryWindowedSurface::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxPrimarySurface))
        return Answer(static_cast<IRKGfxPrimarySurface*>(this), out);
    return RKDXSurface::QueryInterface(iid, out);
}

void RKDXPrimaryWindowedSurface::Create(const RKRect& rect)
{
    EndBitsLock();
    ReleaseDeviceObjects();
    m_rect = rect;
    RKSysDDSurfaceDesc desc;
    desc.flags = RKSYS_DDSD_CAPS;
    desc.caps = RKSYS_DDSCAPS_PRIMARYSURFACE | RKSYS_DDSCAPS_VIDEOMEMORY;
    RKSysDDRef<RKSysDirectDraw> device = m_session ? m_session->GetDevice() : RKSysDDRef<RKSysDirectDraw>();
    m_placement = 1;
    if (!device)
        ThrowInitFailed();
    RKSysHRESULT hr = device->CreateSurface(&desc, m_surface.Out(), nullptr);
    if (hr == RKSYS_DDERR_NODIRECTDRAWHW) {
        desc.caps = RKSYS_DDSCAPS_PRIMARYSURFACE | RKSYS_DDSCAPS_SYSTEMMEMORY;
        hr = device->CreateSurface(&desc, m_surface.Out(), nullptr);
    }
    if (hr != RKSYS_DD_OK || !m_surface)
        ThrowInitFailed();
    if (m_session->IsOnEmulationDevice()) {
        RKRect desktop = m_session->GetDesktopRect();
        if (desktop.left < 0)
            desktop.Offset(-desktop.left, 0);
        if (desktop.top < 0)
            desktop.Offset(0, -desktop.top);
        m_rect = desktop;
    } else {
        RKSysDDSurfaceDesc got;
        m_surface->GetSurfaceDesc(&got);
        m_rect = RKRect(0, 0, static_cast<int32_t>(got.width), static_cast<int32_t>(got.height));
    }
    // The window's clipper lives with the device surface alone.
    RKSysDDRef<RKSysDDClipper> clipper;
    if (device->CreateClipper(0, clipper.Out(), nullptr) == RKSYS_DD_OK) {
        clipper->SetHWnd(0, m_session->GetWindow());
        m_surface->SetClipper(clipper.Get());
    }
}

RKGfxDC* RKDXPrimaryWindowedSurface::GetDC(bool withAlpha)
{
    return LendDC(withAlpha, m_rect.TopLeft() - m_clientOrigin);
}

RKGfxPixelBuffer* RKDXPrimaryWindowedSurface::LockDib(const RKRect&, int32_t readOnly)
{
    if (m_pixelBuffer) {
        ++m_lockCount;
        return m_pixelBuffer;
    }
    if (!m_session || !m_session->IsOverlapClipping() || !m_surface)
        return nullptr;
    if (m_rect.Width() <= 0 || m_rect.Height() <= 0)
        return nullptr;
    RKRect lock(0, 0, m_rect.Width(), m_rect.Height());
    lock.Offset(m_clientOrigin.x, m_clientOrigin.y);
    if (!lock.Intersect(m_rect))
        return nullptr;
    RKSysRect r{lock.left, lock.top, lock.right, lock.bottom};
    RKSysDDSurfaceDesc desc;
    uint32_t flags = RKSYS_DDLOCK_WAIT | (readOnly ? RKSYS_DDLOCK_READONLY : 0u);
    RKSysHRESULT hr = m_surface->Lock(&r, &desc, flags, nullptr);
    if (hr == RKSYS_DDERR_SURFACELOST)
        ThrowLost();
    if (hr != RKSYS_DD_OK)
        return nullptr;
    m_lockedBits = desc.surface;
    m_pixelBuffer = new RKGfxPixelBuffer(desc.pixelFormat, desc.pitch, desc.surface, m_rect, readOnly != 0);
    ++m_lockCount;
    return m_pixelBuffer;
}
