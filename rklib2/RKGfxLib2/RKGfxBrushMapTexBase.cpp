#include "rklib2/RKGfxLib2/RKGfxBrushMapTexBase.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxTextureMapper2.h"

RKGfxBrushMapTexBase::RKGfxBrushMapTexBase()
{
    if (RKApp* app = RKApp::GetCurrent()) {
        void* out = nullptr;
        if (app->GetSingleton(CLSID_RKGfxTextureMapper2, IID_IRKGfxTextureMapper2, &out, nullptr, true))
            m_textureMapper = static_cast<IRKGfxTextureMapper2*>(out);
    }
}

RKGfxBrushMapTexBase::~RKGfxBrushMapTexBase()
{
    if (m_textureMapper)
        static_cast<IRKReferenceClass2*>(m_textureMapper)->Release();
}

RKGfxDrawRequest RKGfxBrushMapTexBase::ClipRequest(const RKGfxDrawRequest* request, const RKRect& area,
                                                   const RKGfxPixelBuffer* first, const RKGfxPixelBuffer* second)
{
    RKGfxDrawRequest clipped = request ? *request : RKGfxDrawRequest(RKGfxRegion(area), 255);
    for (const RKGfxPixelBuffer* b : {first, second})
        if (b)
            clipped.updateRegion.Intersect(RKGfxRegion(b->rect));
    return clipped;
}

bool RKGfxBrushMapTexBase::ClampToTexels(const RKGfxPixelBuffer* first, const RKGfxPixelBuffer* second)
{
    RKRect clamp = m_sourceRect;
    for (const RKGfxPixelBuffer* b : {first, second})
        if (b && !clamp.Intersect(b->rect))
            return false;
    m_context.clamp = clamp;
    return !clamp.IsEmpty();
}
