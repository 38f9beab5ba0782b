#include "rklib2/RKGfxLib2/RKGfxBrushMapTexBase.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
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
