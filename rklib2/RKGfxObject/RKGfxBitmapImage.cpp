#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"

#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

RKGfxBitmapImage::~RKGfxBitmapImage()
{
    if (m_ownsSurface && m_surface)
        m_surface->Close();
    m_surface.Release();
    m_source.Release();
}

bool RKGfxBitmapImage::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKGfxBitmapImage))
        return Answer(static_cast<IRKGfxBitmapImage*>(this), out);
    return RKGfxImageBase::QueryInterface(iid, out);
}

void RKGfxBitmapImage::SetSurface(RKInterfacePtr<IRKGfxSurface> surface, bool owns)
{
    m_surface = surface;
    m_ownsSurface = owns;
}

void RKGfxBitmapImage::SetSource(IRKGfxBitmapImageSrc* source)
{
    RKInterfacePtr<IRKGfxBitmapImageSrc> held(source);
    m_source = held;
}

void RKGfxBitmapImage::GetSurface(RKInterfacePtr<IRKGfxSurface>& out)
{
    out = m_surface;
}

void RKGfxBitmapImage::Draw(IRKGfxDrawTarget* target, const RKRect& source, const RKGfxTransformChain& chain,
                            const RKGfxDrawRequest& request)
{
    if (m_surface)
        m_surface->Draw(target, source, chain, request, 0);
}

void RKGfxBitmapImage::GetRect(RKRect& out)
{
    if (m_surface)
        out = m_surface->GetRect();
}

void RKGfxBitmapImage::Close()
{
    if (!m_surface)
        return;
    m_surface->Close();
    m_surface.Release();
}

void RKGfxBitmapImage::GetOpaqueRegion(RKGfxRegion& region)
{
    if (m_surface && !m_surface->HasAlphaPlane())
        region.SetInfinite();
}

bool RKGfxBitmapImage::Load()
{
    if (!m_surface && m_source) {
        RKInterfacePtr<IRKGfxSession> session;
        if (!GetListeners().empty()) {
            RKInterfacePtr<IRKGfxObject> object;
            if (GetListeners().front()->QueryInterface(IID_IRKGfxObject, object.GetVoidAddressOf()) && object) {
                RKInterfacePtr<IRKGfxDrawContextHost> host;
                object->GetDrawContext(host);
                if (host)
                    host->GetSession(session);
            }
        }
        m_source->CreateSurface(m_surface, session.Get());
    }
    if (!m_surface)
        return false;
    return AddLoad();
}

void RKGfxBitmapImage::Unload()
{
    RemoveLoad();
    if (IsLoaded())
        return;
    DropSurface();
}

void RKGfxBitmapImage::DropSurface()
{
    if (m_ownsSurface && m_surface)
        m_surface->Close();
    m_surface.Release();
}

void RKGfxBitmapImage::ReleaseSurfaces(int32_t flags, IRKGfxImageObject*)
{
    if (!(flags & 2))
        return;
    m_surface.Release();
    if (IsLoaded()) {
        Unload();
        Load();
    }
}

IRKUnknown* RKCreateGfxBitmapImage(void*)
{
    return static_cast<IRKGfxImage*>(new RKGfxBitmapImage);
}
