#pragma once
// A polygon's contours as GDI path figures of a device context.
#include "rklib2/RKGfxLib2/IRKPolygonRenderers.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKPolygonRenderGDI : public RKUnknown, public virtual IRKPolygonRenderGDI {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;
    bool FillPath(RKSysDC* dc, RKInterfacePtr<IRKPolygon>* polygon, const RKGfxTransformChain* transform,
                  const RKGfxDrawRequest* state) override;
    void AddPath(RKSysDC* dc, RKInterfacePtr<IRKPolygon>* polygon) override;

private:
    void Figures(RKSysDC* dc, IRKPolygon* polygon, const RKGfxTransformChain* transform, bool closeOnFirst);
};

IRKUnknown* RKCreatePolygonRenderGDI(void* argument);
