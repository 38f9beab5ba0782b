#pragma once
// One polygon with a pen and a brush, drawn by the shared vector drawer.
#include "vanim/RKVAClassIds.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKVectorDraw.h"
#include "rklib2/RKVector/IRKVectorProperties.h"
#include "vanim/IRKVADrawables.h"
#include "vanim/RKVADrawObject.h"


class RKVASubVectorObject : public RKVADrawObject, public virtual IRKVASubVectorObject {
public:
    RKVASubVectorObject();

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetPolygon(const RKInterfacePtr<IRKPolygon>& polygon) override { m_polygon = polygon; }
    void SetBrush(const RKInterfacePtr<IRKVectorBrushProperties>& brush) override { m_brush = brush; }
    void SetPen(const RKInterfacePtr<IRKVectorPenProperties>& pen) override { m_pen = pen; }
    RKInterfacePtr<IRKPolygon>* GetPolygon(RKInterfacePtr<IRKPolygon>* out) override;
    RKInterfacePtr<IRKVectorBrushProperties>* GetBrush(RKInterfacePtr<IRKVectorBrushProperties>* out) override;
    RKInterfacePtr<IRKVectorPenProperties>* GetPen(RKInterfacePtr<IRKVectorPenProperties>* out) override;

    RKFloatRect* GetBounds() override;
    void Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local, const RKGfxTransformChain* parent,
              float ratio, RKGfxPolygonDrawData* data) override;
    void GetObjectRect(RKGfxObjectRect* out) override;

private:
    RKFloatRect ComputeBounds();

    RKInterfacePtr<IRKPolygon> m_polygon;
    RKInterfacePtr<IRKVectorBrushProperties> m_brush;
    RKInterfacePtr<IRKVectorPenProperties> m_pen;
    RKInterfacePtr<IRKVectorDraw> m_drawer;
};

IRKUnknown* RKCreateVASubVectorObject(void* argument);
