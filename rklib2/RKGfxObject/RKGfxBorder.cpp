#include "rklib2/RKGfxObject/RKGfxBorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKApp/RKMakeInstance.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxBrushMapBase.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxVectorImage.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/IRKVectorDraw.h"
#include "rklib2/RKVector/RKPolygon.h"

namespace RKGfxBorderDetail {

RKInterfacePtr<IRKPolygon> NewPolygon()
{
    return RKMakeInstance<IRKPolygon>(CLSID_RKPolygon, IID_IRKPolygon);
}

RKInterfacePtr<IRKGfxFill> FillOf(IRKUnknown* fill)
{
    return fill ? RKQueryInterface<IRKGfxFill>(fill, IID_IRKGfxFill) : RKInterfacePtr<IRKGfxFill>();
}

RKFloatRect Shrunk(const RKFloatRect& r, float d)
{
    RKFloatRect s = r;
    s.Inflate(-d, -d);
    return s;
}

// Shares the interfaces and copies the matrix.
RKVectorImageElement CopyOf(const RKVectorImageElement& e)
{
    RKVectorImageElement c;
    c.polygon = e.polygon;
    c.pen = e.pen;
    c.brush = e.brush;
    if (e.matrix)
        c.matrix = std::make_unique<RKMatrix4x4>(*e.matrix);
    return c;
}

// A copy of the element whose polygon is its own, transformed.
RKVectorImageElement TransformedCopy(const RKVectorImageElement& e, const RKGfxTransformChain& chain)
{
    RKVectorImageElement c = CopyOf(e);
    if (e.polygon) {
        RKInterfacePtr<IRKPolygon> p;
        e.polygon->Clone(p, false);
        if (p)
            p->Transform(&chain);
        c.polygon = p;
    }
    return c;
}

struct NeonPoint {
    float x, y;
    uint8_t kind;
};

} // namespace RKGfxBorderDetail

RKGfxBorder::RKGfxBorder()
{
    using namespace RKGfxBorderDetail;
    RKApp* app = RKApp::GetCurrent();
    if (app) {
        app->CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, m_primaryFill);
        app->CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, m_secondaryFill);
    }
    SetDepth(50);
    m_outline.polygon = NewPolygon();
    if (app)
        app->GetSingleton(CLSID_RKPolygonCreator, IID_IRKPolygonCreator, m_shapeBuilder, nullptr, true);
}

RKGfxBorder::~RKGfxBorder()
{
    ClearElements();
    m_shapeElements.clear();
    m_penSource.Release();
    m_shapeBuilder.Release();
}

bool RKGfxBorder::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxBorder))
        return Answer(static_cast<IRKGfxBorder*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

float RKGfxBorder::ClampSize(float value, float limit)
{
    if (!(value == value) || !(limit == limit))
        return 0.0f;
    if (value < 0.0f) {
        int32_t d = limit >= 100.0f ? 100 : limit <= 0.0f ? 0 : int32_t(limit);
        const int32_t s = (d - 3) / 2;
        const float e = float(s) * -value / 100.0f + 3.0f;
        // Clamped as a float first: a huge setting has no integer form.
        return e >= 20.0f ? 20.0f : e <= 3.0f ? 3.0f : float(int32_t(e));
    }
    const float r = value > limit ? limit : value;
    return r < 0.0f ? 0.0f : r;
}

void RKGfxBorder::ComputeSizes(RKFloatRect& area, float& width, float* radius)
{
    area = GetArea().GetRect();
    const float limit = 0.5f * std::min(area.Width(), area.Height());
    width = ClampSize(m_widthSetting, limit);
    if (radius)
        *radius = ClampSize(m_radiusSetting, limit);
}

void RKGfxBorder::SetBorder(const int32_t& style, int32_t rounded, const float& width, const float& radius,
                            uint32_t colour1, uint32_t colour2, int16_t opacity, bool noMask, int32_t sideMask)
{
    m_style = style;
    m_rounded = rounded;
    m_widthSetting = width;
    m_radiusSetting = radius;
    m_sideMask = sideMask;
    m_thick = m_widthSetting > 1.0f;
    if (m_primaryFill)
        m_primaryFill->SetColour(colour1);
    if (m_secondaryFill)
        m_secondaryFill->SetColour(colour2);
    if (style == kRaised || style == kSunken) {
        m_opacity = std::clamp<int16_t>(opacity, 0, 255);
        for (IRKGfxFillColour* f : {m_primaryFill.Get(), m_secondaryFill.Get()})
            if (auto fill = RKGfxBorderDetail::FillOf(f))
                fill->SetOpacity(uint8_t(m_opacity));
    }
    MarkChanged(0xFF);
    m_noMask = noMask;
    Invalidate();
}

RKFloatRect RKGfxBorder::DesignBox(float shrink) const
{
    return RKFloatRect(-m_halfSize.x + shrink, -m_halfSize.y + shrink, m_halfSize.x - shrink, m_halfSize.y - shrink);
}

RKVectorImageElement RKGfxBorder::NewElement(IRKGfxFillColour* colour)
{
    RKVectorImageElement e;
    e.polygon = RKGfxBorderDetail::NewPolygon();
    if (RKApp* app = RKApp::GetCurrent())
        app->CreateInstance(CLSID_RKVectorBrushProperties, IID_IRKVectorBrushProperties, e.brush);
    if (e.brush)
        e.brush->SetFill(RKGfxBorderDetail::FillOf(colour));
    return e;
}

RKMatrix4x4 RKGfxBorder::Placement(const RKFloatRect& area) const
{
    RKMatrix4x4 m;
    // A design space without size maps to nothing rather than dividing by 0.
    m[0] = m_halfSize.x != 0.0f ? (area.Width() * 0.5f) / m_halfSize.x : 0.0f;
    m[5] = m_halfSize.y != 0.0f ? (area.Height() * 0.5f) / m_halfSize.y : 0.0f;
    m[3] = (area.left + area.right) * 0.5f;
    m[7] = (area.top + area.bottom) * 0.5f;
    m.SetFlags(RK_MATRIX_SCALE_XY | RK_MATRIX_TRANSLATE_XY);
    return m;
}

void RKGfxBorder::Build()
{
    // The pen style copies a pen that its owner may change between draws.
    const BuildKey key{m_style, m_rounded, m_sideMask, m_thick ? 1 : 0, m_opacity,
                       m_width,  m_radius,  m_halfSize.x, m_halfSize.y};
    const bool reusable = m_style != kPen;
    if (reusable && m_builtValid && std::memcmp(&key, &m_builtKey, sizeof key) == 0)
        return;
    switch (m_style) {
    case kPlain:
        BuildPlain();
        break;
    case kDouble:
        BuildDouble();
        break;
    case kEllipse:
        BuildEllipse();
        break;
    case kPen:
        BuildPen();
        break;
    case kRaised:
    case kSunken:
        BuildBevel();
        break;
    default:
        break;
    }
    m_builtKey = key;
    m_builtValid = reusable;
}

void RKGfxBorder::DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                              const RKGfxDrawRequest& request)
{
    if (!target)
        return;
    ComputeSizes(m_bounds, m_width, &m_radius);
    if (m_style != kMask)
        m_halfSize = RKFloatPoint(m_bounds.Width() * 0.5f, m_bounds.Height() * 0.5f);
    Build();
    if (m_style == kNeon) {
        DrawNeon(target, chain, request);
        return;
    }
    if (!request.straightToTarget)
        DrawMask(target, chain, request);
    DrawElements(target, chain, request);
}

void RKGfxBorder::BuildOutline()
{
    IRKPolygon* outline = m_outline.polygon.Get();
    if (!outline)
        return;
    outline->RemoveAllContours();
    if (!m_shapeBuilder)
        return;
    const RKFloatRect r = DesignBox(m_thick ? 1.0f : 0.0f);
    const RKFloatPoint radii(m_radius, m_radius);
    if (!m_rounded)
        m_shapeBuilder->AddRectangle(m_outline.polygon, &r, false);
    else if (m_style == kPlain && m_sideMask != kRKSideAll)
        m_shapeBuilder->AddPartRoundedRectangle(m_outline.polygon, &r, &radii, m_sideMask);
    else
        m_shapeBuilder->AddRoundedRectangle(m_outline.polygon, &r, &radii, false);
}

void RKGfxBorder::BuildPlain()
{
    BuildOutline();
    ClearElements();
    if (!(m_width > 0.0f) || !m_shapeBuilder)
        return;
    RKVectorImageElement e = NewElement(m_primaryFill.Get());
    const RKFloatRect r = DesignBox(m_width / 2.0f);
    const RKFloatPoint radii(m_radius, m_radius);
    if (m_rounded)
        m_shapeBuilder->AddRoundedBorderSides(e.polygon, &r, &m_width, &radii, m_sideMask);
    else
        m_shapeBuilder->AddBorderSides(e.polygon, &r, &m_width, m_sideMask);
    m_elements.push_back(std::move(e));
}

void RKGfxBorder::BuildDouble()
{
    BuildOutline();
    ClearElements();
    if (!(m_width > 0.0f) || !m_shapeBuilder)
        return;
    const float t = m_width * 0.1666666f;
    RKVectorImageElement middle = NewElement(m_secondaryFill.Get());
    const RKFloatRect centre = DesignBox(3.0f * t);
    const float middleWidth = 2.0f * t + 2.0f, lineWidth = 2.0f * t;
    RKVectorImageElement lines = NewElement(m_primaryFill.Get());
    const RKFloatRect outer = DesignBox(t), inner = DesignBox(5.0f * t);
    if (!m_rounded) {
        m_shapeBuilder->AddRectangleFrame(middle.polygon, &centre, &middleWidth);
        m_shapeBuilder->AddRectangleFrame(lines.polygon, &outer, &lineWidth);
        m_shapeBuilder->AddRectangleFrame(lines.polygon, &inner, &lineWidth);
    } else {
        const float m = std::max(0.0f, m_radius - 2.0f * t), o = std::max(0.0f, m_radius),
                    i = std::max(0.0f, m_radius - 4.0f * t);
        const RKFloatPoint middleRadii(m, m), outerRadii(o, o), innerRadii(i, i);
        m_shapeBuilder->AddRoundedFrame(middle.polygon, &centre, &middleWidth, &middleRadii);
        m_shapeBuilder->AddRoundedFrame(lines.polygon, &outer, &lineWidth, &outerRadii);
        m_shapeBuilder->AddRoundedFrame(lines.polygon, &inner, &lineWidth, &innerRadii);
    }
    m_elements.push_back(std::move(middle));
    m_elements.push_back(std::move(lines));
}

void RKGfxBorder::BuildEllipse()
{
    if (IRKPolygon* outline = m_outline.polygon.Get()) {
        outline->RemoveAllContours();
        const RKFloatRect r = DesignBox(m_thick ? 1.0f : 0.0f);
        if (m_shapeBuilder)
            m_shapeBuilder->AddEllipse(m_outline.polygon, &r, false);
    }
    ClearElements();
    if (!(m_width > 0.0f) || !m_shapeBuilder)
        return;
    RKVectorImageElement e = NewElement(m_primaryFill.Get());
    const RKFloatRect r = DesignBox(m_width / 2.0f);
    m_shapeBuilder->AddEllipseFrame(e.polygon, &r, &m_width);
    m_elements.push_back(std::move(e));
}

void RKGfxBorder::BuildBevel()
{
    BuildOutline();
    ClearElements();
    if (!(m_width > 0.0f) || !m_shapeBuilder)
        return;
    const bool raised = m_style == kRaised;
    const RKFloatRect r = DesignBox(m_width / 2.0f);
    // Below full opacity the mitred pieces keep any pixel from being painted twice.
    const int32_t firstKind = m_opacity == 255 ? 0 : 4, secondKind = 7;
    RKVectorImageElement first = NewElement(raised ? m_primaryFill.Get() : m_secondaryFill.Get());
    m_shapeBuilder->AddCornerBracket(first.polygon, &r, &firstKind, &m_width);
    RKVectorImageElement second = NewElement(raised ? m_secondaryFill.Get() : m_primaryFill.Get());
    m_shapeBuilder->AddCornerBracket(second.polygon, &r, &secondKind, &m_width);
    m_elements.push_back(std::move(first));
    m_elements.push_back(std::move(second));
}

void RKGfxBorder::BuildPen()
{
    if (!m_penSource)
        return;
    BuildOutline();
    ClearElements();
    RKVectorImageElement e;
    e.polygon = RKGfxBorderDetail::NewPolygon();
    e.pen = m_penSource->Clone();
    if (e.pen) {
        e.pen->SetWidth(m_width);
        e.pen->SetFill(RKGfxBorderDetail::FillOf(m_primaryFill.Get()));
    }
    if (e.polygon) {
        const RKFloatRect r = DesignBox(m_width / 2.0f);
        e.polygon->AddRectangle(&r, true);
    }
    m_elements.push_back(std::move(e));
}

void RKGfxBorder::DrawMask(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKGfxDrawRequest& request)
{
    // An outline without a contour would clear the object's whole alpha.
    if (m_noMask || !target->HasAlphaPlane() || !m_outline.polygon || m_outline.polygon->GetContourCount() == 0)
        return;
    const RKFloatRect area = GetArea().GetRect();
    RKGfxTransformChain c;
    if (m_outline.matrix) {
        c.SetToMatrix(*m_outline.matrix);
        c.AddMatrix(Placement(area));
    } else {
        c.SetToMatrix(Placement(area));
    }
    c.Append(chain);
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxFillAlpha> alpha;
    if (!app || !app->CreateInstance(CLSID_RKGfxFillAlpha, IID_IRKGfxFillAlpha, alpha) || !alpha)
        return;
    alpha->SetSubMode(RK_ALPHA_FILL_INTERSECT);
    alpha->SetWholeArea(1);
    RKInterfacePtr<IRKGfxBrush> brush;
    if (auto fill = RKGfxBorderDetail::FillOf(alpha.Get()))
        fill->CreateBrush(brush);
    if (!brush)
        return;
    RKInterfacePtr<IRKGfxDrawTarget> surface;
    target->GetDrawTarget(surface);
    brush->FillTransformed(surface ? surface.Get() : target, m_outline.polygon.Get(), 0, &c, &request, nullptr,
                           nullptr);
}

void RKGfxBorder::DrawElements(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                               const RKGfxDrawRequest& request)
{
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKVectorDraw> drawer;
    if (m_elements.empty() || !app || !app->GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true) ||
        !drawer)
        return;
    drawer->SetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>(target));
    m_workArea = GetArea();
    const RKMatrix4x4 t = Placement(m_workArea.GetRect());
    RKGfxTransformChain base(t);
    base.Append(chain);
    for (const RKVectorImageElement& e : m_elements) {
        RKGfxTransformChain own;
        const RKGfxTransformChain* c = &base;
        if (e.matrix) {
            own.SetToMatrix(*e.matrix);
            own.AddMatrix(t);
            own.Append(chain);
            c = &own;
        }
        drawer->SetPenProperties(e.pen);
        drawer->SetBrushProperties(e.brush);
        if (e.polygon)
            drawer->Draw(e.polygon, c, &request);
    }
    drawer->SetPenProperties(RKInterfacePtr<IRKVectorPenProperties>());
    drawer->SetBrushProperties(RKInterfacePtr<IRKVectorBrushProperties>());
}

void RKGfxBorder::SetVectorImage(IRKGfxVectorImage* image)
{
    using namespace RKGfxBorderDetail;
    ClearElements();
    auto* vector = dynamic_cast<RKGfxVectorImage*>(image);
    if (!vector)
        return;
    const RKPoint& size = vector->GetSize();
    m_halfSize = RKFloatPoint(float(size.x) * 0.5f, float(size.y) * 0.5f);
    bool outlineTaken = false;
    for (int32_t i = 0; i < vector->GetCount(); ++i) {
        const RKGfxVectorImage::Element& source = vector->GetElement(i);
        RKInterfacePtr<IRKPolygon> p = NewPolygon();
        if (!p)
            continue;
        if (source.polygon) {
            RKInterfacePtr<IRKPolygon> from(source.polygon);
            p->AppendContours(from, true);
        }
        RKGfxTransformChain chain(vector->GetPlacement(i));
        RKMatrix4x4 centre;
        centre[3] = -float(size.x) / 2.0f;
        centre[7] = -float(size.y) / 2.0f;
        centre.SetFlags(RK_MATRIX_TRANSLATE_XY);
        chain.Prepend(RKGfxTransformChain(centre));
        p->Transform(&chain);
        RKInterfacePtr<IRKVectorBrushProperties> brush = source.brush;
        RKInterfacePtr<IRKGfxFill> fill = brush ? brush->GetFill() : RKInterfacePtr<IRKGfxFill>();
        RKInterfacePtr<IRKGfxFillColour> colour;
        if (fill && fill->QueryInterface(IID_IRKGfxFillColour, colour.GetVoidAddressOf()) && colour &&
            colour->GetColour() == 0xFF00FFu) {
            // The key colour shapes the outline and paints nothing.
            if (!outlineTaken) {
                m_outline.polygon = p;
                m_outline.pen = source.pen;
                m_outline.brush = brush;
                m_outline.matrix = std::make_unique<RKMatrix4x4>();
                outlineTaken = true;
            } else if (m_outline.polygon) {
                m_outline.polygon->AppendContours(p, true);
            }
            brush.Release();
        }
        if (source.pen || brush) {
            RKVectorImageElement e;
            e.polygon = p;
            e.pen = source.pen;
            e.brush = brush;
            e.matrix = std::make_unique<RKMatrix4x4>();
            m_elements.push_back(std::move(e));
        }
    }
}

bool RKGfxBorder::IsShaped()
{
    return m_style == kEllipse || m_style == kMask || m_radius != 0.0f;
}

void RKGfxBorder::SetPen(IRKVectorPenProperties* pen)
{
    m_penSource = pen;
    ClearElements();
}

void RKGfxBorder::GetShape(std::vector<RKVectorImageElement>** elements, RKVectorImageElement** outline,
                           RKFloatRect area)
{
    using namespace RKGfxBorderDetail;
    const float limit = 0.5f * std::min(area.Width(), area.Height());
    m_width = ClampSize(m_widthSetting, limit);
    m_radius = ClampSize(m_radiusSetting, limit);
    if (m_style != kMask) {
        m_bounds = area;
        m_halfSize = RKFloatPoint(area.Width() * 0.5f, area.Height() * 0.5f);
        Build();
        if (elements)
            *elements = &m_elements;
        if (outline)
            *outline = &m_outline;
        return;
    }
    // The stored pieces keep the image's size: the caller gets scaled copies.
    RKMatrix4x4 scale;
    scale[0] = m_halfSize.x != 0.0f ? area.Width() / (2.0f * m_halfSize.x) : 0.0f;
    scale[5] = m_halfSize.y != 0.0f ? area.Height() / (2.0f * m_halfSize.y) : 0.0f;
    scale.SetFlags(RK_MATRIX_SCALE_XY);
    const RKGfxTransformChain chain(scale);
    m_shapeElements.clear();
    for (const RKVectorImageElement& e : m_elements)
        m_shapeElements.push_back(TransformedCopy(e, chain));
    m_shapeOutline = TransformedCopy(m_outline, chain);
    if (elements)
        *elements = &m_shapeElements;
    if (outline)
        *outline = &m_shapeOutline;
}

void RKGfxBorder::UpdateDrawState(RKGfxDrawContextState& state)
{
    RKRect r;
    if (GetInnerRect(r))
        state.coverage.UnionRect(r);
    state.coverageKind = 1;
    if (!m_noMask)
        state.flags = RKDrawStateCoversAlpha;
    state.flags |= RKDrawStateNeedsBuffer;
}

bool RKGfxBorder::GetInnerRect(RKRect& out)
{
    if (m_style == kMask) {
        out.SetInvalid();
        return false;
    }
    RKFloatRect area;
    float rho = 0.0f;
    ComputeSizes(area, m_width, &rho);
    if (m_style == kEllipse) {
        RKFloatPoint c;
        area.GetCenter(c);
        const float a = area.Width() * 0.35355338f, b = area.Height() * 0.35355338f;
        area = RKFloatRect(c.x - a, c.y - b, c.x + a, c.y + b);
        area.Inflate(-1.0f, -1.0f);
    } else if (m_rounded) {
        area.Inflate(-rho * 1.4142135f, -rho * 1.4142135f);
    }
    m_workArea.SetFloatRect(area);
    if (IRKGfxDrawContextHost* host = GetHost())
        if (RKGfxTransformChain* chain = host->GetTransformChain())
            m_workArea.Transform(*chain);
    out = m_workArea.GetInnerRect();
    return true;
}

void RKGfxBorder::DrawNeon(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKGfxDrawRequest& request)
{
    using RKGfxBorderDetail::NeonPoint;
    BuildOutline();
    DrawMask(target, chain, request);
    ClearElements();
    const float w = m_width;
    if (!(w > 0.0f))
        return;
    RKApp* app = RKApp::GetCurrent();
    if (!app)
        return;
    if (!m_gradientFill)
        app->CreateInstance(CLSID_RKGfxFillGraduated, IID_IRKGfxFillGraduated, m_gradientFill);
    RKInterfacePtr<IRKGfxFill> fill = RKGfxBorderDetail::FillOf(m_gradientFill.Get());
    RKInterfacePtr<IRKPolygon> work = RKGfxBorderDetail::NewPolygon();
    if (!fill || !work || !m_primaryFill || !m_secondaryFill)
        return;
    IRKGfxFillGraduated* g = m_gradientFill.Get();
    const uint32_t c1 = m_primaryFill->GetColour(), c2 = m_secondaryFill->GetColour();
    g->SetShape(RK_GRADIENT_LINEAR);
    uint32_t colours[2] = {c1, c2};
    int32_t positions[2] = {0, 255};
    g->SetColours(colours, 2);
    g->SetPositions(positions);
    fill->SetOpacity(255);

    auto drawPiece = [&](const RKFloatRect* rect, const NeonPoint* points, int32_t count, const RKFloatRect& box,
                         int32_t angle) {
        work->RemoveAllContours();
        if (rect) {
            work->AddRectangle(rect, true);
        } else {
            RKInterfacePtr<IRKContour> contour;
            work->AddNewContour(contour, true);
            if (!contour)
                return;
            for (int32_t i = 0; i < count; ++i)
                contour->AddPoint(points[i].x, points[i].y, points[i].kind);
        }
        if (angle >= 0)
            g->SetAngle(uint16_t(angle));
        RKRect integerBox;
        box.GetRect(integerBox);
        g->Prepare(integerBox);
        RKInterfacePtr<IRKGfxBrush> brush;
        fill->CreateBrush(brush);
        if (!brush)
            return;
        RKInterfacePtr<IRKGfxBrushGraduated> graduated;
        RKInterfacePtr<IRKGfxBrushMapBase> map;
        if (brush->QueryInterface(IID_IRKGfxBrushGraduated, graduated.GetVoidAddressOf()) && graduated &&
            brush->QueryInterface(IID_IRKGfxBrushMapBase, map.GetVoidAddressOf()) && map) {
            map->SetPolygonPreTransformed(0);
            map->SetSourceRect(integerBox);
        }
        brush->FillTransformed(target, work.Get(), 0, &chain, &request, nullptr, nullptr);
    };

    const float l = m_bounds.left, t = m_bounds.top, r = m_bounds.right, b = m_bounds.bottom;
    constexpr uint8_t S = RK_POINT_CLOSED_START, L = RK_POINT_LINE, C = RK_POINT_CONTROL;
    if (!m_rounded) {
        const RKFloatRect top(l, t, r, t + w), bottom(l, b - w, r, b);
        drawPiece(&top, nullptr, 0, top, 180);
        drawPiece(&bottom, nullptr, 0, bottom, 0);
        const NeonPoint left[] = {{l, t, S}, {l + w, t + w, L}, {l + w, b - w, L}, {l, b, L}};
        drawPiece(nullptr, left, 4, RKFloatRect(l, t, l + w, b), 90);
        const NeonPoint right[] = {{r, t, S}, {r - w, t + w, L}, {r - w, b - w, L}, {r, b, L}};
        drawPiece(nullptr, right, 4, RKFloatRect(r - w, t, r, b), 270);
        return;
    }
    const float rho = m_radius, h = rho * 0.5f;
    if (rho >= w) {
        const RKFloatRect left(l, t + rho, l + w, b - rho), right(r - w, t + rho, r, b - rho),
            top(l + rho, t, r - rho, t + w), bottom(l + rho, b - w, r - rho, b);
        drawPiece(&left, nullptr, 0, left, 90);
        drawPiece(&right, nullptr, 0, right, 270);
        drawPiece(&top, nullptr, 0, top, 180);
        drawPiece(&bottom, nullptr, 0, bottom, 0);
    } else {
        const NeonPoint left[] = {{l + w, t + rho, S}, {l + h, t + h, L}, {l, t + rho, L},
                                  {l, b - rho, L},     {l + h, b - h, L}, {l + w, b - rho, L}};
        drawPiece(nullptr, left, 6, RKFloatRect(l, t, l + w, b), 90);
        const NeonPoint right[] = {{r - w, t + rho, S}, {r - h, t + h, L}, {r, t + rho, L},
                                   {r, b - rho, L},     {r - h, b - h, L}, {r - w, b - rho, L}};
        drawPiece(nullptr, right, 6, RKFloatRect(r - w, t, r, b), 270);
        const NeonPoint top[] = {{l + w, t + w, S}, {l + h, t + h, L}, {l + rho, t, L},
                                 {r - rho, t, L},   {r - h, t + h, L}, {r - w, t + w, L}};
        drawPiece(nullptr, top, 6, RKFloatRect(l, t, r, t + w), 180);
        const NeonPoint bottom[] = {{l + w, b - w, S}, {l + h, b - h, L}, {l + rho, b, L},
                                    {r - rho, b, L},   {r - h, b - h, L}, {r - w, b - w, L}};
        drawPiece(nullptr, bottom, 6, RKFloatRect(l, b - w, r, b), 0);
    }
    // Without a radius the corners cover no area (and their stops would divide by 0).
    if (!(rho > 0.0f))
        return;
    g->SetShape(RK_GRADIENT_CIRCULAR);
    const float k = 1.4142135f * rho;
    const int32_t p0 = int32_t(255.0f * (k - rho) / k);
    int32_t p1 = 255;
    if (rho >= w) {
        p1 = int32_t(float(p0) + 255.0f * w / k);
    } else {
        const uint32_t f = uint32_t(int32_t(255.0f * rho / w)), gw = 255 - f;
        uint32_t blend = c2 & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            blend |= ((((c2 >> shift) & 0xFF) * f + ((c1 >> shift) & 0xFF) * gw) >> 8) << shift;
        colours[1] = blend;
        g->SetColours(colours, 2);
    }
    positions[0] = p0;
    positions[1] = p1;
    g->SetPositions(positions);
    const float q = 0.45f * rho, m = (rho - w) * 0.45f + w;
    // Each corner as (sx, sy) mirror signs about its own corner point.
    struct Corner {
        float x, y, sx, sy;
    };
    const Corner corners[] = {{l, t, 1, 1}, {r, t, -1, 1}, {r, b, -1, -1}, {l, b, 1, -1}};
    for (const Corner& c : corners) {
        auto P = [&](float dx, float dy, uint8_t kind) { return NeonPoint{c.x + c.sx * dx, c.y + c.sy * dy, kind}; };
        NeonPoint points[8] = {P(0, rho, S), P(0, q, C), P(q, 0, C), P(rho, 0, L)};
        int32_t n = 4;
        if (rho >= w) {
            points[n++] = P(rho, w, L);
            points[n++] = P(m, w, C);
            points[n++] = P(w, m, C);
            points[n++] = P(w, rho, L);
        } else {
            points[n++] = P(rho, rho, L);
        }
        const float x2 = c.x + c.sx * 2.0f * rho, y2 = c.y + c.sy * 2.0f * rho;
        const RKFloatRect box(std::min(c.x, x2), std::min(c.y, y2), std::max(c.x, x2), std::max(c.y, y2));
        drawPiece(nullptr, points, n, box, -1);
    }
}

IRKUnknown* RKCreateGfxBorder(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxBorder);
}
