#include "rklib2/RKGfxLib2/RKGfxFillBumpMap.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"

RKGfxFillBumpMap::~RKGfxFillBumpMap()
{
    m_texture.Release();
}

bool RKGfxFillBumpMap::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxFillBumpMap)
        return Answer(static_cast<IRKGfxFillBumpMap*>(this), out);
    return RKGfxFill::QueryInterface(iid, out);
}

void RKGfxFillBumpMap::CopyFrom(IRKGfxFill* other)
{
    RKGfxFill::CopyFrom(other);
    auto* o = dynamic_cast<RKGfxFillBumpMap*>(other);
    if (!o || o == this)
        return;
    m_strength = o->m_strength;
    // Each fill owns its height map.
    RKInterfacePtr<IRKGfxSurface> copy;
    if (o->m_texture)
        o->m_texture->Clone(copy);
    m_texture = copy;
}

void RKGfxFillBumpMap::Clone(RKInterfacePtr<IRKGfxFill>& out)
{
    auto* copy = new RKGfxFillBumpMap();
    copy->CopyFrom(this);
    out.Attach(static_cast<IRKGfxFill*>(copy));
}

void RKGfxFillBumpMap::Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill*, double)
{
    Clone(out);
}

bool RKGfxFillBumpMap::IsEqual(IRKGfxFill* other)
{
    auto* o = dynamic_cast<RKGfxFillBumpMap*>(other);
    // A NaN strength equals nothing.
    return RKGfxFill::IsEqual(other) && o && o->m_strength == m_strength;
}

void RKGfxFillBumpMap::CreateBrush(RKInterfacePtr<IRKGfxBrush>& out)
{
    out.Release();
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->GetSingleton(CLSID_RKGfxBrushBumpMap, IID_IRKGfxBrush, out, nullptr, true) || !out)
        return;
    RKInterfacePtr<IRKGfxFill> self(static_cast<IRKGfxFill*>(this));
    out->SetFill(self);
}

IRKUnknown* RKCreateGfxFillBumpMap(void*)
{
    return static_cast<IRKGfxFill*>(new RKGfxFillBumpMap());
}
