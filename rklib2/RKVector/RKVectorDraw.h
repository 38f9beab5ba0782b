#pragma once
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/IRKPolygonRenderers.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKVectorDraw.h"
#include "rklib2/RKVector/IRKVectorDrawBrush.h"
#include "rklib2/RKVector/IRKVectorDrawPen.h"

class RKVectorDraw : public RKUnknown, public virtual IRKVectorDraw {
public:
    enum Mode : int32_t { kTargetMode = 0, kDCMode = 1, kShapeListMode = 2 };

    RKVectorDraw();
    ~RKVectorDraw() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetShapeList(RKVectorShapeList* list) override;
    void SetDC(RKSysDC* dc, bool useSelected) override;
    void SetDrawTarget(const RKInterfacePtr<IRKGfxDrawTarget>& target) override;
    void SetBrushProperties(const RKInterfacePtr<IRKVectorBrushProperties>& properties) override;
    void SetPenProperties(const RKInterfacePtr<IRKVectorPenProperties>& properties) override;
    bool HitTest(const RKInterfacePtr<IRKPolygon>& polygon, const RKFloatPoint& point, const float& minimumWidth,
                 bool testArea, uint8_t winding, uint8_t boundsOnly) override;
    bool Draw(const RKInterfacePtr<IRKPolygon>& polygon, const RKGfxTransformChain* transform,
              const RKDrawState* state) override;
    bool AddPath(const RKInterfacePtr<IRKPolygon>& polygon) override;
    void CreatePenProperties(RKInterfacePtr<IRKVectorPenProperties>& out) override;
    void CreateBrushProperties(RKInterfacePtr<IRKVectorBrushProperties>& out) override;
    RKInterfacePtr<IRKVectorBrushProperties>
    SwapBrushProperties(const RKInterfacePtr<IRKVectorBrushProperties>& properties) override;
    RKInterfacePtr<IRKVectorPenProperties>
    SwapPenProperties(const RKInterfacePtr<IRKVectorPenProperties>& properties) override;
    RKInterfacePtr<IRKVectorPenProperties>& GetPenProperties() override;
    RKInterfacePtr<IRKVectorBrushProperties>& GetBrushProperties() override;

    int32_t GetMode() const { return m_mode; }
    // The measure the last target-mode outline was flattened with.
    float GetLastStrokeScale() const { return m_lastScale; }
    // The stroke polygon of the last Draw or HitTest.
    IRKPolygon* GetStrokePolygon() const { return m_strokePolygon.Get(); }
    // 1.0, or |x1 - x0| + |y1 - y0| of (0, 0.5) and (0.5, 0) through a scaling chain.
    static float StrokeScale(const RKGfxTransformChain* transform);

private:
    void DrawToTarget(const RKInterfacePtr<IRKPolygon>& polygon, const RKGfxTransformChain* transform,
                      const RKDrawState* state);
    void DrawToDC(const RKInterfacePtr<IRKPolygon>& polygon, const RKGfxTransformChain* transform,
                  const RKDrawState* state);
    void DrawToShapeList(const RKInterfacePtr<IRKPolygon>& polygon, const RKGfxTransformChain* transform);
    void FillSolid(uint32_t colour, RKInterfacePtr<IRKPolygon>& polygon, const RKGfxTransformChain* transform,
                   const RKDrawState* state);
    void StrokeInto(IRKPolygon* input);

    RKInterfacePtr<IRKGfxDrawTarget> m_target;
    RKSysDC* m_dc = nullptr;
    RKVectorShapeList* m_shapeList = nullptr;
    RKInterfacePtr<IRKVectorDrawPen> m_pen;
    RKInterfacePtr<IRKVectorDrawBrush> m_brush;
    RKInterfacePtr<IRKPolygon> m_strokePolygon;
    int32_t m_mode = kTargetMode;
    RKInterfacePtr<IRKPolygonRenderGDI> m_gdi;
    RKInterfacePtr<IRKPolygonRenderHitTest> m_hitTest;
    RKInterfacePtr<IRKVectorPenProperties> m_sparePen;
    bool m_useSelected = false;
    float m_lastScale = 1.0f;
};

IRKUnknown* RKCreateVectorDraw(void* argument);
