#pragma once
// The base of the texture, alpha-effect and bump-map brushes: adds the
// thread's texture mapper.
#include "rklib2/RKGfxLib2/RKGfxBrushMapBase.h"

#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"

class IRKGfxTextureMapper2;
class RKGfxPixelBuffer;

class RKGfxBrushMapTexBase : public RKGfxBrushMapBase {
public:
    RKGfxBrushMapTexBase();
    ~RKGfxBrushMapTexBase() override;

    IRKGfxTextureMapper2* GetTextureMapper() const { return m_textureMapper; }

protected:
    // The request the renderer clips to: the caller's (or the area when there
    // is none) cut to the locked pixels and planes, so no span leaves them.
    static RKGfxDrawRequest ClipRequest(const RKGfxDrawRequest* request, const RKRect& area,
                                        const RKGfxPixelBuffer* first, const RKGfxPixelBuffer* second);
    // The clamp rectangle cut to the locked texels; false when none is left.
    bool ClampToTexels(const RKGfxPixelBuffer* first, const RKGfxPixelBuffer* second);

    IRKGfxTextureMapper2* m_textureMapper = nullptr;
};
