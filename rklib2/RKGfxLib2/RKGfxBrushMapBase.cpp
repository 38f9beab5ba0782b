#include "rklib2/RKGfxLib2/RKGfxBrushMapBase.h"

#include <cstring>

#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

RKGfxBrushMapBase::RKGfxBrushMapBase()
{
    m_context = RKGfxSpanContext{};
    m_context.points = &m_points;
    m_context.clamp = RKRect(0, 0, 0, 0);
}

RKGfxBrushMapBase::~RKGfxBrushMapBase()
{
    m_transformedPolygon.Release();
}

bool RKGfxBrushMapBase::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxBrushMapBase)
        return Answer(static_cast<IRKGfxBrushMapBase*>(this), out);
    return RKGfxBrush::QueryInterface(iid, out);
}

void RKGfxBrushMapBase::SetTransform(const RKGfxTransformChain* chain)
{
    m_destRect = m_sourceRect;
    if (chain && chain->GetKindFlags() > 1) {
        m_transformed = 1;
        m_points.SetRects(m_sourceRect, m_sourceRect);
        m_points.TransformVertices(*chain);
    } else {
        m_transformed = 0;
        if (chain) {
            RKFloatPoint t;
            chain->GetTranslation(t);
            // Truncated toward zero, with damaged values held in range.
            auto whole = [](float v) -> int32_t {
                if (!(v > -2147483648.0f))
                    return v != v ? 0 : INT32_MIN;
                if (v >= 2147483647.0f)
                    return INT32_MAX;
                return static_cast<int32_t>(v);
            };
            m_destRect.Offset(whole(t.x), whole(t.y));
        }
        m_points.SetRects(m_sourceRect, m_destRect);
        m_points.ResetDepths();
    }
    m_chain = chain;
    m_context.clamp = m_sourceRect;
}

void RKGfxBrushMapBase::SetOffset(const RKPoint* offset)
{
    m_destRect = m_sourceRect;
    if (offset)
        m_destRect.Offset(offset->x, offset->y);
    m_transformed = 0;
    m_points.SetRects(m_sourceRect, m_destRect);
    m_points.ResetDepths();
    m_context.clamp = m_sourceRect;
}

void RKGfxBrushMapBase::SetPolygon(IRKPolygon* polygon)
{
    m_context.areaKind = 1;
    if (m_polygonPreTransformed || !m_chain || !polygon) {
        m_context.polygon = polygon;
        return;
    }
    polygon->Clone(m_transformedPolygon, false);
    m_transformedPolygon->Transform(m_chain);
    m_context.polygon = m_transformedPolygon.Get();
}

void RKGfxBrushMapBase::SetMask(IRKAlphaSurface* mask)
{
    m_context.areaKind = 2;
    m_context.mask = mask;
}

bool RKGfxBrushMapBase::FillTransformed(IRKGfxDrawTarget* target, IRKPolygon* polygon, uint8_t option,
                                        const RKGfxTransformChain* transform, const RKGfxDrawRequest* request,
                                        IRKAlphaSurface* mask, const RKPoint* maskOffset)
{
    // Without a polygon the mask's area is filled.
    if (!polygon && mask)
        return FillAt(target, mask, maskOffset, request);
    SetTransform(transform);
    SetPolygon(polygon);
    m_context.option = option;
    bool done = Fill(target, request, option);
    m_chain = nullptr; // not owned: only valid during the call
    return done;
}

bool RKGfxBrushMapBase::FillAt(IRKGfxDrawTarget* target, IRKAlphaSurface* mask, const RKPoint* offset,
                               const RKGfxDrawRequest* request)
{
    SetOffset(offset);
    SetMask(mask);
    m_context.option = 0;
    return Fill(target, request, 0);
}
