#pragma once
// Makes an object partly transparent: an 8-bit mask over its box (a
// gradient of the alpha-effect fill's shape and levels, or the grey picture
// of an image or a video) multiplies the alpha plane beneath through the
// fill's brush.
#include "rklib2/RKGfxObject/RKGfxGreyscaleTexture.h"

#include "rklib2/RKGfxLib2/IRKGfxFillAlphaEffect.h"

class RKGfxAlphaElement : public RKGfxGreyscaleTextureResource, public virtual IRKGfxAlphaElement {
public:
    // Shapes of the generated masks; 0 and 100 up generate nothing.
    enum : int32_t {
        kVertical = 1,
        kHorizontal = 2,
        kDiagonalTopLeft = 3,
        kDiagonalTopRight = 4,
        kCornersToCentre = 5,
        kRadial = 6,
    };

    RKGfxAlphaElement();
    ~RKGfxAlphaElement() override;

    bool QueryInterface(RKREFIID iid, void** out) override;
    void UpdateDrawState(RKGfxDrawContextState& state) override;

    void SetFill(IRKGfxFill* fill) override;

    // Writes the gradient mask of the rectangle into the texture surface.
    virtual void GenerateGradient(const RKRect& rect);

    // One shape's bytes over the area (inside the reference rectangle),
    // rows of the given pitch starting at the area's top-left.
    static void Generate(int32_t shape, int32_t start, int32_t end, const RKRect& reference, const RKRect& area,
                         uint8_t* topLeft, int32_t pitch);

protected:
    void DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                     const RKGfxDrawRequest& request) override;

private:
    RKInterfacePtr<IRKGfxFillAlphaEffect> m_alphaFill;
};

IRKUnknown* RKCreateGfxAlphaElement(void* argument);
