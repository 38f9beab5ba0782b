#include "rklib2/RKVideoLib/RKDXVideoStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/RKSysClock.h"
#include "platform/RKSysDDPixelFormat.h"
#include "platform/RKSysMediaStream.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/IRKDXFlipSurface.h"
#include "rklib2/RKGfxLib2/IRKDXSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKDirectDrawCaps.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

bool RKDXVideoStream::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKDXVideoStream)
        return Answer(static_cast<IRKDXVideoStream*>(this), out);
    if (iid == IID_IRKGfxWindowPositionChangeNotify)
        return Answer(static_cast<IRKGfxWindowPositionChangeNotify*>(this), out);
    return RKVideoStream::QueryInterface(iid, out);
}

void RKDXVideoStream::RegisterWindowPositionNotify()
{
    if (m_session && !m_listening) {
        m_session->AddWindowPositionNotify(this);
        m_listening = true;
    }
}

void RKDXVideoStream::UnregisterWindowPositionNotify()
{
    if (m_session && m_listening)
        m_session->RemoveWindowPositionNotify(this);
    m_listening = false;
}

void RKDXVideoStream::SetMode(int32_t mode, bool force)
{
    if (mode == m_mode && !force)
        return;
    m_overlayPlaced = false;
    if (m_mode == kSessionOverlay)
        LeaveSessionOverlay();
    m_mode = mode;
    for (;;) {
        if (m_owner)
            m_owner->SetDirectOutput(m_mode == kOverlay || m_mode == kSessionOverlay);
        if (m_mode == kNone)
            break;
        if (PrepareMode()) {
            if (m_owner)
                m_owner->UpdateAxisAlignment();
            break;
        }
        if (m_mode == kOverlay)
            m_mode = kSessionOverlay;
        else if (m_mode == kSessionOverlay)
            m_mode = kOffscreenFallback;
        else
            m_mode = kNone;
    }
    if (m_owner)
        m_owner->OnVideoRectChanged(m_displayRect);
}

void RKDXVideoStream::FreeOverlay()
{
    if (!m_overlaySurface)
        return;
    RKInterfacePtr<IRKGfxSurface> surface;
    if (m_overlaySurface->QueryInterface(IID_IRKGfxSurface, surface.GetVoidAddressOf()))
        surface->Close();
    m_overlaySurface.Release();
}

void RKDXVideoStream::DropVideoSurface()
{
    if (!m_videoSurface)
        return;
    // The overlay itself may be the video surface: it is freed with the overlay.
    RKInterfacePtr<IRKDXOverlaySurface> overlay;
    if (!m_videoSurface->QueryInterface(IID_IRKDXOverlaySurface, overlay.GetVoidAddressOf()))
        m_videoSurface->Close();
    m_videoSurface.Release();
}

bool RKDXVideoStream::CreateVideoSurface(int32_t firstFormat, bool overlayOnly)
{
    FreeOverlay();
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKDXOverlaySurface> overlay;
    if (!app || !app->CreateInstance(CLSID_RKDXOverlaySurface, IID_IRKDXOverlaySurface, overlay, m_session.Get()) ||
        !overlay)
        return false;
    const RKRect r(0, 0, m_frameRect.right - m_frameRect.left, m_frameRect.bottom - m_frameRect.top);
    const int32_t n = overlay->GetFormatCount();
    // A display without overlay formats has nothing to try.
    if (n <= 0)
        return false;
    RKInterfacePtr<IRKGfxSurface> overlaySurface;
    overlay->QueryInterface(IID_IRKGfxSurface, overlaySurface.GetVoidAddressOf());
    for (int32_t k = firstFormat; k < n + 2; ++k) {
        try {
            overlay->CreateWithFormat(r, k % n);
            m_overlayKey = kOverlayKey;
            overlay->SetOverlayColorKey(m_overlayKey);
            overlay->SetDestinationRect(m_overlayRect);
            m_overlaySurface = overlay;
            if (!overlayOnly) {
                RKSysDDPixelFormat pf{};
                RKInterfacePtr<IRKDXSurface> dx;
                if (overlay->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf()))
                    dx->GetDirectDrawPixelFormat(pf);
                if (k < n && (pf.dwFlags & RKSYS_DDPF_FOURCC) != 0 && pf.dwFourCC != 0 && overlaySurface) {
                    m_videoSurface = overlaySurface;
                    m_copyToOverlay = false;
                } else {
                    m_copyToOverlay = true;
                    RKInterfacePtr<IRKGfxSurface> video;
                    if (!app->CreateInstance(CLSID_RKDXSurface, IID_IRKGfxSurface, video, m_session.Get()) || !video)
                        throw RKGfxSurfaceInitFailedException(nullptr);
                    RKInterfacePtr<IRKDXSurface> vdx;
                    video->QueryInterface(IID_IRKDXSurface, vdx.GetVoidAddressOf());
                    if (!vdx)
                        throw RKGfxSurfaceInitFailedException(video.Get());
                    if (k < n) {
                        vdx->SetMemoryPlacement(1);
                        try {
                            vdx->CreateWithPixelFormat(m_frameRect, pf);
                        } catch (const RKGfxSurfaceInitFailedException&) {
                            vdx->SetMemoryPlacement(2);
                            vdx->CreateWithPixelFormat(m_frameRect, pf);
                        }
                    } else {
                        RKSysDDPixelFormat rgb{};
                        rgb.dwSize = sizeof(RKSysDDPixelFormat);
                        rgb.dwFlags = RKSYS_DDPF_RGB;
                        rgb.dwRGBBitCount = 24;
                        rgb.dwRBitMask = 0xFF0000;
                        rgb.dwGBitMask = 0xFF00;
                        rgb.dwBBitMask = 0xFF;
                        vdx->CreateWithPixelFormat(m_frameRect, rgb);
                    }
                    m_videoSurface = video;
                }
            }
            return true;
        } catch (const RKGfxSurfaceInitFailedException&) {
            m_overlaySurface.Release();
            continue;
        }
    }
    if (overlaySurface)
        overlaySurface->Close();
    m_overlaySurface.Release();
    return false;
}

bool RKDXVideoStream::CreateOffscreenSurface()
{
    RKApp* app = RKApp::GetCurrent();
    if (!m_videoSurface) {
        if (!app || !app->CreateInstance(CLSID_RKDXSurface, IID_IRKGfxSurface, m_videoSurface, m_session.Get()) ||
            !m_videoSurface)
            return false;
    }
    if ((m_mode == kOverlay || m_mode == kSessionOverlay) && m_session) {
        const RKDirectDrawCaps* caps = m_session->GetCaps();
        bool screenInVideo = false;
        if (RKInterfacePtr<IRKGfxScreen> screen = m_session->GetScreen()) {
            RKInterfacePtr<IRKGfxSurface> primary;
            screen->GetPrimarySurface(primary);
            RKInterfacePtr<IRKDXSurface> dx;
            if (primary && primary->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf()))
                screenInVideo = dx->IsInVideoMemory();
        }
        RKInterfacePtr<IRKDXSurface> vdx;
        if (caps && caps->GetStretchBltCaps(1, 1) && screenInVideo &&
            m_videoSurface->QueryInterface(IID_IRKDXSurface, vdx.GetVoidAddressOf()))
            vdx->SetMemoryPlacement(1);
    }
    try {
        m_videoSurface->Create(m_frameRect);
    } catch (const RKGfxSurfaceInitFailedException&) {
        m_videoSurface.Release();
        return false;
    }
    m_frameReady = false;
    return true;
}

bool RKDXVideoStream::EnterSessionOverlay()
{
    m_overlayKey = kSessionOverlayKey;
    if (!m_session || !m_session->BeginColorKey(&m_overlayKey, false)) {
        m_overlayImage.Release();
        return false;
    }
    m_inSessionOverlay = true;
    if (CreateOffscreenSurface() && m_owner) {
        m_owner->SetDirectOutput(true);
        m_owner->CreateCopy(m_overlayImage);
        return true;
    }
    m_session->EndColorKey();
    m_inSessionOverlay = false;
    m_overlayImage.Release();
    return false;
}

void RKDXVideoStream::LeaveSessionOverlay()
{
    if (m_overlayImage) {
        // The copy lets its floating drawable go when it is closed.
        RKInterfacePtr<IRKGfxImage> image;
        if (m_overlayImage->QueryInterface(IID_IRKGfxImage, image.GetVoidAddressOf()) && image)
            image->Close();
        m_overlayImage.Release();
    }
    if (m_session && m_inSessionOverlay)
        m_session->EndColorKey();
    m_inSessionOverlay = false;
}

RKRect RKDXVideoStream::ScreenRect(const RKRect& rect, const RKGfxTransformChain* transform) const
{
    if (!transform)
        return rect;
    // The corners are edges here, not pixel positions: an area's bounds of
    // points would add a pixel on the right and at the bottom, and the
    // overlay would be stretched past the key painted for it.
    float xy[8] = {float(rect.left),  float(rect.top),    float(rect.right), float(rect.top),
                   float(rect.right), float(rect.bottom), float(rect.left),  float(rect.bottom)};
    transform->TransformPoints(xy, 4);
    RKFloatRect edges(xy[0], xy[1], xy[0], xy[1]);
    for (int32_t i = 1; i < 4; ++i) {
        edges.left = std::min(edges.left, xy[2 * i]);
        edges.right = std::max(edges.right, xy[2 * i]);
        edges.top = std::min(edges.top, xy[2 * i + 1]);
        edges.bottom = std::max(edges.bottom, xy[2 * i + 1]);
    }
    return RKGfxObjectRect::EnclosingRect(edges);
}

void RKDXVideoStream::MoveOrigin(bool forward)
{
    if (!m_videoSurface || (m_frameRect.left == 0 && m_frameRect.top == 0))
        return;
    const int32_t sign = forward ? -1 : 1;
    m_videoSurface->OffsetRect(RKPoint(sign * m_frameRect.left, sign * m_frameRect.top));
}

void RKDXVideoStream::Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                           const RKGfxDrawRequest& state)
{
    if (!m_frameReady || !target)
        return;
    RKRect screen;
    if (m_mode == kOverlay || m_mode == kSessionOverlay) {
        screen = ScreenRect(rect, transform);
        m_overlayRect = screen;
        if (m_mode == kOverlay && m_overlaySurface) {
            m_overlaySurface->Show();
            m_overlayPlaced = true;
            m_overlaySurface->SetDestinationRect(screen);
            CheckOverlay();
        }
        if (m_overlayKey != -1)
            PaintOverlayKey(target, state, screen);
        return;
    }
    if (m_mode == kOffscreenFallback || m_mode == kOffscreen) {
        if (!m_videoSurface || DrawFrameStraight(target, rect, transform, state))
            return;
        SettleFrame();
        MoveOrigin(true);
        if (m_videoSurface->GetAlphaMode() == 1 && m_keyColor != -1)
            m_videoSurface->AlphaFromColourKey(rect, uint32_t(m_keyColor), m_keyTolerance);
        BlitFrame(m_videoSurface.Get(), target, rect, transform, state);
        MoveOrigin(false);
    }
}

void RKDXVideoStream::PaintOverlayKey(IRKGfxDrawTarget* target, const RKGfxDrawRequest& state, const RKRect& screen)
{
    RKGfxRegion region(state.updateRegion);
    region.ClipToRect(screen);
    if (region.IsEmpty())
        return;
    RKInterfacePtr<IRKDXSurface> dx;
    RKInterfacePtr<IRKGfxSurface> surface;
    if (target->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf())) {
        dx->ColorFillRegion(region, uint32_t(m_overlayKey));
    } else if (target->QueryInterface(IID_IRKGfxSurface, surface.GetVoidAddressOf())) {
        int32_t count = 0;
        const RKRect* rects = region.GetRects(&count);
        for (int32_t i = 0; rects && i < count; ++i) {
            RKRect r = rects[i];
            r.left = std::max(r.left, screen.left);
            r.top = std::max(r.top, screen.top);
            r.right = std::min(r.right, screen.right);
            r.bottom = std::min(r.bottom, screen.bottom);
            if (r.right > r.left && r.bottom > r.top)
                surface->FillRect(r, uint32_t(m_overlayKey));
        }
    }
    if (target->HasAlphaPlane()) {
        RKInterfacePtr<IRKAlphaSurface> plane;
        target->GetAlphaPlane(plane);
        if (plane)
            plane->FillRegion(region, 255);
    }
}

void RKDXVideoStream::DrawToTarget(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                                   int32_t)
{
    if (!m_frameReady || !target || !m_videoSurface)
        return;
    RKGfxDrawRequest state{RKGfxRegion(target->GetRect()), 255};
    if ((m_mode == kOffscreenFallback || m_mode == kOffscreen) && DrawFrameStraight(target, rect, transform, state))
        return;
    SettleFrame();
    MoveOrigin(true);
    BlitFrame(m_videoSurface.Get(), target, rect, transform, state);
    MoveOrigin(false);
}

bool RKDXVideoStream::DrawStraight(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                                   const RKGfxDrawRequest& state, RKSysMediaPicture p,
                                   const std::function<bool(const RKSysMediaPicture&)>& convert)
{
    // Only where the copy from the surface would be a plain copy of every
    // pixel of the frame into memory whose rows the converter would write
    // as it writes the surface's: then the bytes are the same.
    if (!m_frameReady || !m_videoSurface || !target || state.opacity != 255)
        return false;
    if (m_mode != kOffscreen && m_mode != kOffscreenFallback)
        return false;
    if (m_frameRect.left != 0 || m_frameRect.top != 0 || m_videoSurface->GetAlphaMode() != 0 || HasColorKey())
        return false;
    const RKRect whole(0, 0, m_frameRect.right, m_frameRect.bottom);
    if (!(rect == whole) || target->HasAlphaPlane())
        return false;
    RKPoint offset(0, 0);
    if (transform) {
        if (transform->GetKindFlags() > 1)
            return false;
        RKFloatPoint t;
        transform->GetTranslation(t);
        if (!(std::fabs(t.x) < 1e9f && std::fabs(t.y) < 1e9f) || t.x != float(int32_t(t.x)) ||
            t.y != float(int32_t(t.y)))
            return false;
        offset = RKPoint(int32_t(t.x), int32_t(t.y));
    }
    const RKRect d = whole + offset;
    const RKRect bounds = target->GetRect();
    if (!bounds.ContainsRect(d))
        return false;
    if (!state.updateRegion.CoversRect(d))
        return false;
    RKInterfacePtr<IRKDIBSurface> dib;
    if (!target->QueryInterface(IID_IRKDIBSurface, dib.GetVoidAddressOf()) || !dib)
        return false;
    RKGfxPixelFormat targetFormat, surfaceFormat;
    target->GetPixelFormat(targetFormat);
    m_videoSurface->GetPixelFormat(surfaceFormat);
    if (targetFormat.fourCC != 0 || surfaceFormat.fourCC != 0 || targetFormat.GetDepth() != surfaceFormat.GetDepth() ||
        surfaceFormat.bitsPerPixel < 8)
        return false;
    const uint8_t* bits = static_cast<const uint8_t*>(dib->GetBits());
    const uint64_t size = dib->GetBitsBytes();
    RKDibLockScope lock(target, d, 0);
    RKGfxPixelBuffer* buffer = lock.GetBuffer();
    if (!buffer || !bits || buffer->pitch <= 0)
        return false;
    p.data = buffer->GetPixelAddress(d.left, d.top);
    p.pitch = buffer->pitch;
    const int32_t bytesPerPixel = (p.bitsPerPixel + 7) / 8;
    const int64_t row = int64_t(p.width) * bytesPerPixel;
    if (p.data < bits || p.pitch < row || p.height <= 0)
        return false;
    const uint64_t end = uint64_t(p.data - bits) + uint64_t(p.pitch) * uint64_t(p.height - 1) + uint64_t(row);
    if (end > size)
        return false;
    // Whole rows only: the converter may write a row's padding.
    if (p.pitch == row) {
        p.slack = size_t(size - end);
        if (RKSysMediaStream::ConvertsInPlace(p))
            return convert(p);
    }
    // Other rows get the converter's own picture row by row, as the copy
    // from the surface would: no surface filled first.
    RKSysMediaPicture own = p;
    own.pitch = int32_t((row + 63) & ~int64_t(63));
    own.slack = RKSysMediaStream::kConverterSlack;
    const size_t bytes = size_t(own.pitch) * size_t(p.height) + own.slack + 64;
    if (m_straightRows.size() < bytes)
        m_straightRows.resize(bytes);
    const uintptr_t at = reinterpret_cast<uintptr_t>(m_straightRows.data());
    own.data = m_straightRows.data() + ((64 - at % 64) % 64);
    if (!RKSysMediaStream::ConvertsInPlace(own) || !convert(own))
        return false;
    for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(p.data + ptrdiff_t(y) * p.pitch, own.data + ptrdiff_t(y) * own.pitch, size_t(row));
    return true;
}

void RKDXVideoStream::UpdateOverlay()
{
    if (!m_overlaySurface)
        return;
    if (m_copyToOverlay && m_videoSurface) {
        SettleFrame();
        RKInterfacePtr<IRKGfxSurface> overlay;
        if (m_overlaySurface->QueryInterface(IID_IRKGfxSurface, overlay.GetVoidAddressOf())) {
            MoveOrigin(true);
            const RKRect whole(0, 0, m_frameRect.right - m_frameRect.left, m_frameRect.bottom - m_frameRect.top);
            m_videoSurface->DrawAt(overlay.Get(), whole, RKPoint(0, 0), RKGfxRegion(whole), 255,
                                   RKGfxDrawIgnoreSourceAlpha);
            MoveOrigin(false);
        }
    }
    RKInterfacePtr<IRKDXFlipSurface> flip;
    if (m_overlaySurface->QueryInterface(IID_IRKDXFlipSurface, flip.GetVoidAddressOf()))
        flip->Flip();
}

void RKDXVideoStream::CheckOverlay()
{
    const uint32_t now = RKSysTimeGetTime();
    if (!m_troublePending)
        m_troubleSince = now;
    if (!m_overlaySurface)
        return;
    m_overlaySurface->Show();
    const bool shown = m_overlaySurface->UpdateOverlay() >= 0;
    if (shown) {
        m_troublePending = false;
    } else if (now - m_troubleSince > kOverlayGraceMs) {
        m_troublePending = false;
        SetMode(kSessionOverlay, false);
    } else {
        m_troublePending = true;
    }
}

bool RKDXVideoStream::RetryMode()
{
    RKInterfacePtr<IRKDXSurface> dx;
    if (m_videoSurface && m_videoSurface->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf())) {
        if (RKSysDDSurface* surface = dx->GetDirectDrawSurface())
            if (surface->IsLost() != RKSYS_DD_OK)
                surface->Restore();
    }
    if (m_troublePending) {
        CheckOverlay();
        if (m_troublePending)
            return true;
    }
    if (m_retryCount >= 0 && m_retryCount <= 4) {
        SetMode(m_preferredMode, true);
        if (m_mode == m_preferredMode) {
            m_retryCount = -1;
        } else {
            ++m_retryCount;
            return true;
        }
    }
    return false;
}

void RKDXVideoStream::SetRect(const RKRect& rect)
{
    if (rect == m_displayRect)
        return;
    const bool sameSize = rect.right - rect.left == m_displayRect.right - m_displayRect.left &&
                          rect.bottom - rect.top == m_displayRect.bottom - m_displayRect.top;
    m_displayRect = rect;
    if (sameSize) {
        RKInterfacePtr<IRKDXOverlaySurface> overlay;
        if (m_mode == kOverlay && m_videoSurface &&
            m_videoSurface->QueryInterface(IID_IRKDXOverlaySurface, overlay.GetVoidAddressOf()))
            overlay->SetDestinationRect(m_displayRect);
        return;
    }
    SetMode(m_preferredMode, false);
}

void RKDXVideoStream::OnWindowPositionChanged(const RKPoint& value, bool force)
{
    if (force) {
        SetMode(m_preferredMode, true);
        if (m_mode == m_preferredMode) {
            m_retryCount = -1;
        }
        CheckOverlay();
        return;
    }
    if (m_mode != kOverlay || !m_overlayPlaced || !m_overlaySurface)
        return;
    RKInterfacePtr<IRKGfxWindowPositionChangeNotify> notify;
    if (m_overlaySurface->QueryInterface(IID_IRKGfxWindowPositionChangeNotify, notify.GetVoidAddressOf()))
        notify->OnWindowPositionChanged(value, force);
    CheckOverlay();
}

void RKDXVideoStream::SetOwner(IRKGfxVideoStreamImage* owner)
{
    RKVideoStream::SetOwner(owner);
    if (owner)
        owner->SetDirectOutput(m_mode == kOverlay || m_mode == kSessionOverlay);
}

void RKDXVideoStream::Close()
{
    FreeOverlay();
    if (m_mode == kSessionOverlay)
        LeaveSessionOverlay();
    UnregisterWindowPositionNotify();
    DropVideoSurface();
}
