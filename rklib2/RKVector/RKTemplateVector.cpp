#include "rklib2/RKVector/RKTemplateVector.h"

#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/RKColourScheme.h"
#include "rklib2/RKVector/RKVectorDraw.h"

namespace {

RKInterfacePtr<IRKVectorPenProperties2> PenCopy(IRKVectorPenProperties2* pen)
{
    RKInterfacePtr<IRKVectorPenProperties2> out;
    if (!pen)
        return out;
    RKInterfacePtr<IRKVectorPenProperties> copy = pen->Clone();
    copy.QueryInto(IID_IRKVectorPenProperties2, out);
    return out;
}

} // namespace

bool RKTemplateVector::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKTemplateVector))
        return Answer(static_cast<IRKTemplateVector*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKTemplateVector::SetSubVectorCount(int32_t count)
{
    count = count < 0 ? 0 : count > kMaxSubVectors ? kMaxSubVectors : count;
    m_subVectors.resize(static_cast<size_t>(count));
    m_boundsValid = false;
}

void RKTemplateVector::SetSubVector(int32_t index, const RKInterfacePtr<IRKPolygon>& polygon,
                                    const RKInterfacePtr<IRKVectorBrushProperties>& brush,
                                    const RKInterfacePtr<IRKVectorPenProperties2>& pen, const RKFloatPoint& origin)
{
    if (index < 0 || index >= kMaxSubVectors)
        return;
    if (static_cast<size_t>(index) >= m_subVectors.size())
        m_subVectors.resize(static_cast<size_t>(index) + 1);
    RKTemplateSubVector& s = m_subVectors[static_cast<size_t>(index)];
    s.polygon.Release();
    if (polygon)
        polygon->Clone(s.polygon, false);
    s.brush = brush ? brush->Clone() : RKInterfacePtr<IRKVectorBrushProperties>();
    s.pen = PenCopy(pen.Get());
    s.origin = origin;
}

void RKTemplateVector::GetSubVector(int32_t index, RKInterfacePtr<IRKPolygon>& polygon,
                                    RKInterfacePtr<IRKVectorBrushProperties>& brush,
                                    RKInterfacePtr<IRKVectorPenProperties2>& pen, RKFloatPoint& origin)
{
    polygon.Release();
    brush.Release();
    pen.Release();
    if (index < 0 || static_cast<size_t>(index) >= m_subVectors.size()) {
        origin = RKFloatPoint(0, 0);
        return;
    }
    RKTemplateSubVector& s = m_subVectors[static_cast<size_t>(index)];
    if (s.polygon)
        s.polygon->Clone(polygon, false);
    if (s.brush)
        brush = s.brush->Clone();
    pen = PenCopy(s.pen.Get());
    origin = s.origin;
}

void RKTemplateVector::GetRecolouredSubVector(int32_t index, RKInterfacePtr<IRKPolygon>& polygon,
                                              RKInterfacePtr<IRKVectorBrushProperties>& brush,
                                              RKInterfacePtr<IRKVectorPenProperties2>& pen, RKFloatPoint& origin,
                                              const uint32_t* palette, int32_t paletteCount)
{
    GetSubVector(index, polygon, brush, pen, origin);
    if (brush)
        RKRecolourFill(brush->GetFillReference().Get(), palette, paletteCount);
    if (pen)
        RKRecolourFill(pen->GetFillReference().Get(), palette, paletteCount);
}

void RKTemplateVector::GetFirstPolygon(RKInterfacePtr<IRKPolygon>& out, bool withOffset)
{
    out.Release();
    if (m_subVectors.empty() || !m_subVectors[0].polygon)
        return;
    m_subVectors[0].polygon->Clone(out, false);
    float dx = m_subVectors[0].origin.x, dy = m_subVectors[0].origin.y;
    if (withOffset) {
        dx += m_offset.x;
        dy += m_offset.y;
    }
    out->Offset(&dx, &dy);
}

void RKTemplateVector::GetBounds(RKFloatRect& out)
{
    if (!m_boundsValid) {
        bool first = true;
        for (RKTemplateSubVector& s : m_subVectors) {
            if (!s.polygon)
                continue;
            RKFloatRect r;
            s.polygon->GetBounds(r);
            r = r.Offset(s.origin.x, s.origin.y);
            if (s.pen) {
                const float h = s.pen->GetHalfExtent();
                r.Inflate(h, h);
            }
            if (first)
                m_bounds = r;
            else
                m_bounds.Union(r);
            first = false;
        }
        m_boundsValid = true;
    }
    out = m_bounds;
}

void RKTemplateVector::SetBounds(const RKFloatRect& rect)
{
    m_bounds = rect;
    m_boundsValid = true;
}

void RKTemplateVector::CentreOnOrigin()
{
    RKFloatRect bounds;
    GetBounds(bounds);
    RKFloatPoint c;
    bounds.GetCenter(c);
    if (c.x != 0.0f || c.y != 0.0f) {
        for (RKTemplateSubVector& s : m_subVectors)
            s.origin = RKFloatPoint(s.origin.x - c.x, s.origin.y - c.y);
        m_bounds = m_bounds.Offset(-c.x, -c.y);
    }
    m_offset = RKFloatPoint(0, 0);
}

void RKTemplateVector::Draw(const RKInterfacePtr<IRKGfxDrawTarget>& target, const RKGfxTransformChain* chain,
                            const RKGfxDrawRequest* state, const uint32_t* palette, int32_t paletteCount)
{
    RKInterfacePtr<IRKVectorDraw> drawer;
    drawer.Attach(static_cast<IRKVectorDraw*>(new RKVectorDraw()));
    drawer->SetDrawTarget(target);
    for (size_t i = 0; i < m_subVectors.size(); ++i) {
        RKInterfacePtr<IRKPolygon> polygon;
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        RKInterfacePtr<IRKVectorPenProperties2> pen;
        RKFloatPoint origin;
        if (palette)
            GetRecolouredSubVector(static_cast<int32_t>(i), polygon, brush, pen, origin, palette, paletteCount);
        else
            GetSubVector(static_cast<int32_t>(i), polygon, brush, pen, origin);
        if (!polygon)
            continue;
        drawer->SwapPenProperties(RKInterfacePtr<IRKVectorPenProperties>(pen.Get()));
        drawer->SwapBrushProperties(brush);
        RKGfxTransform transform;
        transform.TranslateMatrix(origin.x, origin.y, 0.0f);
        transform.Offset(m_offset.x, m_offset.y, 0.0f);
        RKGfxTransformChain own;
        transform.GetChain(own);
        if (chain)
            own.Append(*chain);
        drawer->Draw(polygon, &own, state);
    }
}

IRKUnknown* RKCreateTemplateVector(void*)
{
    return static_cast<IRKTemplateVector*>(new RKTemplateVector());
}
