#include "rklib2/RKVideoLib/RKDummyDXVideoStream.h"

#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"

bool RKDummyDXVideoStream::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKDummyDXVideoStream)
        return Answer(static_cast<IRKDummyDXVideoStream*>(this), out);
    return RKDXVideoStream::QueryInterface(iid, out);
}

void RKDummyDXVideoStream::SetSourceSurface(IRKGfxSurface* surface)
{
    m_sourceSurface = surface;
    if (!surface) {
        m_frameFormat.reset();
        return;
    }
    surface->GetSession(m_session);
    // Two headers' room holds the zero-filled 44 bytes.
    m_frameFormat.reset(new RKSysBitmapInfoHeader[2]());
    RKSysBitmapInfoHeader& h = m_frameFormat[0];
    const RKRect& bounds = surface->GetRect();
    RKGfxPixelFormat format;
    surface->GetPixelFormat(format);
    h.biSize = 40;
    h.biWidth = bounds.right - bounds.left;
    h.biHeight = bounds.bottom - bounds.top;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(format.bitsPerPixel);
    m_frameRect = bounds;
    RegisterWindowPositionNotify();
    m_frameReady = true;
    SetMode(m_preferredMode, false);
    if (m_owner)
        m_owner->UpdateRect();
}

bool RKDummyDXVideoStream::PrepareMode()
{
    m_videoSurface.Release();
    if (m_mode == kSessionOverlay) {
        if (!EnterSessionOverlay())
            return false;
        // The session's overlay shows the source surface itself.
        m_videoSurface = m_sourceSurface;
        return true;
    }
    if (m_mode == kOffscreenFallback || m_mode == kOffscreen) {
        m_videoSurface = m_sourceSurface;
        return true;
    }
    return false;
}

bool RKDummyDXVideoStream::IsTransparent()
{
    if (m_sourceSurface && m_sourceSurface->GetAlphaMode() == 1)
        return true;
    return RKVideoStream::IsTransparent();
}

void RKDummyDXVideoStream::Close()
{
    m_sourceSurface.Release();
    // The source belongs to its giver: the base must not close it.
    m_videoSurface.Release();
    RKDXVideoStream::Close();
}

IRKUnknown* RKCreateDummyDXVideoStream(void*)
{
    return static_cast<IRKVideoStream*>(new RKDummyDXVideoStream);
}
