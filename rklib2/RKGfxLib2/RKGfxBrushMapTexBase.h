#pragma once
// The base of the texture, alpha-effect and bump-map brushes: adds the
// thread's texture mapper.
#include "rklib2/RKGfxLib2/RKGfxBrushMapBase.h"

class IRKGfxTextureMapper2;

class RKGfxBrushMapTexBase : public RKGfxBrushMapBase {
public:
    RKGfxBrushMapTexBase();
    ~RKGfxBrushMapTexBase() override;

    IRKGfxTextureMapper2* GetTextureMapper() const { return m_textureMapper; }

protected:
    IRKGfxTextureMapper2* m_textureMapper = nullptr;
};
