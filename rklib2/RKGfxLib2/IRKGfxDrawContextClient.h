#pragma once
// What a drawing client of a host implements: drawables and the transition
// session.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class RKGfxDrawContextState;
class RKGfxDrawRequest;

inline constexpr RKGUID IID_IRKGfxDrawContextClient = RKMakeGUID("{CE73ABC5-9F58-4061-BE30-54B3A2D50212}");

class IRKGfxDrawContextClient : public virtual IRKUnknown {
public:
    // In device coordinates.
    virtual void GetBounds(RKRect& out) = 0;
    // Paints exactly the request's update region.
    virtual void Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request) = 0;
    virtual void UpdateDrawState(RKGfxDrawContextState& state) = 0;
    virtual void Detach() = 0;
    virtual void ReleaseSurfaces(uint32_t flags) = 0;
    virtual void OnTransformChanged(uint32_t changes) = 0;

protected:
    ~IRKGfxDrawContextClient() = default;
};
