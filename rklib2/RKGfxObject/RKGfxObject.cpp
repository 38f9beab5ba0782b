#include "rklib2/RKGfxObject/RKGfxObject.h"

#include <cmath>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace RKGfxObjectDetail {

// The host's context part; null without a host or when it has none.
RKInterfacePtr<IRKGfxDrawContext> ContextOf(IRKGfxDrawContextHost* host)
{
    RKInterfacePtr<IRKGfxDrawContext> context;
    if (host)
        host->QueryInterface(IID_IRKGfxDrawContext, context.GetVoidAddressOf());
    return context;
}

} // namespace RKGfxObjectDetail

RKGfxObject::~RKGfxObject()
{
    // Released without the detach notifications.
    m_cache.Release();
    m_sizeSource.Release();
    m_host.Release();
}

const RKGfxObjectRect& RKGfxObject::EmptyArea()
{
    static const RKGfxObjectRect empty;
    return empty;
}

const RKGfxTransformChain& RKGfxObject::IdentityChain()
{
    static const RKGfxTransformChain identity;
    return identity;
}

bool RKGfxObject::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKGfxDrawContextClient))
        return Answer(static_cast<IRKGfxDrawContextClient*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxObject))
        return Answer(static_cast<IRKGfxObject*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxObjectSizeNotify))
        return Answer(static_cast<IRKGfxObjectSizeNotify*>(this), out);
    if (RKUnknown::QueryInterface(iid, out))
        return true;
    // The drawable also answers for its own draw context.
    if (m_host)
        return m_host->QueryInterface(iid, out);
    return false;
}

bool RKGfxObject::Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* sizeSource)
{
    m_sizeSource = sizeSource;
    if (m_sizeSource)
        m_sizeSource->AddSizeNotify(static_cast<IRKGfxObjectSizeNotify*>(this));
    return AttachTo(group);
}

bool RKGfxObject::AttachTo(IRKGfxDrawContextGroup* group)
{
    m_host.Release();
    if (!group || !group->CreateChildAndQuery(CLSID_RKGfxDrawContextHost, IID_IRKGfxDrawContextHost,
                                              m_host.GetVoidAddressOf()) ||
        !m_host) {
        m_host.Release();
        return false;
    }
    m_host->SetClient(static_cast<IRKGfxDrawContextClient*>(this));
    static_cast<IRKGfxObject*>(this)->SetDepth(m_depth);
    if (m_hideCount == 0) {
        static_cast<IRKGfxObject*>(this)->Show(true);
    } else if (auto context = RKGfxObjectDetail::ContextOf(m_host.Get())) {
        context->Hide(true);
    }
    if (m_cacheMode == kCacheWhole || m_cacheMode == kCacheByKind) {
        int32_t mode = m_cacheMode;
        m_cacheMode = kNoCache;
        SetCacheMode(mode);
    }
    return true;
}

void RKGfxObject::Close()
{
    // Held while the host lets go of its client.
    RKInterfacePtr<IRKGfxObject> self(static_cast<IRKGfxObject*>(this));
    while (m_hideCount != 0)
        static_cast<IRKGfxObject*>(this)->Show(false);
    if (m_cache) {
        m_cache->Close();
        m_cache.Release();
    }
    if (m_host) {
        RKInterfacePtr<IRKGfxDrawContextHost> host = std::move(m_host);
        host->RemoveClient(static_cast<IRKGfxDrawContextClient*>(this));
        host->Close();
    }
    if (m_sizeSource) {
        RKInterfacePtr<IRKGfxGetObjectSize> source = std::move(m_sizeSource);
        source->RemoveSizeNotify(static_cast<IRKGfxObjectSizeNotify*>(this));
    }
}

void RKGfxObject::SetDepth(int32_t depth)
{
    m_depth = depth;
    if (auto context = RKGfxObjectDetail::ContextOf(m_host.Get()))
        context->SetDepth(int16_t(uint16_t(uint32_t(depth))), true);
}

void RKGfxObject::Hide()
{
    if (m_hideCount == 0)
        if (auto context = RKGfxObjectDetail::ContextOf(m_host.Get()))
            context->Hide(true);
    ++m_hideCount;
}

void RKGfxObject::Show(bool all)
{
    if (m_hideCount == 1 || all)
        if (auto context = RKGfxObjectDetail::ContextOf(m_host.Get()))
            context->Show(true);
    if (m_hideCount > 0)
        --m_hideCount;
    if (all)
        m_hideCount = 0;
}

void RKGfxObject::GetDrawContext(RKInterfacePtr<IRKGfxDrawContextHost>& out)
{
    out = m_host;
}

void RKGfxObject::OnObjectSizeChanged(IRKGfxGetObjectSize* source)
{
    (void)source;
    MarkChanged(0xFF);
}

void RKGfxObject::MarkChanged(uint32_t flags)
{
    if (auto context = RKGfxObjectDetail::ContextOf(m_host.Get()))
        context->SetChangedFlags(flags);
}

void RKGfxObject::Invalidate()
{
    m_cacheDirty = true;
    // The client rectangle is already through the host's transform: the
    // host takes it as it stands (its InvalidateRect would transform it a
    // second time).
    RKRect r;
    static_cast<IRKGfxDrawContextClient*>(this)->GetBounds(r);
    if (m_host)
        m_host->InvalidateDeviceRect(r);
}

const RKGfxObjectRect& RKGfxObject::GetArea()
{
    if (!m_sizeSource)
        return EmptyArea();
    return m_sizeSource->GetObjectRect();
}

void RKGfxObject::GetBounds(RKRect& out)
{
    if (!m_host) {
        out = RKRect(0, 0, 0, 0);
        return;
    }
    m_clientArea = GetArea();
    if (RKGfxTransformChain* chain = m_host->GetTransformChain())
        m_clientArea.Transform(*chain);
    out = m_clientArea.GetOuterRect();
}

void RKGfxObject::Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request)
{
    if (!m_host)
        return;
    RKGfxTransformChain* hostChain = m_host->GetTransformChain();
    const RKGfxTransformChain& chain = hostChain ? *hostChain : IdentityChain();
    switch (m_cacheMode) {
    case kNoCache:
        DrawRequest(target, chain, request);
        break;
    case kCacheWhole: {
        if (!m_cache)
            return;
        RKGfxObjectRect area = GetArea();
        RKRect r = area.GetOuterRect();
        const RKRect& current = m_cache->GetRect();
        if (r.Width() != current.Width() || r.Height() != current.Height()) {
            m_cache->Create(r);
            m_cacheDirty = true;
        }
        RKFloatPoint t;
        chain.GetTranslation(t);
        RKFloatPoint offset(t.x - std::trunc(t.x), t.y - std::trunc(t.y));
        if (m_cacheDirty) {
            RefreshCache(offset);
            m_cacheDirty = false;
        }
        m_cache->Draw(target, m_cache->GetRect(), chain, request, 0);
        break;
    }
    case kCacheByKind: {
        if (!m_cache)
            return;
        RKRect rect = m_cache->GetRect();
        if (m_cacheRefresh == 1) {
            m_cacheDirty = false;
        } else if (m_cacheRefresh == 2 || m_cacheRefresh == 3) {
            UpdateCache(chain, rect);
            m_cacheDirty = false;
        }
        m_cache->Draw(target, m_cache->GetRect(), IdentityChain(), request, 0);
        break;
    }
    default:
        break;
    }
}

void RKGfxObject::RefreshCache(const RKFloatPoint& offset)
{
    RKRect r = m_cache->GetRect();
    if (RKGfxDC* dc = m_cache->GetDC(false)) {
        dc->FillRect(r, 0xFFFFFF);
        m_cache->ReleaseDC();
    }
    RKInterfacePtr<IRKAlphaSurface> plane;
    m_cache->GetAlphaSurface(plane);
    if (plane)
        plane->FillRect(r, 0);
    RKGfxTransform move;
    move.Offset(offset.x, offset.y, 0.0f);
    RKGfxTransformChain chain;
    move.GetChain(chain);
    RKGfxDrawRequest request(RKGfxRegion(r), 255);
    DrawRequest(m_cache.Get(), chain, request);
    m_cacheDirty = false;
}

void RKGfxObject::SetCacheMode(int32_t mode)
{
    if (mode == m_cacheMode)
        return;
    if (m_host) {
        if (mode == kNoCache) {
            if (m_cache) {
                m_cache->Close();
                m_cache.Release();
            }
        } else if (mode == kCacheWhole || mode == kCacheByKind) {
            if (!m_cache) {
                RKInterfacePtr<IRKGfxSession> session;
                m_host->GetSession(session);
                if (session)
                    m_cache = session->CreateSurface();
            }
            if (m_cache) {
                m_cache->SetAlphaMode(1);
                if (mode == kCacheWhole) {
                    try {
                        m_cache->Create(GetArea().GetOuterRect());
                    } catch (...) {
                        // No pixels for the cache: nothing is drawn through it.
                        m_cache.Release();
                    }
                }
                m_cacheDirty = true;
            }
        }
    }
    m_cacheMode = mode;
}

void RKGfxObject::CopyState(const RKGfxObject& other)
{
    m_depth = other.m_depth;
    m_tag = other.m_tag;
    m_cacheMode = other.m_cacheMode;
    m_sizeSource = other.m_sizeSource;
    m_hideCount = other.m_hideCount;
}

void RKGfxObject::DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                              const RKGfxDrawRequest& request)
{
    RKGfxRegion rest(request.updateRegion);
    if (!request.layer1Region.IsEmpty()) {
        DrawRegion(target, chain, request.layer1Region, kLayer1);
        rest.Subtract(request.layer1Region);
    }
    if (!request.layer2Region.IsEmpty()) {
        DrawRegion(target, chain, request.layer2Region, kLayer2);
        rest.Subtract(request.layer2Region);
    }
    if (!rest.IsEmpty())
        DrawRegion(target, chain, rest, kLayerPlain);
}

void RKGfxObject::DrawRegion(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKGfxRegion& region,
                             int32_t layer)
{
    int32_t n = 0;
    const RKRect* rects = region.GetRects(&n);
    for (int32_t i = 0; i < n; ++i)
        DrawRect(target, chain, rects[i], layer);
}

void RKGfxObject::DrawRect(IRKGfxDrawTarget*, const RKGfxTransformChain&, const RKRect&, int32_t) {}

void RKGfxObject::UpdateCache(const RKGfxTransformChain&, const RKRect&) {}
