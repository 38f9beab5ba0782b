#include "rklib2/RKGfxLib2/RKDXFlipSurface.h"

#include "rklib2/RKGfxLib2/RKGfxRectSet.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKUtil2/RKTrace.h"

bool RKDXFlipSurface::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxPrimarySurface))
        return Answer(static_cast<IRKGfxPrimarySurface*>(this), out);
    if (out && IsEqualGUID(iid, IID_IRKDXFlipSurface))
        return Answer(static_cast<IRKDXFlipSurface*>(this), out);
    return RKDXSurface::QueryInterface(iid, out);
}

void RKDXFlipSurface::Create(const RKRect& rect)
{
    EndBitsLock();
    m_surface.Reset();
    m_front.Reset();
    m_rect = rect;
    RKSysDDSurfaceDesc desc;
    desc.flags = RKSYS_DDSD_CAPS | RKSYS_DDSD_BACKBUFFERCOUNT;
    desc.caps = RKSYS_DDSCAPS_PRIMARYSURFACE | RKSYS_DDSCAPS_FLIP | RKSYS_DDSCAPS_COMPLEX | RKSYS_DDSCAPS_VIDEOMEMORY;
    desc.backBufferCount = 2;
    RKSysDDRef<RKSysDirectDraw> device = m_session ? m_session->GetDevice() : RKSysDDRef<RKSysDirectDraw>();
    if (!device)
        ThrowInitFailed();
    RKSysHRESULT hr = device->CreateSurface(&desc, m_front.Out(), nullptr);
    if (hr == RKSYS_DDERR_NODIRECTDRAWHW) {
        desc.caps = (desc.caps & ~RKSYS_DDSCAPS_VIDEOMEMORY) | RKSYS_DDSCAPS_SYSTEMMEMORY;
        hr = device->CreateSurface(&desc, m_front.Out(), nullptr);
    }
    if (hr != RKSYS_DD_OK) {
        desc.backBufferCount = 1;
        hr = device->CreateSurface(&desc, m_front.Out(), nullptr);
    }
    if (hr != RKSYS_DD_OK || !m_front)
        ThrowInitFailed();
    m_bufferCount = static_cast<int32_t>(desc.backBufferCount) + 1;
    m_current = 0;
    if (m_front->GetAttachedSurface(RKSYS_DDSCAPS_BACKBUFFER, m_surface.Out()) != RKSYS_DD_OK || !m_surface)
        ThrowInitFailed();
    RKSysDDSurfaceDesc got;
    m_surface->GetSurfaceDesc(&got);
    m_rect = RKRect(0, 0, static_cast<int32_t>(got.width), static_cast<int32_t>(got.height));
}

void RKDXFlipSurface::Close()
{
    RKDXSurface::Close();
    m_front.Reset();
}

void RKDXFlipSurface::PrepareFrame(RKGfxRectSet& set)
{
    if (!m_surface) {
        try {
            Create(m_rect);
        } catch (const RKGfxSurfaceInitFailedException&) {
            set.count = 0;
            return;
        }
    }
    if (m_surface->IsLost() == RKSYS_DDERR_SURFACELOST) {
        if (m_surface->Restore() == RKSYS_DD_OK) {
            set.count = 0;
            set.AddRect(RKRect(-134217727, -134217727, 134217727, 134217727));
        } else {
            try {
                Create(m_rect);
            } catch (const RKGfxSurfaceInitFailedException&) {
                set.count = 0;
                return;
            }
        }
    }
    int32_t prev = m_current - 1;
    if (prev < 0)
        prev = m_bufferCount - 1;
    m_changed[prev] = set.ToRegion();
    set.AddRegion(m_changed[m_current]);
    if (m_bufferCount == 3)
        set.AddRegion(m_changed[(m_current + 1) % 3]);
}

void RKDXFlipSurface::Flip()
{
    if (m_front) {
        EndBitsLock();
        if (m_front->Flip(nullptr, RKSYS_DDFLIP_WAIT) == RKSYS_DDERR_WASSTILLDRAWING) {
            RKTRACE("DXFlipSurface::Flip : WASSTILLDRAWING!\n");
            m_front->Flip(nullptr, RKSYS_DDFLIP_WAIT);
        }
    }
    if (m_bufferCount > 0)
        m_current = (m_current + 1) % m_bufferCount;
}
