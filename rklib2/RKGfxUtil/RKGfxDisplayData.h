#pragma once
#include "rklib2/RKGfxUtil/IRKGfxDisplayData.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKGfxDisplayData : public RKUnknown, public virtual IRKGfxDisplayData {
public:
    RKGfxDisplayData() = default;
    ~RKGfxDisplayData() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    const RKGfxDisplayDataEntries& GetEntries() const override { return m_entries; }
    RKGfxDisplayDataEntries& GetEntries() override { return m_entries; }
    bool Resolve(IRKGfxDisplayData* partner, const RKGfxDisplayFrame& frame, float* distance) override;
    void AddTranslation(const float* x, const float* y, const float* z) override;
    void Interpolate(IRKGfxDisplayData* partner, RKGfxTransform& transform, int32_t* alpha, float t) override;
    void InterpolateToChain(IRKGfxDisplayData* partner, RKGfxTransformChain& chain, int32_t* alpha,
                            float t) override;
    void Apply(RKGfxTransform& transform, int32_t* alpha, int32_t unused) override;
    void ApplyToChain(RKGfxTransformChain& chain, int32_t* alpha, int32_t unused) override;
    void Clone(IRKGfxDisplayData** out) override;

    // One entry at the end of the list (the appearance reader's way in).
    void AppendProperty(uint32_t code, int32_t easing, float value);
    int32_t GetAlpha() const { return m_alpha; }
    void SetAlpha(int32_t alpha) { m_alpha = alpha; }

    // The easing curve at t.
    static float Ease(int32_t easing, float t);
    // One entry's effect on a transform and an alpha level.
    static void ApplyEntry(uint32_t code, float value, RKGfxTransform& transform, int32_t& alpha);

private:
    RKGfxDisplayDataEntries m_entries;
    int32_t m_alpha = 255;
};
