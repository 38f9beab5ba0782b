#include "rklib2/RKGfxLib2/RKGfxFillTexture.h"

#include "rklib2/RKApp/RKApp.h"

RKGfxFillTexture::~RKGfxFillTexture()
{
    m_texture.Release();
}

bool RKGfxFillTexture::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxFillTexture)
        return Answer(static_cast<IRKGfxFillTexture*>(this), out);
    return RKGfxFill::QueryInterface(iid, out);
}

void RKGfxFillTexture::CopyFrom(IRKGfxFill* other)
{
    // A copy paints the same: the base settings and the same texture (the
    // texture is a source the fill only names).
    RKGfxFill::CopyFrom(other);
    if (auto* o = dynamic_cast<RKGfxFillTexture*>(other); o && o != this)
        m_texture = o->m_texture;
}

void RKGfxFillTexture::Clone(RKInterfacePtr<IRKGfxFill>& out)
{
    out.Attach(static_cast<IRKGfxFill*>(new RKGfxFillTexture()));
}

void RKGfxFillTexture::Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill*, double)
{
    Clone(out);
}

void RKGfxFillTexture::CreateBrush(RKInterfacePtr<IRKGfxBrush>& out)
{
    out.Release();
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->GetSingleton(CLSID_RKGfxBrushTexture, IID_IRKGfxBrush, out, nullptr, true) || !out)
        return;
    RKInterfacePtr<IRKGfxFill> self(static_cast<IRKGfxFill*>(this));
    out->SetFill(self);
}

IRKUnknown* RKCreateGfxFillTexture(void*)
{
    return static_cast<IRKGfxFill*>(new RKGfxFillTexture());
}
