#pragma once
// A relief over an object's box: the grey picture as a height map, embossed
// by the thread's one bump-map fill at the drawable's own strength.
#include "rklib2/RKGfxObject/RKGfxGreyscaleTexture.h"

#include "rklib2/RKGfxLib2/IRKGfxFillBumpMap.h"

class RKGfxTexture : public RKGfxGreyscaleTextureResource, public virtual IRKGfxTexture {
public:
    RKGfxTexture();
    ~RKGfxTexture() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetStrength(const float& strength) override { m_strength = strength; }
    float GetStrength() const { return m_strength; }

protected:
    void DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                     const RKGfxDrawRequest& request) override;

private:
    RKInterfacePtr<IRKGfxFillBumpMap> m_bumpFill; // shared by the thread's textures
    float m_strength = 0.5f;
};

IRKUnknown* RKCreateGfxTexture(void* argument);
