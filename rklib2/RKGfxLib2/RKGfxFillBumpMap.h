#pragma once
// The bump-map fill: moves every colour channel of pixels already drawn by
// (height - 128) x strength. It stores only the base settings.
#include "rklib2/RKGfxLib2/IRKGfxFillBumpMap.h"
#include "rklib2/RKGfxLib2/RKGfxFill.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

class RKGfxFillBumpMap : public RKGfxFill, public virtual IRKGfxFillBumpMap {
public:
    RKGfxFillBumpMap() = default;
    ~RKGfxFillBumpMap() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetTexture(RKInterfacePtr<IRKGfxSurface>& texture) override { m_texture = texture; }
    void SetStrength(const float& strength) override { m_strength = strength; }

    void CopyFrom(IRKGfxFill* other) override;
    void Clone(RKInterfacePtr<IRKGfxFill>& out) override;
    void Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill* other, double t) override;
    bool IsEqual(IRKGfxFill* other) override;
    void CreateBrush(RKInterfacePtr<IRKGfxBrush>& out) override;

    IRKGfxSurface* GetTexture() const { return m_texture.Get(); }
    float GetStrength() const { return m_strength; }

private:
    RKInterfacePtr<IRKGfxSurface> m_texture;
    float m_strength = 0.0f;
};

IRKUnknown* RKCreateGfxFillBumpMap(void* argument);
