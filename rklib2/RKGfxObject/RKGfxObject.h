#pragma once
// The base of every layered drawable. A drawable makes its own draw context
// under the group it is attached to, is that context's client, takes its
// area from a shared size source and paints the rectangles of each draw
// request. Optionally it paints through an off-screen cache: mode 1 renders
// the whole area once and composites it with the drawable's transform,
// mode 2 leaves rendering the cache to the kind.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxDrawContextClient.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"

#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
class IRKGfxSurface;
class IRKGfxDrawTarget;
class RKGfxDrawRequest;
class RKGfxRegion;
class RKGfxTransformChain;

class RKGfxObject : public RKUnknown,
                    public virtual IRKGfxObject,
                    public virtual IRKGfxDrawContextClient,
                    public virtual IRKGfxObjectSizeNotify {
public:
    // Layer codes of the parts of a draw request.
    enum : int32_t { kLayerPlain = 0, kLayer1 = 1, kLayer2 = 2 };
    enum : int32_t { kNoCache = 0, kCacheWhole = 1, kCacheByKind = 2 };

    RKGfxObject() = default;
    ~RKGfxObject() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKGfxObject
    bool Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* sizeSource) override;
    void Close() override;
    void SetDepth(int32_t depth) override;
    void SetTag(int32_t tag) override { m_tag = tag; }
    int32_t GetTag() override { return m_tag; }
    void Hide() override;
    void Show(bool all) override;
    void GetDrawContext(RKInterfacePtr<IRKGfxDrawContextHost>& out) override;

    // IRKGfxDrawContextClient
    // The area transformed into target coordinates, enclosed in whole pixels.
    void GetBounds(RKRect& out) override;
    void Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request) override;
    void UpdateDrawState(RKGfxDrawContextState& state) override { (void)state; }
    void Detach() override { Close(); }
    void ReleaseSurfaces(uint32_t flags) override { (void)flags; }
    void OnTransformChanged(uint32_t changes) override { (void)changes; }

    // IRKGfxObjectSizeNotify
    void OnObjectSizeChanged(IRKGfxGetObjectSize* source) override;

    int32_t GetDepth() const { return m_depth; }
    int32_t GetHideCount() const { return m_hideCount; }
    int32_t GetCacheMode() const { return m_cacheMode; }
    bool IsCacheDirty() const { return m_cacheDirty; }
    IRKGfxSurface* GetCache() const { return m_cache.Get(); }

    // The drawable's area in its own coordinates; empty without a size source.
    virtual const RKGfxObjectRect& GetArea();

protected:
    // Paints one rectangle (target coordinates) of the update region.
    virtual void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                          int32_t layer);
    // Splits the request: layer 1, layer 2, then the rest with code 0.
    virtual void DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                             const RKGfxDrawRequest& request);
    // Renders a kind-managed cache (mode 2).
    virtual void UpdateCache(const RKGfxTransformChain& chain, const RKRect& rect);

    // The attach without the size source: a host in the group, this as its
    // client, the depth, the hide count and the cache mode applied.
    bool AttachTo(IRKGfxDrawContextGroup* group);
    IRKGfxGetObjectSize* GetSizeSource() const { return m_sizeSource.Get(); }

    void Invalidate();
    void MarkChanged(uint32_t flags);
    void SetCacheMode(int32_t mode);
    void CopyState(const RKGfxObject& other);
    IRKGfxDrawContextHost* GetHost() const { return m_host.Get(); }
    // Mode 2: 1 the cache is current, 2 or 3 render it before every draw.
    int32_t m_cacheRefresh = 1;

    // Each rectangle of the region through DrawRect; a drawable whose every
    // rectangle needs the same setup may do that setup once here.
    virtual void DrawRegion(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKGfxRegion& region,
                            int32_t layer);

private:
    void RefreshCache(const RKFloatPoint& offset);
    static const RKGfxObjectRect& EmptyArea();
    static const RKGfxTransformChain& IdentityChain();

    RKInterfacePtr<IRKGfxDrawContextHost> m_host;
    RKInterfacePtr<IRKGfxGetObjectSize> m_sizeSource;
    int32_t m_depth = 100;
    int32_t m_tag = 0;
    int32_t m_hideCount = 0;
    int32_t m_cacheMode = kNoCache;
    RKInterfacePtr<IRKGfxSurface> m_cache;
    bool m_cacheDirty = true;
    RKGfxObjectRect m_clientArea;
};
