#pragma once
// One node of the compositing tree.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawContextParent;
class IRKGfxDrawTarget;
class IRKGfxSession;
class RKGfxDrawContextState;
class RKGfxDrawRequest;
class RKGfxRegion;

inline constexpr RKGUID IID_IRKGfxDrawContext = RKMakeGUID("{D7CD0526-4584-4CD6-9597-13A48871F0AD}");

class IRKGfxDrawContext : public virtual IRKUnknown {
public:
    virtual bool IsVisible() = 0;
    virtual void Show(bool invalidate) = 0;
    virtual void Hide(bool invalidate) = 0;
    virtual void Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request) = 0;
    virtual int32_t GetDepth() = 0;
    virtual void SetDepth(int16_t depth, bool invalidate) = 0;
    virtual void SetParent(IRKGfxDrawContextParent* parent) = 0;
    virtual void GetParent(RKInterfacePtr<IRKGfxDrawContextParent>& out) = 0;
    virtual void Close() = 0;
    virtual void GetSession(RKInterfacePtr<IRKGfxSession>& out) = 0;
    virtual void InvalidateFloatRect(const RKFloatRect& rect) = 0;
    virtual void InvalidateRect(const RKRect& rect) = 0;
    virtual void InvalidateDeviceRegion(const RKGfxRegion& region) = 0;
    virtual void SetPosition(const RKFloatPoint& point) = 0;
    virtual void GetBounds(RKRect& out) = 0;
    virtual void MoveAbove(IRKGfxDrawContext* other) = 0;
    virtual void MoveBelow(IRKGfxDrawContext* other) = 0;
    virtual RKGfxDrawContextState* GetDrawState(uint32_t mask) = 0;
    virtual RKGfxDrawContextState* AccessDrawState(uint32_t mask) = 0;
    virtual void ReleaseSurfaces(uint32_t flags) = 0;
    virtual void SetChangedFlags(uint32_t mask) = 0;
    virtual void Offset(const RKPoint& point) = 0;
    virtual void OnTransformChanged(uint32_t changes) = 0;
    virtual void Update(uint32_t flags) = 0;

protected:
    ~IRKGfxDrawContext() = default;
};
