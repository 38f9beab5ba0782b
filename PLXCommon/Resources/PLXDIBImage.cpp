#include "PLXCommon/Resources/PLXDIBImage.h"

#include <cstring>

#include "platform/RKSysDC.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"

namespace PLXDIBImageParts {

// Formats are equal in everything after their first word (the FourCC).
bool SameFormat(const RKGfxPixelFormat& a, const RKGfxPixelFormat& b)
{
    return a.bitsPerPixel == b.bitsPerPixel && a.redMask == b.redMask && a.redShift == b.redShift &&
           a.greenMask == b.greenMask && a.greenShift == b.greenShift && a.blueMask == b.blueMask &&
           a.blueShift == b.blueShift;
}

// The rows of one alpha plane over a rectangle into another's.
void CopyAlpha(IRKGfxDrawTarget* from, IRKGfxDrawTarget* to, const RKRect& r)
{
    RKInterfacePtr<IRKAlphaSurface> source, target;
    from->GetAlphaPlane(source);
    to->GetAlphaPlane(target);
    if (!source || !target)
        return;
    RKGfxSurfaceLock in(source.Get(), r, 1, 0);
    RKGfxSurfaceLock out(target.Get(), r, 1, 0);
    if (!in.GetBits() || !out.GetBits())
        return;
    for (int32_t y = r.top; y < r.bottom; ++y)
        std::memcpy(out.GetBits()->GetPixelAddress(r.left, y), in.GetBits()->GetPixelAddress(r.left, y),
                    size_t(r.Width()));
}

} // namespace PLXDIBImageParts

PLXDIBImage::PLXDIBImage(uint32_t transparentKey, int32_t tolerance, IRKGfxSession* session, const RKRect& sourceRect,
                         int32_t displayMode)
    : m_graphicsSession(session),
      m_transparentKey(transparentKey),
      m_tolerance(tolerance),
      m_sourceRect(sourceRect),
      m_displayMode(displayMode)
{
}

PLXDIBImage::~PLXDIBImage()
{
    FreeSurfaces();
    m_graphicsSession.Release();
}

bool PLXDIBImage::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxBitmapImageSrc))
        return Answer(static_cast<IRKGfxBitmapImageSrc*>(this), out);
    return PLXGfxImage::QueryInterface(iid, out);
}

void PLXDIBImage::FreeSurfaces()
{
    if (m_baseSurface)
        m_baseSurface->Close();
    m_baseSurface.Release();
    for (RKInterfacePtr<IRKGfxSurface>& s : m_converted) {
        if (s)
            s->Close();
        s.Release();
    }
}

void PLXDIBImage::CreateDrawable(RKInterfacePtr<IRKGfxImage>& out)
{
    out.Release();
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxBitmapImage> drawable;
    // An application without the drawables' module (a tool, a test) gets the class itself.
    if (!app || !app->CreateInstance(CLSID_RKGfxBitmapImage, IID_IRKGfxBitmapImage, drawable) || !drawable)
        drawable.Attach(static_cast<IRKGfxBitmapImage*>(new RKGfxBitmapImage));
    drawable->SetSource(static_cast<IRKGfxBitmapImageSrc*>(this));
    drawable->QueryInterface(IID_IRKGfxImage, out.GetVoidAddressOf());
}

bool PLXDIBImage::SetBitmap(RKDIBSurface* dib)
{
    if (!m_graphicsSession || !dib)
        return false;
    FreeSurfaces();
    m_baseSurface = m_graphicsSession->CreateSurface();
    if (!m_baseSurface)
        return false;
    const RKSysBitmapInfo* info = dib->GetBitmapInfo();
    if (!info)
        return false;
    const bool dibAlpha = dib->GetAlphaMode() == 1;
    if (dibAlpha || m_transparentKey != 0xFFFFFFFFu)
        m_baseSurface->SetAlphaMode(1);
    const int32_t w = info->bmiHeader.biWidth;
    const int32_t h = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    const RKRect picture(0, 0, w, h);
    try {
        m_baseSurface->Create(picture);
        RKGfxDC* dc = m_baseSurface->GetDC(false);
        const bool drawn = dc && dc->GetHDC() &&
                           dc->GetHDC()->SetDIBitsToDevice(0, 0, uint32_t(w), uint32_t(h), 0, 0, 0, uint32_t(h),
                                                           dib->GetBits(), info, RKSYS_DIB_RGB_COLORS) != 0;
        m_baseSurface->ReleaseDC();
        if (!drawn)
            return false;
        if (dibAlpha)
            PLXDIBImageParts::CopyAlpha(dib, m_baseSurface.Get(), picture);
        else if (m_transparentKey != 0xFFFFFFFFu)
            m_baseSurface->AlphaFromColourKey(picture, m_transparentKey, m_tolerance);
    } catch (...) {
        return false;
    }
    return true;
}

void PLXDIBImage::CreateSurface(RKInterfacePtr<IRKGfxSurface>& out, IRKGfxSession* session)
{
    using namespace PLXDIBImageParts;
    out.Release();
    const int32_t flag = m_displayMode == 1 ? 1 : 0;
    // An image made without a session (the shell's pictures) builds its
    // first picture in the session that asks.
    if (!m_graphicsSession)
        m_graphicsSession = session;
    if (!m_baseSurface)
        Load();
    m_graphicsSession = session;
    if (m_baseSurface && session) {
        RKGfxPixelFormat own, screen;
        m_baseSurface->GetPixelFormat(own);
        session->GetScreenFormat(screen);
        if (!SameFormat(own, screen) || HasSourceRect()) {
            size_t slot = 0;
            for (; slot < m_converted.size() && m_converted[slot]; ++slot) {
                RKGfxPixelFormat f;
                m_converted[slot]->GetPixelFormat(f);
                if (SameFormat(f, screen)) {
                    out = m_converted[slot];
                    return;
                }
            }
            if (slot == m_converted.size())
                return; // a fifth format: nothing until the next load
            RKInterfacePtr<IRKGfxSurface> made = session->CreateSurface();
            if (!made)
                return;
            const bool alpha = m_baseSurface->GetAlphaMode() == 1;
            if (alpha)
                made->SetAlphaMode(1);
            RKRect r = m_baseSurface->GetRect();
            if (HasSourceRect() && !r.Intersect(m_sourceRect))
                return;
            if (r.IsEmpty())
                return;
            try {
                made->Create(r);
            } catch (const RKGfxSurfaceInitFailedException&) {
                return;
            }
            // A straight copy of the same size, DC to DC in surface
            // coordinates: the surface kinds the sessions make have no
            // drawing of their own into a DC, only the DIB kind does.
            RKGfxDC* from = m_baseSurface->GetDC(false);
            RKGfxDC* to = made->GetDC(false);
            if (from && to)
                from->Blt(to, r, r);
            if (to)
                made->ReleaseDC();
            if (from)
                m_baseSurface->ReleaseDC();
            if (alpha)
                CopyAlpha(m_baseSurface.Get(), made.Get(), r);
            m_converted[slot] = made;
            made->SetTextureMode(flag);
            out = made;
            return;
        }
    }
    if (m_baseSurface)
        m_baseSurface->SetTextureMode(flag);
    out = m_baseSurface;
}
