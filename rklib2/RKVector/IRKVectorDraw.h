#pragma once
// Draws one polygon with a brush description (its area) and a pen
// description (its stroked outline) into a drawing target, a device context,
// or a list of shapes. Obtained as a per-thread singleton and reconfigured
// by every user before drawing.
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKNamedPolygonArray.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKVectorProperties.h"

class IRKGfxDrawTarget;
class RKGfxTransformChain;
class RKSysDC;

inline constexpr RKGUID IID_IRKVectorDraw = RKMakeGUID("{B2FDDA45-8B64-41BE-AB95-3BA39F1F9AEF}");
inline constexpr RKGUID CLSID_RKVectorDraw = RKMakeGUID("{0A848A46-ACC3-4642-8791-72BF665FC063}");

// Shapes collected instead of drawn: each entry a transformed polygon and its fill.
using RKVectorShapeList = RKNamedPolygonArray;
using RKDrawState = RKGfxDrawRequest;

class IRKVectorDraw : public virtual IRKUnknown {
public:
    virtual void SetShapeList(RKVectorShapeList* list) = 0;
    // With useSelected only the path is drawn, by the context's own pen and brush.
    virtual void SetDC(RKSysDC* dc, bool useSelected) = 0;
    virtual void SetDrawTarget(const RKInterfacePtr<IRKGfxDrawTarget>& target) = 0;
    virtual void SetBrushProperties(const RKInterfacePtr<IRKVectorBrushProperties>& properties) = 0;
    virtual void SetPenProperties(const RKInterfacePtr<IRKVectorPenProperties>& properties) = 0;
    // Whether the point lies on the drawn outline (at least the minimum width
    // wide) or, with testArea or a brush description, on the area.
    virtual bool HitTest(const RKInterfacePtr<IRKPolygon>& polygon, const RKFloatPoint& point,
                         const float& minimumWidth, bool testArea, uint8_t winding, uint8_t boundsOnly) = 0;
    // False only when an exception escaped the drawing.
    virtual bool Draw(const RKInterfacePtr<IRKPolygon>& polygon, const RKGfxTransformChain* transform,
                      const RKDrawState* state) = 0;
    virtual bool AddPath(const RKInterfacePtr<IRKPolygon>& polygon) = 0;
    virtual void CreatePenProperties(RKInterfacePtr<IRKVectorPenProperties>& out) = 0;
    virtual void CreateBrushProperties(RKInterfacePtr<IRKVectorBrushProperties>& out) = 0;
    virtual RKInterfacePtr<IRKVectorBrushProperties>
    SwapBrushProperties(const RKInterfacePtr<IRKVectorBrushProperties>& properties) = 0;
    virtual RKInterfacePtr<IRKVectorPenProperties>
    SwapPenProperties(const RKInterfacePtr<IRKVectorPenProperties>& properties) = 0;
    virtual RKInterfacePtr<IRKVectorPenProperties>& GetPenProperties() = 0;
    virtual RKInterfacePtr<IRKVectorBrushProperties>& GetBrushProperties() = 0;

protected:
    ~IRKVectorDraw() = default;
};
