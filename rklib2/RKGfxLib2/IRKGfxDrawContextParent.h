#pragma once
// What a draw context sees of its parent: groups, and the transition session.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawContext;
class RKGfxRegion;

inline constexpr RKGUID IID_IRKGfxDrawContextParent = RKMakeGUID("{31F77157-A0D4-48D1-BE08-676293443871}");

class IRKGfxDrawContextParent : public virtual IRKUnknown {
public:
    virtual void RemoveChild(IRKGfxDrawContext* child) = 0;
    virtual void AddChild(IRKGfxDrawContext* child) = 0;
    virtual void MoveChildAbove(IRKGfxDrawContext* child, IRKGfxDrawContext* other) = 0;
    virtual void MoveChildBelow(IRKGfxDrawContext* child, IRKGfxDrawContext* other) = 0;
    virtual void OnChildTransformChanged(IRKGfxDrawContext* child) = 0;
    // The region is in device coordinates.
    virtual void InvalidateFromChild(const RKGfxRegion& region, IRKGfxDrawContext* child, bool force) = 0;
    virtual void RequestRecomposite(IRKGfxDrawContext* requester, bool propagate) = 0;
    virtual bool GetClipRect(RKRect& out) = 0;

protected:
    ~IRKGfxDrawContextParent() = default;
};
