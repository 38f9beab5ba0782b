#pragma once
// The texture fill: names the surface whose pixels paint an area, placed at
// an offset or mapped through a transform. Only the base settings are
// stored.
#include "rklib2/RKGfxLib2/IRKGfxFillTexture.h"
#include "rklib2/RKGfxLib2/RKGfxFill.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

class RKGfxFillTexture : public RKGfxFill, public virtual IRKGfxFillTexture {
public:
    RKGfxFillTexture() = default;
    ~RKGfxFillTexture() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetTexture(RKInterfacePtr<IRKGfxSurface>& texture) override
    {
        RKInterfacePtr<IRKGfxSurface> keep(texture);
        m_texture = keep;
    }

    void CopyFrom(IRKGfxFill* other) override;
    void Clone(RKInterfacePtr<IRKGfxFill>& out) override;
    void Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill* other, double t) override;
    // Never equal: drawings cached over a texture are always redrawn.
    bool IsEqual(IRKGfxFill*) override { return false; }
    void CreateBrush(RKInterfacePtr<IRKGfxBrush>& out) override;

    IRKGfxSurface* GetTexture() const { return m_texture.Get(); }

private:
    RKInterfacePtr<IRKGfxSurface> m_texture;
};

IRKUnknown* RKCreateGfxFillTexture(void* argument);
