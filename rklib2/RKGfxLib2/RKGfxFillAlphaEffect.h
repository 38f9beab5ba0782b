#pragma once
// The alpha-effect fill: scales the target's alpha plane by a greyscale
// mask. It stores only the base settings.
#include "rklib2/RKGfxLib2/IRKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxFill.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

class RKGfxFillAlphaEffect : public RKGfxFill, public virtual IRKGfxFillAlphaEffect {
public:
    RKGfxFillAlphaEffect() = default;
    ~RKGfxFillAlphaEffect() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetParameter(const int32_t& value) override
    {
        m_parameter = value;
        m_parameterHigh = 0;
    }
    int32_t GetParameter() override { return m_parameter; }
    void SetParameterPair(int32_t first, int32_t second) override
    {
        m_pairFirst = first;
        m_pairSecond = second;
    }
    void GetParameterPair(int32_t& first, int32_t& second) override
    {
        first = m_pairFirst;
        second = m_pairSecond;
    }
    void SetTexture(RKInterfacePtr<IRKGfxSurface>& texture) override { m_texture = texture; }

    void CopyFrom(IRKGfxFill* other) override;
    void Clone(RKInterfacePtr<IRKGfxFill>& out) override;
    void Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill* other, double t) override;
    bool IsEqual(IRKGfxFill* other) override;
    void CreateBrush(RKInterfacePtr<IRKGfxBrush>& out) override;

    IRKGfxSurface* GetTexture() const { return m_texture.Get(); }

private:
    RKInterfacePtr<IRKGfxSurface> m_texture;
    int32_t m_parameter = 0;
    int32_t m_parameterHigh = 0;
    int32_t m_pairFirst = 0;
    int32_t m_pairSecond = 0;
};

IRKUnknown* RKCreateGfxFillAlphaEffect(void* argument);
