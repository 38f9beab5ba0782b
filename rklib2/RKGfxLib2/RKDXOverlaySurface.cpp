#include "rklib2/RKGfxLib2/RKDXOverlaySurface.h"

#include "rklib2/RKGfxLib2/IRKGfxScreen.h"
#include "rklib2/RKGfxLib2/RKDXPrimaryWindowedSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxRectSet.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {
// Overlay surfaces made by format and not yet closed; the player thread alone
// creates and closes them.
int32_t g_overlayCount = 0;
} // namespace

int32_t RKDXOverlaySurface::GetOverlayCount() { return g_overlayCount; }

RKSysDDPixelFormat RKDXOverlaySurface::GetTableFormat(int32_t row)
{
    RKSysDDPixelFormat f{};
    f.dwSize = 32;
    switch (row) {
    case 0:
        f.dwFlags = RKSYS_DDPF_FOURCC;
        f.dwFourCC = RKSYS_FOURCC_UYVY;
        break;
    case 1:
        f.dwFlags = RKSYS_DDPF_FOURCC;
        f.dwFourCC = RKSYS_FOURCC_YUY2;
        break;
    case 2:
    case 3:
        f.dwFlags = RKSYS_DDPF_RGB;
        f.dwRGBBitCount = row == 2 ? 32 : 24;
        f.dwRBitMask = 0xFF0000;
        f.dwGBitMask = 0x00FF00;
        f.dwBBitMask = 0x0000FF;
        break;
    case 4:
        f.dwFlags = RKSYS_DDPF_RGB;
        f.dwRGBBitCount = 16;
        f.dwRBitMask = 0xF800;
        f.dwGBitMask = 0x07E0;
        f.dwBBitMask = 0x001F;
        break;
    case 5:
        f.dwFlags = RKSYS_DDPF_RGB;
        f.dwRGBBitCount = 16;
        f.dwRBitMask = 0x7C00;
        f.dwGBitMask = 0x03E0;
        f.dwBBitMask = 0x001F;
        break;
    default:
        break;
    }
    return f;
}

RKDXOverlaySurface::~RKDXOverlaySurface()
{
    RKTRACE("RKDXOverlaySurface::~RKDXOverlaySurface\n");
    // An overlay destroyed without Close gives its place back all the same.
    if (m_counted) {
        --g_overlayCount;
        m_counted = false;
    }
    m_surface.Reset();
    m_overlay.Reset();
    m_primary.Release();
}

bool RKDXOverlaySurface::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKDXFlipSurface))
        return Answer(static_cast<IRKDXFlipSurface*>(this), out);
    if (out && IsEqualGUID(iid, IID_IRKDXOverlaySurface))
        return Answer(static_cast<IRKDXOverlaySurface*>(this), out);
    if (out && IsEqualGUID(iid, IID_IRKGfxWindowPositionChangeNotify))
        return Answer(static_cast<IRKGfxWindowPositionChangeNotify*>(this), out);
    return RKDXSurface::QueryInterface(iid, out);
}

void RKDXOverlaySurface::CreateWithFormat(const RKRect& rect, int32_t row)
{
    if (g_overlayCount != 0)
        ThrowInitFailed();
    if (m_session)
        m_clientOrigin = m_session->GetClientOrigin();
    RKSysDDPixelFormat format{};
    if (row >= 0 && row <= 5) {
        format = GetTableFormat(row);
    } else if (row == 6) {
        format.dwSize = 32;
        if (m_session)
            m_session->GetPixelFormat(&format);
    } else {
        ThrowInitFailed();
    }
    CreateWithPixelFormat(rect, format);
    if (!m_counted) {
        ++g_overlayCount;
        m_counted = true;
    }
}

void RKDXOverlaySurface::Create(const RKRect& rect) { CreateWithPixelFormat(rect, GetTableFormat(3)); }

void RKDXOverlaySurface::ReleasePair()
{
    EndBitsLock();
    m_clipper.Reset();
    m_surface.Reset();
    m_overlay.Reset();
}

void RKDXOverlaySurface::CreateWithPixelFormat(const RKRect& rect, const RKSysDDPixelFormat& format)
{
    ReleasePair();
    m_rect = rect;
    // Zero or negative sizes are refused before the device is asked.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        ThrowInitFailed();
    const RKGfxOverlayCaps* caps = m_session ? m_session->GetOverlayCaps() : nullptr;
    if (!caps || !caps->supported || !caps->destinationKey || !caps->stretch)
        ThrowInitFailed();
    if (m_ownPrimary == 1) {
        if (!m_primary) {
            if (!m_listening) {
                m_session->AddWindowPositionNotify(static_cast<IRKGfxWindowPositionChangeNotify*>(this));
                m_listening = true;
            }
            RKInterfacePtr<IRKGfxSurface> primary;
            primary.Attach(static_cast<IRKGfxSurface*>(new RKDXPrimaryWindowedSurface(nullptr, m_session.Get())));
            m_primary = primary;
            try {
                m_primary->Create(RKRect(0, 0, -1, -1));
            } catch (const RKGfxSurfaceInitFailedException&) {
                ThrowInitFailed();
            }
        }
        m_destination = m_rect;
    }
    RKSysDDSurfaceDesc desc;
    desc.flags = RKSYS_DDSD_CAPS | RKSYS_DDSD_HEIGHT | RKSYS_DDSD_WIDTH | RKSYS_DDSD_BACKBUFFERCOUNT |
                 RKSYS_DDSD_PIXELFORMAT;
    desc.caps = RKSYS_DDSCAPS_OVERLAY | RKSYS_DDSCAPS_FLIP | RKSYS_DDSCAPS_COMPLEX | RKSYS_DDSCAPS_VIDEOMEMORY;
    desc.backBufferCount = 1;
    desc.width = static_cast<uint32_t>(rect.Width());
    desc.height = static_cast<uint32_t>(rect.Height());
    desc.pixelFormat = format;
    RKSysDDRef<RKSysDirectDraw> device = m_session->GetDevice();
    if (!device || device->CreateSurface(&desc, m_overlay.Out(), nullptr) != RKSYS_DD_OK || !m_overlay)
        ThrowInitFailed();
    m_bufferCount = 2;
    m_current = 0;
    if (m_overlay->GetAttachedSurface(RKSYS_DDSCAPS_BACKBUFFER, m_surface.Out()) != RKSYS_DD_OK || !m_surface) {
        m_overlay.Reset();
        ThrowInitFailed();
    }
    if (device->CreateClipper(0, m_clipper.Out(), nullptr) == RKSYS_DD_OK &&
        m_surface->SetClipper(m_clipper.Get()) != RKSYS_DD_OK)
        m_clipper.Reset();
}

void RKDXOverlaySurface::Close()
{
    if (m_counted) {
        --g_overlayCount;
        m_counted = false;
    }
    ReleasePair();
    if (m_session && m_listening) {
        m_listening = false;
        m_session->RemoveWindowPositionNotify(static_cast<IRKGfxWindowPositionChangeNotify*>(this));
    }
    if (m_primary) {
        m_primary->Close();
        m_primary.Release();
    }
    RKDXSurface::Close();
}

void RKDXOverlaySurface::SetDestinationRect(const RKRect& rect)
{
    if (!(rect == m_destination))
        m_destination = rect;
}

int32_t RKDXOverlaySurface::UpdateOverlay()
{
    if (!m_overlay)
        return RKSYS_E_FAIL;
    RKInterfacePtr<IRKDXSurface> destination;
    RKInterfacePtr<IRKGfxSurface> destSurface;
    if (m_primary) {
        destSurface = m_primary;
    } else if (m_session) {
        RKInterfacePtr<IRKGfxScreen> screen = m_session->GetScreen();
        if (screen)
            screen->GetPrimarySurface(destSurface);
    }
    if (!destSurface || !destSurface->QueryInterface(IID_IRKDXSurface, destination.GetVoidAddressOf()))
        return RKSYS_E_FAIL;
    RKSysDDSurface* dest = destination->GetDirectDrawSurface();
    if (m_destination.IsUnset() || !dest)
        return RKSYS_E_FAIL;
    // The destination is in screen coordinates, so it is clipped to the
    // display the primary covers, not to the window-sized surface over it.
    RKSysDDSurfaceDesc destDesc;
    if (dest->GetSurfaceDesc(&destDesc) != RKSYS_DD_OK)
        return RKSYS_E_FAIL;
    const RKRect bounds(0, 0, int32_t(destDesc.width), int32_t(destDesc.height));
    if (m_session)
        m_clientOrigin = m_session->GetClientOrigin();
    RKRect dst = m_destination + m_clientOrigin;
    RKRect src = m_rect;
    src.Offset(-m_rect.left, -m_rect.top);
    // A zero width or height anywhere gives no factors to scale by.
    if (dst.Width() <= 0 || dst.Height() <= 0 || src.Width() <= 0 || src.Height() <= 0)
        return RKSYS_DDERR_INVALIDRECT;
    double sx = static_cast<double>(dst.Width()) / src.Width();
    double sy = static_cast<double>(dst.Height()) / src.Height();
    if (dst.left < bounds.left) {
        src.left += static_cast<int32_t>((bounds.left - dst.left) / sx);
        dst.left = bounds.left;
    }
    if (dst.right > bounds.right) {
        src.right -= static_cast<int32_t>((dst.right - bounds.right) / sx);
        dst.right = bounds.right;
    }
    if (dst.top < bounds.top) {
        src.top += static_cast<int32_t>((bounds.top - dst.top) / sy);
        dst.top = bounds.top;
    }
    if (dst.bottom > bounds.bottom) {
        src.bottom -= static_cast<int32_t>((dst.bottom - bounds.bottom) / sy);
        dst.bottom = bounds.bottom;
    }
    RKSysDDOverlayFx fx;
    uint32_t flags = m_show ? RKSYS_DDOVER_SHOW : RKSYS_DDOVER_HIDE;
    if (m_overlayKey != -1) {
        RKGfxPixelFormat format;
        format.SetFromDDPixelFormat(destDesc.pixelFormat);
        uint32_t pixel = format.ColourToPixel(static_cast<uint32_t>(m_overlayKey));
        fx.ckDestColorkey = RKSysDDColorKey{pixel, pixel};
        flags |= RKSYS_DDOVER_KEYDESTOVERRIDE;
    }
    RKSysRect s{src.left, src.top, src.right, src.bottom};
    RKSysRect d{dst.left, dst.top, dst.right, dst.bottom};
    m_lastSource = src;
    m_lastDestination = dst;
    return m_overlay->UpdateOverlay(&s, dest, &d, flags, &fx);
}

void RKDXOverlaySurface::PrepareFrame(RKGfxRectSet& set)
{
    int32_t prev = m_current - 1;
    if (prev < 0)
        prev = m_bufferCount - 1;
    m_changed[prev] = set.ToRegion();
    set.AddRegion(m_changed[m_current]);
    if (m_bufferCount == 3)
        set.AddRegion(m_changed[(m_current + 1) % 3]);
}

void RKDXOverlaySurface::Flip()
{
    EndBitsLock();
    if (m_overlay)
        m_overlay->Flip(nullptr, RKSYS_DDFLIP_WAIT);
    if (m_bufferCount > 0)
        m_current = (m_current + 1) % m_bufferCount;
}

void RKDXOverlaySurface::OnWindowPositionChanged(const RKPoint& position, bool force)
{
    m_clientOrigin = position;
    if (force) {
        try {
            Create(m_rect);
        } catch (const RKGfxSurfaceInitFailedException&) {
        }
    } else {
        UpdateOverlay();
    }
}

void RKDXOverlaySurface::SetOriginAndUpdate(const RKPoint& origin)
{
    m_clientOrigin = origin;
    UpdateOverlay();
}

IRKUnknown* RKCreateDXOverlaySurface(void* session)
{
    auto* s = new RKDXOverlaySurface(nullptr, static_cast<IRKGfxSession*>(session));
    return static_cast<IRKGfxSurface*>(s);
}
