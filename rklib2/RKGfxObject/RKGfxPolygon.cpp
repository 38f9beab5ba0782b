#include "rklib2/RKGfxObject/RKGfxPolygon.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/IRKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/IRKVectorDraw.h"
#include "rklib2/RKVector/RKPolygon.h"

RKGfxPolygon::RKGfxPolygon()
{
    SetCacheMode(kNoCache);
    if (RKApp* app = RKApp::GetCurrent())
        app->CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, m_polygon);
}

RKGfxPolygon::~RKGfxPolygon()
{
    for (IRKGfxObjectSizeNotify* l : m_listeners)
        l->Release();
    m_listeners.clear();
}

bool RKGfxPolygon::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxPolygon))
        return Answer(static_cast<IRKGfxPolygon*>(this), out);
    if (out && IsEqualGUID(iid, IID_IRKGfxGetObjectSize))
        return Answer(static_cast<IRKGfxGetObjectSize*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

bool RKGfxPolygon::Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* sizeSource)
{
    return RKGfxObject::Init(group, sizeSource);
}

void RKGfxPolygon::SetTransform(const RKGfxTransformChain& chain)
{
    if (chain.GetKindFlags() == 0) {
        m_transformed = false;
        return;
    }
    RKMatrix4x4 combined;
    chain.GetCombinedMatrix(combined);
    if (combined != m_matrix) {
        m_matrix = combined;
        m_transformed = true;
    }
}

RKInterfacePtr<IRKUnknown> RKGfxPolygon::GetPolygonObject()
{
    return RKInterfacePtr<IRKUnknown>(static_cast<IRKUnknown*>(m_polygon.Get()));
}

void RKGfxPolygon::UpdateTransformedPolygon()
{
    if (!m_polygon)
        return;
    m_polygon->Clone(m_transformedPolygon, false);
    if (m_transformedPolygon) {
        const RKGfxTransformChain chain(m_matrix);
        m_transformedPolygon->Transform(&chain);
    }
}

bool RKGfxPolygon::BrushIsAlpha()
{
    RKInterfacePtr<IRKGfxFill> fill = m_brush ? m_brush->GetFill() : RKInterfacePtr<IRKGfxFill>();
    RKInterfacePtr<IRKGfxFillAlpha> alpha;
    return fill && fill->QueryInterface(IID_IRKGfxFillAlpha, alpha.GetVoidAddressOf()) && alpha;
}

RKFloatRect RKGfxPolygon::GetPaintBounds()
{
    RKFloatRect s;
    if (m_transformed) {
        UpdateTransformedPolygon();
        if (m_transformedPolygon)
            m_transformedPolygon->GetBounds(s);
    } else if (m_polygon) {
        m_polygon->GetBounds(s);
    }
    if (m_pen) {
        const float outset = m_pen->GetHalfExtent();
        s.Inflate(outset, outset);
    }
    // Such a fill works on the whole target (the short bottom is as stored).
    if (BrushIsAlpha())
        return RKFloatRect(-1000000.0f, -1000000.0f, 1000000.0f, 100000.0f);
    return s;
}

void RKGfxPolygon::UpdateArea(bool)
{
    RKFloatRect p = GetPaintBounds();
    m_paintArea.SetFloatRect(p);
    p = RKFloatRect::Union(p, m_announcedArea);
    m_announcedArea = p;
    if (IRKGfxDrawContextHost* host = GetHost())
        host->InvalidateFloatRect(p);
    // A copy: a listener may remove itself while it is told.
    const std::vector<IRKGfxObjectSizeNotify*> listeners = m_listeners;
    for (IRKGfxObjectSizeNotify* l : listeners)
        l->OnObjectSizeChanged(static_cast<IRKGfxGetObjectSize*>(this));
}

void RKGfxPolygon::AddSizeNotify(IRKGfxObjectSizeNotify* listener)
{
    if (!listener)
        return;
    listener->AddRef();
    m_listeners.push_back(listener);
}

void RKGfxPolygon::RemoveSizeNotify(IRKGfxObjectSizeNotify* listener)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (*it == listener) {
            m_listeners.erase(it);
            listener->Release();
            return;
        }
}

void RKGfxPolygon::DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                               const RKGfxDrawRequest& request)
{
    if (!target)
        return;
    if (m_brush) {
        RKInterfacePtr<IRKGfxFill> fill = m_brush->GetFill();
        RKInterfacePtr<IRKGfxFillGraduated> graduated;
        if (fill && fill->QueryInterface(IID_IRKGfxFillGraduated, graduated.GetVoidAddressOf()) && graduated) {
            // The gradient always spans the painted extent.
            RKRect box;
            GetPaintBounds().GetRect(box);
            graduated->Prepare(box);
            fill->SetPolygonPreTransformed(0);
        }
    }
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKVectorDraw> drawer;
    if (!app || !app->GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true) || !drawer)
        return;
    drawer->SetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>(target));
    drawer->SetBrushProperties(m_brush);
    drawer->SetPenProperties(m_pen);
    if (m_transformed) {
        UpdateTransformedPolygon();
        if (m_transformedPolygon)
            drawer->Draw(m_transformedPolygon, &chain, &request);
    } else if (m_polygon) {
        drawer->Draw(m_polygon, &chain, &request);
    }
    drawer->SetBrushProperties(RKInterfacePtr<IRKVectorBrushProperties>());
    drawer->SetPenProperties(RKInterfacePtr<IRKVectorPenProperties>());
}

void RKGfxPolygon::UpdateDrawState(RKGfxDrawContextState& state)
{
    state.flags = RKDrawStateDirect | RKDrawStateAppliesOpacity;
    if (BrushIsAlpha())
        state.unclipped = 1;
}

IRKUnknown* RKCreateGfxPolygon(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxPolygon);
}
