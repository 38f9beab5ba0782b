#include "rklib2/RKGfxLib2/RKDXSurface.h"

#include <cstring>

#include "platform/RKSysRegion.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDXSurfaceLostException.h"
#include "rklib2/RKGfxLib2/RKDXSurfaceRestoreFailedException.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxException.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKUtil2/RKTrace.h"

RKDXSurface::RKDXSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session) : RKGfxSurface(owner, session) {}

RKDXSurface::~RKDXSurface()
{
    // A lazy lock of system memory is ended, and a lent context given back.
    EndBitsLock();
    if (m_dc) {
        m_dcUseCount = 1;
        RKDXSurface::ReleaseDC();
    }
    ReleaseDeviceObjects();
}

bool RKDXSurface::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKDXSurface))
        return Answer(static_cast<IRKDXSurface*>(this), out);
    return RKGfxSurface::QueryInterface(iid, out);
}

void RKDXSurface::ThrowLost() { throw RKDXSurfaceLostException(static_cast<IRKGfxSurface*>(this)); }

void RKDXSurface::ThrowInitFailed() { throw RKGfxSurfaceInitFailedException(static_cast<IRKGfxSurface*>(this)); }

void RKDXSurface::ReleaseDeviceObjects()
{
    m_clipper.Reset();
    m_surface.Reset();
}

void RKDXSurface::EndBitsLock()
{
    if (!m_pixelBuffer)
        return;
    if (m_surface)
        m_surface->Unlock(m_lockedBits);
    delete m_pixelBuffer;
    m_pixelBuffer = nullptr;
    m_lockedBits = nullptr;
}

void RKDXSurface::CreateFromDescription(RKSysDDSurfaceDesc& desc)
{
    RKSysDDRef<RKSysDirectDraw> device = m_session ? m_session->GetDevice() : RKSysDDRef<RKSysDirectDraw>();
    if (!device || device->CreateSurface(&desc, m_surface.Out(), nullptr) != RKSYS_DD_OK || !m_surface)
        ThrowInitFailed();
    // Without a clipper the surface still works, unclipped, and still gets
    // its plane, key and clear.
    if (device->CreateClipper(0, m_clipper.Out(), nullptr) == RKSYS_DD_OK) {
        if (m_surface->SetClipper(m_clipper.Get()) != RKSYS_DD_OK)
            m_clipper.Reset();
    }
    if (m_alphaMode == 1) {
        if (!m_alphaPlane)
            m_alphaPlane.Attach(new RKDIBAlphaSurface(static_cast<IRKGfxSurface*>(this), m_session.Get()));
        if (m_alphaPlane->Init(m_rect) && m_colorKey != -1)
            SetColorKey(m_colorKey);
    } else if (m_colorKey != -1) {
        SetColorKey(m_colorKey);
    }
    ColorFillRect(m_rect, 0);
}

void RKDXSurface::Create(const RKRect& rect)
{
    RKSysDDPixelFormat format{};
    format.dwSize = 32;
    if (m_session)
        m_session->GetPixelFormat(&format);
    CreateWithPixelFormat(rect, format);
}

void RKDXSurface::CreateWithPixelFormat(const RKRect& rect, const RKSysDDPixelFormat& format)
{
    if (m_surface && rect == m_rect)
        return;
    EndBitsLock();
    if (m_surface)
        ReleaseDeviceObjects();
    m_rect = rect;
    m_allocatedWidth = rect.Width();
    m_allocatedHeight = rect.Height();
    RKSysDDSurfaceDesc desc;
    desc.flags = RKSYS_DDSD_CAPS | RKSYS_DDSD_HEIGHT | RKSYS_DDSD_WIDTH | RKSYS_DDSD_PIXELFORMAT;
    desc.width = static_cast<uint32_t>(rect.Width() > 0 ? rect.Width() : 1);
    desc.height = static_cast<uint32_t>(rect.Height() > 0 ? rect.Height() : 1);
    desc.pixelFormat = format;
    desc.caps = RKSYS_DDSCAPS_OFFSCREENPLAIN;
    if (m_placement == 0)
        desc.caps |= RKSYS_DDSCAPS_SYSTEMMEMORY;
    else if (m_placement == 1)
        desc.caps |= RKSYS_DDSCAPS_VIDEOMEMORY;
    CreateFromDescription(desc);
}

void RKDXSurface::Close()
{
    EndBitsLock();
    if (m_dc) {
        m_dcUseCount = 1;
        RKDXSurface::ReleaseDC();
    }
    ReleaseDeviceObjects();
    RKGfxSurface::Close();
}

void RKDXSurface::Clone(RKInterfacePtr<IRKGfxSurface>& out)
{
    out.Release();
    RKInterfacePtr<RKDXSurface> copy;
    copy.Attach(new RKDXSurface(nullptr, m_session.Get()));
    copy->SetAlphaMode(m_alphaMode);
    copy->Create(m_rect);
    DrawAt(static_cast<IRKGfxDrawTarget*>(copy.Get()), m_rect, RKPoint(0, 0), RKGfxRegion(m_rect), 255, 0);
    out = static_cast<IRKGfxSurface*>(copy.Get());
}

RKSysDDSurface* RKDXSurface::GetDirectDrawSurface()
{
    EndBitsLock();
    return m_surface.Get();
}

void RKDXSurface::CheckLost()
{
    if (!m_surface)
        throw RKDXSurfaceRestoreFailedException(-1);
    if (m_surface->IsLost() == RKSYS_DDERR_SURFACELOST)
        ThrowLost();
}

void RKDXSurface::SetClipRect(const RKRect& rect)
{
    if (!m_clipper)
        return;
    RKRect r = rect;
    r.Offset(-m_rect.left, -m_rect.top);
    struct {
        RKSysRgnDataHeader rdh;
        RKSysRect rect;
    } data{};
    data.rdh.dwSize = 32;
    data.rdh.iType = 1; // RDH_RECTANGLES
    data.rdh.nCount = 1;
    data.rdh.nRgnSize = 16;
    data.rdh.rcBound = RKSysRect{r.left, r.top, r.right, r.bottom};
    data.rect = data.rdh.rcBound;
    m_clipper->SetClipList(reinterpret_cast<const RKSysRgnData*>(&data), 0);
}

void RKDXSurface::GetClipRect(RKRect& rect)
{
    if (!m_clipper) {
        rect = m_rect;
        return;
    }
    alignas(8) uint8_t buffer[52];
    uint32_t size = sizeof(buffer);
    auto* data = reinterpret_cast<RKSysRgnData*>(buffer);
    if (m_clipper->GetClipList(nullptr, data, &size) != RKSYS_DD_OK)
        return;
    const RKSysRect& b = data->rdh.rcBound;
    rect = RKRect(b.left, b.top, b.right, b.bottom);
}

bool RKDXSurface::IsInVideoMemory()
{
    if (!m_surface)
        return false;
    RKSysDDSurfaceDesc desc;
    m_surface->GetSurfaceDesc(&desc);
    return (desc.caps & RKSYS_DDSCAPS_VIDEOMEMORY) != 0;
}

void RKDXSurface::SetColorKey(int32_t& colour)
{
    m_colorKey = colour;
    if (colour == -1 || !m_surface)
        return;
    RKSysDDSurfaceDesc desc;
    m_surface->GetSurfaceDesc(&desc);
    RKGfxPixelFormat format;
    format.SetFromDDPixelFormat(desc.pixelFormat);
    uint32_t pixel = format.ColourToPixel(static_cast<uint32_t>(colour));
    m_colorKey = static_cast<int32_t>(format.PixelToColour(pixel));
    colour = m_colorKey;
    RKSysDDColorKey key{pixel, pixel};
    RKSysHRESULT hr = m_surface->SetColorKey(RKSYS_DDCKEY_SRCBLT, &key);
    if (hr != RKSYS_DD_OK)
        RKTRACE("RKDXSurface::SetColorKey failed: %x\n", static_cast<uint32_t>(hr));
}

int32_t RKDXSurface::GetDirectDrawPixelFormat(RKSysDDPixelFormat& format)
{
    if (!m_surface)
        return 0;
    RKSysDDSurfaceDesc desc;
    RKSysHRESULT hr = m_surface->GetSurfaceDesc(&desc);
    format = desc.pixelFormat;
    return hr;
}

void RKDXSurface::GetPixelFormat(RKGfxPixelFormat& format)
{
    if (!m_surface)
        return;
    RKSysDDSurfaceDesc desc;
    m_surface->GetSurfaceDesc(&desc);
    format.SetFromDDPixelFormat(desc.pixelFormat);
}

void RKDXSurface::ColorFillRegion(const RKGfxRegion& region, uint32_t colour)
{
    int32_t count = 0;
    const RKRect* rects = region.GetRects(&count);
    for (int32_t i = 0; i < count; ++i)
        ColorFillRect(rects[i], colour);
}

void RKDXSurface::ColorFillRect(const RKRect& rect, uint32_t colour)
{
    EndBitsLock();
    if (!m_surface)
        return;
    RKSysDDSurfaceDesc desc;
    m_surface->GetSurfaceDesc(&desc);
    if (desc.pixelFormat.dwFourCC != 0) {
        int32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
        int32_t y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
        int32_t u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
        int32_t v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
        uint8_t bytes[4] = {0, 0, 0, 0};
        if (desc.pixelFormat.dwFourCC == RKSYS_FOURCC_YUY2) {
            bytes[0] = static_cast<uint8_t>(y), bytes[1] = static_cast<uint8_t>(u);
            bytes[2] = static_cast<uint8_t>(y), bytes[3] = static_cast<uint8_t>(v);
        } else if (desc.pixelFormat.dwFourCC == RKSYS_FOURCC_UYVY) {
            bytes[0] = static_cast<uint8_t>(u), bytes[1] = static_cast<uint8_t>(y);
            bytes[2] = static_cast<uint8_t>(v), bytes[3] = static_cast<uint8_t>(y);
        }
        // Whole pairs inside both the rectangle and the surface: a pair
        // moved right by an odd start is cut at the rectangle's edge.
        RKRect fill;
        if (!fill.Intersect(rect, m_rect))
            return;
        int32_t start = fill.left;
        if ((start - m_rect.left) & 1)
            ++start;
        int32_t pairs = (fill.right - start) / 2;
        if (pairs <= 0)
            return;
        RKDibLockScope lock(static_cast<IRKGfxSurfaceDibOwner*>(this), fill, 0);
        RKGfxPixelBuffer* buffer = lock.GetBuffer();
        if (!buffer)
            return;
        for (int32_t row = fill.top; row < fill.bottom; ++row) {
            uint8_t* p = buffer->GetPixelAddress(start, row);
            for (int32_t i = 0; i < pairs; ++i)
                std::memcpy(p + 4 * i, bytes, 4);
        }
        return;
    }
    RKGfxPixelFormat format;
    format.SetFromDDPixelFormat(desc.pixelFormat);
    RKRect r;
    if (!r.Intersect(rect, m_rect))
        return;
    r.Offset(-m_rect.left, -m_rect.top);
    RKSysRect d{r.left, r.top, r.right, r.bottom};
    RKSysDDBltFx fx;
    fx.fillColor = format.ColourToPixel(colour);
    // A busy device leaves the rectangle unfilled.
    m_surface->Blt(&d, nullptr, nullptr, RKSYS_DDBLT_COLORFILL, &fx);
}

RKGfxDC* RKDXSurface::LendDC(bool withAlpha, const RKPoint& origin)
{
    if (!m_dc) {
        if (!m_surface)
            ThrowLost();
        RKSysDC* hdc = nullptr;
        RKSysHRESULT hr = m_surface->GetDC(&hdc);
        if (hr == RKSYS_DDERR_SURFACELOST)
            ThrowLost();
        if (hr != RKSYS_DD_OK || !hdc)
            return nullptr;
        m_dc = new RKGfxDC(hdc, nullptr);
        m_dc->SetOrigin(origin);
        m_dcTakesAlpha = false;
        if (m_alphaPlane && withAlpha) {
            if (RKSysDC* mask = m_alphaPlane->GetHDC()) {
                m_dc->SetMaskHDC(mask);
                m_dc->SetMaskTextColor(0xFFFFFF);
                m_dcTakesAlpha = true;
            }
        }
        m_dcUseCount = 0;
    }
    ++m_dcUseCount;
    return m_dc;
}

RKGfxDC* RKDXSurface::GetDC(bool withAlpha)
{
    EndBitsLock();
    if (m_alphaIgnored == 1)
        withAlpha = false;
    return LendDC(withAlpha, m_rect.TopLeft());
}

void RKDXSurface::ReleaseDC()
{
    RKGfxDC* wrapper = RKGfxDC::TakeLastUse(m_dc, m_dcUseCount);
    if (!wrapper)
        return;
    RKSysDC* hdc = wrapper->GetHDC();
    wrapper->Release();
    if (m_alphaPlane && m_dcTakesAlpha)
        m_alphaPlane->ReleaseHDC();
    m_dcTakesAlpha = false;
    if (m_surface)
        m_surface->ReleaseDC(hdc);
}

RKGfxPixelBuffer* RKDXSurface::LockDib(const RKRect&, int32_t readOnly)
{
    if (m_pixelBuffer) {
        if (m_lockCount == 0)
            m_pixelBuffer->rect = m_rect;
        ++m_lockCount;
        return m_pixelBuffer;
    }
    if (!m_surface)
        throw new RKGfxException(__FILE__, __LINE__);
    if (m_rect.Width() <= 0 || m_rect.Height() <= 0)
        return nullptr;
    RKSysRect whole{0, 0, m_rect.Width(), m_rect.Height()};
    RKSysDDSurfaceDesc desc;
    uint32_t flags = RKSYS_DDLOCK_WAIT | (readOnly ? RKSYS_DDLOCK_READONLY : 0u);
    RKSysHRESULT hr = m_surface->Lock(&whole, &desc, flags, nullptr);
    if (hr == RKSYS_DDERR_SURFACELOST)
        ThrowLost();
    if (hr != RKSYS_DD_OK)
        throw new RKGfxException(__FILE__, __LINE__);
    m_lockedBits = desc.surface;
    m_pixelBuffer = new RKGfxPixelBuffer(desc.pixelFormat, desc.pitch, desc.surface, m_rect, readOnly != 0);
    ++m_lockCount;
    return m_pixelBuffer;
}

void RKDXSurface::UnlockDib()
{
    if (!m_pixelBuffer || m_lockCount <= 0)
        return;
    // System memory stays locked until the device or a context needs it.
    if (--m_lockCount == 0 && m_placement == 1)
        EndBitsLock();
}

IRKUnknown* RKCreateDXSurface(void* session)
{
    auto* s = new RKDXSurface(nullptr, static_cast<IRKGfxSession*>(session));
    return static_cast<IRKGfxSurface*>(s);
}
