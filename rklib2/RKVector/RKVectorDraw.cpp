#include "rklib2/RKVector/RKVectorDraw.h"

#include <cmath>

#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/IRKVectorPenItem.h"
#include "rklib2/RKVector/IRKVectorPenStyle.h"
#include "rklib2/RKVector/RKPolygonBuffered.h"
#include "rklib2/RKVector/RKVectorDrawBrush.h"
#include "rklib2/RKVector/RKVectorDrawPen.h"

RKVectorDraw::RKVectorDraw()
{
    m_pen.Attach(new RKVectorDrawPen());
    m_brush.Attach(new RKVectorDrawBrush());
    m_strokePolygon.Attach(new RKPolygonBuffered());
    RKApp* app = RKApp::GetCurrent();
    if (app) {
        app->GetSingleton(CLSID_RKPolygonRenderGDI, IID_IRKPolygonRenderGDI, m_gdi, nullptr, true);
        app->GetSingleton(CLSID_RKPolygonRenderHitTest, IID_IRKPolygonRenderHitTest, m_hitTest, nullptr, true);
        RKInterfacePtr<IRKVectorPenStyle> style;
        if (app->CreateInstance(CLSID_RKVectorPenStyle, IID_IRKVectorPenStyle, style))
            style->SetKind(kRKPenStylePlain);
        app->CreateInstance(CLSID_RKVectorPenProperties2, IID_IRKVectorPenProperties, m_sparePen);
        RKInterfacePtr<IRKVectorPenProperties2> spare2;
        if (m_sparePen.QueryInto(IID_IRKVectorPenProperties2, spare2) && style)
            spare2->SetStyle(style);
    }
    m_dc = nullptr;
    m_useSelected = false;
}

RKVectorDraw::~RKVectorDraw()
{
    m_sparePen.Release();
    m_hitTest.Release();
    m_gdi.Release();
    m_strokePolygon.Release();
    m_brush.Release();
    m_pen.Release();
    m_target.Release();
}

bool RKVectorDraw::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKVectorDraw))
        return Answer(static_cast<IRKVectorDraw*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKVectorDraw::SetShapeList(RKVectorShapeList* list)
{
    m_mode = kShapeListMode;
    m_dc = nullptr;
    m_target.Release();
    m_shapeList = list;
}

void RKVectorDraw::SetDC(RKSysDC* dc, bool useSelected)
{
    m_mode = kDCMode;
    m_dc = dc;
    m_useSelected = useSelected;
    m_target.Release();
    m_shapeList = nullptr;
}

void RKVectorDraw::SetDrawTarget(const RKInterfacePtr<IRKGfxDrawTarget>& target)
{
    m_mode = kTargetMode;
    m_target = target;
    m_dc = nullptr;
    m_shapeList = nullptr;
}

void RKVectorDraw::SetBrushProperties(const RKInterfacePtr<IRKVectorBrushProperties>& properties)
{
    m_brush->SetProperties(properties);
}

void RKVectorDraw::SetPenProperties(const RKInterfacePtr<IRKVectorPenProperties>& properties)
{
    m_pen->SetProperties(properties);
}

float RKVectorDraw::StrokeScale(const RKGfxTransformChain* transform)
{
    if (!transform || !(transform->GetKindFlags() & (0x02u | 0x20u | 0x10u)))
        return 1.0f;
    float xs[2] = {0.0f, 0.5f};
    float ys[2] = {0.5f, 0.0f};
    transform->TransformPointArrays(xs, ys, 2);
    const float scale = std::fabs(xs[1] - xs[0]) + std::fabs(ys[1] - ys[0]);
    return std::isfinite(scale) ? scale : 1.0f;
}

void RKVectorDraw::StrokeInto(IRKPolygon* input)
{
    m_strokePolygon->RemoveAllContours();
    m_pen->Stroke(m_strokePolygon.Get(), input);
}

void RKVectorDraw::DrawToTarget(const RKInterfacePtr<IRKPolygon>& polygon, const RKGfxTransformChain* transform,
                                const RKDrawState* state)
{
    RKInterfacePtr<IRKVectorBrushProperties>& brushProperties = m_brush->GetProperties();
    if (brushProperties) {
        RKInterfacePtr<IRKGfxFill>& fill = brushProperties->GetFillReference();
        if (fill) {
            RKInterfacePtr<IRKGfxBrush> brush;
            fill->CreateBrush(brush);
            if (brush)
                brush->FillTransformed(m_target.Get(), polygon.Get(), fill->GetModeValue() == 1 ? 1 : 0, transform,
                                       state, nullptr, nullptr);
        }
    }
    RKInterfacePtr<IRKVectorPenProperties>& penProperties = m_pen->GetProperties();
    if (!penProperties)
        return;
    RKInterfacePtr<IRKVectorPenProperties2> pen2;
    if (penProperties.QueryInto(IID_IRKVectorPenProperties2, pen2)) {
        RKInterfacePtr<IRKVectorPenStyle>& style = pen2->GetStyleReference();
        if (style && (style->GetKind() & (kRKPenStyleStamped | kRKPenStyleScattered))) {
            if (IRKVectorPenItem* item = style->GetStampItem()) {
                item->Restart();
                item->FitToWidth(penProperties->GetWidth());
                RKInterfacePtr<IRKVectorPenItemPolygon> placed;
                if (item->QueryInterface(IID_IRKVectorPenItemPolygon, placed.GetVoidAddressOf()))
                    placed->SetOutputPolygon(m_strokePolygon);
            }
        }
    }
    RKInterfacePtr<IRKGfxFill>& penFill = penProperties->GetFillReference();
    if (!penFill)
        return;
    RKInterfacePtr<IRKGfxBrush> penBrush;
    penFill->CreateBrush(penBrush);
    if (!penBrush)
        return;
    m_lastScale = StrokeScale(transform);
    m_pen->SetScale(m_lastScale);
    StrokeInto(polygon.Get());
    penBrush->FillTransformed(m_target.Get(), m_strokePolygon.Get(), 1, transform, state, nullptr, nullptr);
}

void RKVectorDraw::FillSolid(uint32_t colour, RKInterfacePtr<IRKPolygon>& polygon,
                             const RKGfxTransformChain* transform, const RKDrawState* state)
{
    RKSysBrush* brush = RKSysBrush::CreateBrushIndirect(RKSysLogBrush{RKSYS_BS_SOLID, colour, 0});
    RKSysGdiObject* oldBrush = m_dc->SelectObject(brush);
    RKSysGdiObject* oldPen = m_dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
    if (m_gdi)
        m_gdi->FillPath(m_dc, &polygon, transform, state);
    m_dc->SelectObject(oldBrush);
    m_dc->SelectObject(oldPen);
    RKSysGdiObject::DeleteObject(brush);
}

void RKVectorDraw::DrawToDC(const RKInterfacePtr<IRKPolygon>& polygon, const RKGfxTransformChain* transform,
                            const RKDrawState* state)
{
    if (!m_dc)
        return;
    RKInterfacePtr<IRKPolygon> shape = polygon;
    if (m_useSelected) {
        if (m_gdi)
            m_gdi->FillPath(m_dc, &shape, transform, state);
        return;
    }
    RKInterfacePtr<IRKVectorBrushProperties>& brushProperties = m_brush->GetProperties();
    if (brushProperties && brushProperties->GetFillReference()) {
        RKInterfacePtr<IRKGfxFillColour> colour;
        if (brushProperties->GetFillReference().QueryInto(IID_IRKGfxFillColour, colour))
            FillSolid(colour->GetColour(), shape, transform, state);
    }
    RKInterfacePtr<IRKVectorPenProperties>& penProperties = m_pen->GetProperties();
    if (penProperties && penProperties->GetFillReference()) {
        RKInterfacePtr<IRKGfxFillColour> colour;
        if (penProperties->GetFillReference().QueryInto(IID_IRKGfxFillColour, colour)) {
            StrokeInto(polygon.Get());
            FillSolid(colour->GetColour(), m_strokePolygon, transform, state);
        }
    }
}

void RKVectorDraw::DrawToShapeList(const RKInterfacePtr<IRKPolygon>& polygon, const RKGfxTransformChain* transform)
{
    if (!m_shapeList)
        return;
    auto append = [&](IRKGfxFill* fill, IRKPolygon* shape) {
        RKNamedPolygon& entry = m_shapeList->GetAt(m_shapeList->GetCount());
        fill->Clone(entry.fill);
        shape->Clone(entry.polygon, false);
        if (entry.polygon && transform)
            entry.polygon->Transform(transform);
    };
    RKInterfacePtr<IRKVectorBrushProperties>& brushProperties = m_brush->GetProperties();
    if (brushProperties && brushProperties->GetFillReference())
        append(brushProperties->GetFillReference().Get(), polygon.Get());
    RKInterfacePtr<IRKVectorPenProperties>& penProperties = m_pen->GetProperties();
    if (penProperties && penProperties->GetFillReference()) {
        StrokeInto(polygon.Get());
        append(penProperties->GetFillReference().Get(), m_strokePolygon.Get());
    }
}

bool RKVectorDraw::Draw(const RKInterfacePtr<IRKPolygon>& polygon, const RKGfxTransformChain* transform,
                        const RKDrawState* state)
{
    if (!polygon)
        return true;
    try {
        switch (m_mode) {
        case kTargetMode:
            DrawToTarget(polygon, transform, state);
            break;
        case kDCMode:
            DrawToDC(polygon, transform, state);
            break;
        case kShapeListMode:
            DrawToShapeList(polygon, transform);
            break;
        default:
            break;
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool RKVectorDraw::AddPath(const RKInterfacePtr<IRKPolygon>& polygon)
{
    if (m_mode == kDCMode) {
        RKInterfacePtr<IRKPolygon> shape = polygon;
        if (m_dc && m_gdi && shape)
            m_gdi->AddPath(m_dc, &shape);
    } else if (m_mode == kShapeListMode) {
        const RKGfxTransformChain identity;
        const RKDrawState state;
        Draw(polygon, &identity, &state);
    }
    return true;
}

// The outline is stroked with the spare description, at least the minimum
// width wide and plain, so that thin and dashed lines can still be hit.
bool RKVectorDraw::HitTest(const RKInterfacePtr<IRKPolygon>& polygon, const RKFloatPoint& point,
                           const float& minimumWidth, bool testArea, uint8_t winding, uint8_t boundsOnly)
{
    if (!polygon || !m_hitTest)
        return false;
    RKInterfacePtr<IRKPolygon> tested = polygon;
    RKInterfacePtr<IRKVectorPenProperties> penProperties = m_pen->GetProperties();
    if (penProperties) {
        const float width = penProperties->GetWidth();
        const float wider = minimumWidth > width ? minimumWidth : width;
        m_strokePolygon->RemoveAllContours();
        if (m_sparePen) {
            m_sparePen->SetWidth(wider);
            m_sparePen->SetJoinKind(penProperties->GetJoinKind());
            m_sparePen->SetMitreExtra(penProperties->GetMitreExtra());
            m_pen->SetProperties(m_sparePen);
            m_pen->Stroke(m_strokePolygon.Get(), polygon.Get());
            m_pen->SetProperties(penProperties);
        } else {
            m_pen->Stroke(m_strokePolygon.Get(), polygon.Get());
        }
        if (m_hitTest->HitTest(&m_strokePolygon, &point, winding, boundsOnly))
            return true;
    }
    RKInterfacePtr<IRKVectorBrushProperties>& brushProperties = m_brush->GetProperties();
    if (testArea || brushProperties) {
        if (m_hitTest->HitTest(&tested, &point, winding, boundsOnly))
            return true;
    }
    return false;
}

void RKVectorDraw::CreatePenProperties(RKInterfacePtr<IRKVectorPenProperties>& out)
{
    out.Release();
    if (RKApp* app = RKApp::GetCurrent())
        app->CreateInstance(CLSID_RKVectorPenProperties2, IID_IRKVectorPenProperties, out);
}

void RKVectorDraw::CreateBrushProperties(RKInterfacePtr<IRKVectorBrushProperties>& out)
{
    out.Release();
    if (RKApp* app = RKApp::GetCurrent())
        app->CreateInstance(CLSID_RKVectorBrushProperties, IID_IRKVectorBrushProperties, out);
}

RKInterfacePtr<IRKVectorBrushProperties>
RKVectorDraw::SwapBrushProperties(const RKInterfacePtr<IRKVectorBrushProperties>& properties)
{
    RKInterfacePtr<IRKVectorBrushProperties> previous = m_brush->GetProperties();
    m_brush->SetProperties(properties);
    return previous;
}

RKInterfacePtr<IRKVectorPenProperties>
RKVectorDraw::SwapPenProperties(const RKInterfacePtr<IRKVectorPenProperties>& properties)
{
    RKInterfacePtr<IRKVectorPenProperties> previous = m_pen->GetProperties();
    m_pen->SetProperties(properties);
    return previous;
}

RKInterfacePtr<IRKVectorPenProperties>& RKVectorDraw::GetPenProperties()
{
    return m_pen->GetProperties();
}

RKInterfacePtr<IRKVectorBrushProperties>& RKVectorDraw::GetBrushProperties()
{
    return m_brush->GetProperties();
}

IRKUnknown* RKCreateVectorDraw(void*)
{
    return static_cast<IRKVectorDraw*>(new RKVectorDraw());
}
