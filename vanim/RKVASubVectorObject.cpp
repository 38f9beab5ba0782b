#include "vanim/RKVASubVectorObject.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "vanim/RKVADrawableKinds.h"

IRKUnknown* RKCreateVASubVectorObject(void*)
{
    return static_cast<IRKVASubVectorObject*>(new RKVASubVectorObject);
}

RKVASubVectorObject::RKVASubVectorObject()
{
    // One drawer for every sub-vector object, configured anew on each draw.
    if (RKApp* app = RKApp::GetCurrent())
        app->GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, m_drawer);
}

bool RKVASubVectorObject::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVASubVectorObject))
        return Answer(static_cast<IRKVASubVectorObject*>(this), out);
    return RKVADrawObject::QueryInterface(iid, out);
}

RKInterfacePtr<IRKPolygon>* RKVASubVectorObject::GetPolygon(RKInterfacePtr<IRKPolygon>* out)
{
    if (out)
        *out = m_polygon;
    return out;
}

RKInterfacePtr<IRKVectorBrushProperties>* RKVASubVectorObject::GetBrush(RKInterfacePtr<IRKVectorBrushProperties>* out)
{
    if (out)
        *out = m_brush;
    return out;
}

RKInterfacePtr<IRKVectorPenProperties>* RKVASubVectorObject::GetPen(RKInterfacePtr<IRKVectorPenProperties>* out)
{
    if (out)
        *out = m_pen;
    return out;
}

RKFloatRect RKVASubVectorObject::ComputeBounds()
{
    RKFloatRect r;
    if (m_polygon)
        m_polygon->GetBounds(r);
    if (m_pen) {
        const float w = m_pen->GetWidth();
        r.Inflate(w, w);
    }
    return r;
}

RKFloatRect* RKVASubVectorObject::GetBounds()
{
    m_bounds = ComputeBounds();
    return &m_bounds;
}

void RKVASubVectorObject::GetObjectRect(RKGfxObjectRect* out)
{
    if (out)
        out->SetFloatRect(ComputeBounds());
}

void RKVASubVectorObject::Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local,
                               const RKGfxTransformChain* parent, float, RKGfxPolygonDrawData* data)
{
    if (!m_drawer || !m_polygon)
        return;
    m_drawer->SetBrushProperties(m_brush);
    m_drawer->SetPenProperties(m_pen);
    m_drawer->SetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>(target));
    RKMatrix4x4 combined;
    RKVAFullChain(local, parent).GetCombinedMatrix(combined);
    const RKGfxTransformChain one(combined);
    m_drawer->Draw(m_polygon, &one, RKVADrawState(data));
}
