#include "rklib2/RKGfxLib2/RKGfxFillAlphaEffect.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"

RKGfxFillAlphaEffect::~RKGfxFillAlphaEffect()
{
    m_texture.Release();
}

bool RKGfxFillAlphaEffect::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxFillAlphaEffect)
        return Answer(static_cast<IRKGfxFillAlphaEffect*>(this), out);
    return RKGfxFill::QueryInterface(iid, out);
}

void RKGfxFillAlphaEffect::CopyFrom(IRKGfxFill* other)
{
    RKGfxFill::CopyFrom(other);
    auto* o = dynamic_cast<RKGfxFillAlphaEffect*>(other);
    if (!o || o == this)
        return;
    m_parameter = o->m_parameter;
    m_parameterHigh = o->m_parameterHigh;
    m_pairFirst = o->m_pairFirst;
    m_pairSecond = o->m_pairSecond;
    // Each fill owns its mask.
    RKInterfacePtr<IRKGfxSurface> copy;
    if (o->m_texture)
        o->m_texture->Clone(copy);
    m_texture = copy;
}

void RKGfxFillAlphaEffect::Clone(RKInterfacePtr<IRKGfxFill>& out)
{
    auto* copy = new RKGfxFillAlphaEffect();
    copy->CopyFrom(this);
    out.Attach(static_cast<IRKGfxFill*>(copy));
}

void RKGfxFillAlphaEffect::Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill*, double)
{
    Clone(out);
}

bool RKGfxFillAlphaEffect::IsEqual(IRKGfxFill* other)
{
    auto* o = dynamic_cast<RKGfxFillAlphaEffect*>(other);
    return RKGfxFill::IsEqual(other) && o && o->m_parameter == m_parameter && o->m_parameterHigh == m_parameterHigh &&
           o->m_pairFirst == m_pairFirst && o->m_pairSecond == m_pairSecond;
}

void RKGfxFillAlphaEffect::CreateBrush(RKInterfacePtr<IRKGfxBrush>& out)
{
    out.Release();
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->GetSingleton(CLSID_RKGfxBrushAlphaEffect, IID_IRKGfxBrush, out, nullptr, true) || !out)
        return;
    RKInterfacePtr<IRKGfxFill> self(static_cast<IRKGfxFill*>(this));
    out->SetFill(self);
}

IRKUnknown* RKCreateGfxFillAlphaEffect(void*)
{
    return static_cast<IRKGfxFill*>(new RKGfxFillAlphaEffect());
}
