#pragma once
#include "vanim/RKVAClassIds.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "vanim/IRKVAMorphColour.h"


class RKVAMorphColour : public RKUnknown, public virtual IRKVAMorphColour {
public:
    RKVAMorphColour() = default;
    ~RKVAMorphColour() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool Attach(const RKInterfacePtr<IRKVADrawObject>& object) override;
    void Apply(const float* ratio) override;
    void SetMorph(int32_t mode, const float& from, const float& to) override;

    // The colour of the base colour at the ratio (what Apply sets).
    uint32_t ColourAt(float ratio) const;
    uint32_t GetBaseColour() const { return m_base; }
    bool HasFill() const { return m_fill.IsValid(); }

private:
    int32_t m_mode = 0;
    float m_from = 0.0f;
    float m_to = 0.0f;
    uint32_t m_base = 0;
    RKInterfacePtr<IRKGfxFillColour> m_fill;
};

IRKUnknown* RKCreateVAMorphColour(void* argument);
