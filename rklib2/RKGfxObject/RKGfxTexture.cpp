#include "rklib2/RKGfxObject/RKGfxTexture.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

RKGfxTexture::RKGfxTexture()
{
    SetDepth(90);
    if (RKApp* app = RKApp::GetCurrent())
        app->GetSingleton(CLSID_RKGfxFillBumpMap, IID_IRKGfxFillBumpMap, m_bumpFill, nullptr, true);
}

RKGfxTexture::~RKGfxTexture() = default;

bool RKGfxTexture::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxTexture))
        return Answer(static_cast<IRKGfxTexture*>(this), out);
    return RKGfxGreyscaleTextureResource::QueryInterface(iid, out);
}

void RKGfxTexture::DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                               const RKGfxDrawRequest& request)
{
    if (m_sourceKind == kNoSource)
        return;
    const RKRect box = Box();
    UpdateTexture(target, RKGfxTransformChain(), box, 0);
    if (!m_prepared || !m_bumpFill)
        return;
    // The one fill is shared: this texture's settings go on just before it draws.
    m_bumpFill->SetStrength(m_strength);
    m_bumpFill->SetTexture(m_textureSurface);
    RKInterfacePtr<IRKGfxFill> fill;
    m_bumpFill->QueryInterface(IID_IRKGfxFill, fill.GetVoidAddressOf());
    PaintBox(fill.Get(), target, chain, request, box);
}

IRKUnknown* RKCreateGfxTexture(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxTexture());
}
