#pragma once
// The base of every node of the compositing tree: parent and session links,
// visibility, depth, the node's transform and the cached chain to the root,
// the state its parent composes it by, pending change bits and the paths
// that turn a changed area into a region handed to the parent.
#include <cstdint>
#include <memory>

#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextParent.h"
#include "rklib2/RKGfxLib2/IRKGfxInvalidate.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformChangeNotify.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKGfxDrawContext : public RKUnknown,
                         public virtual IRKGfxDrawContext,
                         public virtual IRKGfxTransformOwner,
                         public virtual IRKGfxInvalidate {
public:
    RKGfxDrawContext(IRKGfxDrawContextParent* parent, IRKGfxSession* session, bool mostDerived = true);
    ~RKGfxDrawContext() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKGfxDrawContext
    bool IsVisible() override { return m_state.visible; }
    void Show(bool invalidate) override;
    void Hide(bool invalidate) override;
    int32_t GetDepth() override { return m_depth; }
    void SetDepth(int16_t depth, bool invalidate) override;
    void SetParent(IRKGfxDrawContextParent* parent) override;
    void GetParent(RKInterfacePtr<IRKGfxDrawContextParent>& out) override { out = m_parent; }
    void Close() override;
    void GetSession(RKInterfacePtr<IRKGfxSession>& out) override { out = m_session; }
    void InvalidateDeviceRegion(const RKGfxRegion& region) override;
    void SetPosition(const RKFloatPoint& point) override;
    void MoveAbove(IRKGfxDrawContext* other) override;
    void MoveBelow(IRKGfxDrawContext* other) override;
    // Final: a parent walking its children's states calls these directly.
    RKGfxDrawContextState* GetDrawState(uint32_t mask) final;
    RKGfxDrawContextState* AccessDrawState(uint32_t mask) final;
    void SetChangedFlags(uint32_t mask) override;
    void Offset(const RKPoint& point) override;
    void OnTransformChanged(uint32_t changes) override;

    // IRKGfxTransformOwner
    RKGfxTransformChain* GetTransformChain() override;
    RKGfxTransformChain* GetFullTransformChain() override { return GetTransformChain(); }
    RKGfxTransform* GetTransform() override { return &m_transform; }
    void SetTransform(const RKGfxTransform& transform) override;
    void GetPosition(RKFloatPoint& out) override { m_transform.GetOffset(out); }
    void SetTransformChangeNotify(IRKGfxTransformChangeNotify* listener) override { m_listener = listener; }
    void RemoveTransformChangeNotify(IRKGfxTransformChangeNotify* listener) override;

    // IRKGfxInvalidate
    void InvalidatePolygon(const RKFloatPoint* points, int32_t count) override;
    void InvalidateFloatRect(const RKFloatRect& rect) override;
    void InvalidateRect(const RKRect& rect) override;
    void InvalidateDevicePolygon(const RKFloatPoint* points, int32_t count) override;
    void InvalidateDeviceFloatRect(const RKFloatRect& rect) override;
    void InvalidateDeviceRect(const RKRect& rect) override;

    RKGfxDrawContextState& State() { return m_state; }
    IRKGfxDrawContextParent* GetParentPointer() const { return m_parent.Get(); }
    IRKGfxSession* GetSessionPointer() const { return m_session.Get(); }
    // Sets the link alone, for a group that put this context in its list.
    void SetParentPointer(IRKGfxDrawContextParent* parent)
    {
        m_parent = parent;
        m_parentContext = dynamic_cast<RKGfxDrawContext*>(parent);
        m_chainValid = false;
    }

protected:
    // Raises the bits in the parent context only.
    void RaiseInParent(uint32_t mask);
    // The bounds as a region for the parent (empty for no rectangle).
    static RKGfxRegion RegionOfBounds(const RKRect& bounds);
    void InvalidateBoundsInParent(bool force);

    RKInterfacePtr<IRKGfxDrawContextParent> m_parent;
    // The parent as a context where it is one: raising bits in it is done
    // on every change, and asking the parent each time would cost a query.
    RKGfxDrawContext* m_parentContext = nullptr;
    RKInterfacePtr<IRKGfxSession> m_session;
    RKGfxTransform m_transform;
    RKGfxTransformChain m_chain;
    bool m_chainValid = false;
    int32_t m_depth = 100;
    RKInterfacePtr<IRKGfxTransformChangeNotify> m_listener;
    RKGfxDrawContextState m_state;
};
