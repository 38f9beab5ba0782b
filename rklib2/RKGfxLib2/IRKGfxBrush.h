#pragma once
// A brush: paints one fill into a drawing target, through a polygon or a
// coverage mask.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKUtil2/RKPoint.h"

inline constexpr RKGUID IID_IRKGfxBrush = RKMakeGUID("{31BAA575-290B-426F-BFF5-C9244E254F52}");

class IRKPolygon;
class RKGfxTransformChain;

class IRKGfxBrush : public virtual IRKUnknown {
public:
    // The option reaches the renderer as its first flag (nonzero winding).
    virtual bool FillTransformed(IRKGfxDrawTarget* target, IRKPolygon* polygon, uint8_t option,
                                 const RKGfxTransformChain* transform, const RKGfxDrawRequest* request,
                                 IRKAlphaSurface* mask, const RKPoint* maskOffset) = 0;
    virtual bool FillAt(IRKGfxDrawTarget* target, IRKAlphaSurface* mask, const RKPoint* offset,
                        const RKGfxDrawRequest* request) = 0;
    virtual void SetFill(RKInterfacePtr<IRKGfxFill>& fill) = 0;
    virtual RKInterfacePtr<IRKGfxFill>& GetFill() = 0;

protected:
    ~IRKGfxBrush() = default;
};
