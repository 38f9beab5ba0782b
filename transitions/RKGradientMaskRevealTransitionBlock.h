#pragma once
// Uncovers the incoming picture in the order of a grey picture's levels: a
// threshold sweeps from 0 to 256 over the grey values, with a soft band of
// chosen width (the feather) along the moving edge.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGradientMaskRevealTransitionBlock.h"
#include "transitions/RKMaskedRevealTransitionBlock.h"

class RKGradientMaskRevealTransitionBlock : public virtual RKMaskedRevealTransitionBlock,
                                            public virtual IRKGradientMaskRevealTransitionBlock {
public:
    ~RKGradientMaskRevealTransitionBlock() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind) override;
    bool Update(uint32_t elapsed) override;
    void SetRects(const RKRect& oldRect, const RKRect& newRect) override;
    void Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target, const RKGfxRegion& region,
              bool behind) override;

    void SetGradient(IRKGfxSurface* picture) override { m_gradient = picture; }
    void SetFeather(int32_t feather) override { m_feather = feather; }

    // The low and high thresholds at e of span (span above 0) for a feather
    // (-1 automatic, with mmx choosing its width), reversed or not.
    struct Thresholds {
        int32_t low, high;
    };
    static Thresholds ComputeThresholds(int32_t feather, uint32_t e, uint32_t span, bool reversed, bool mmx);

    // For tests.
    int32_t GetLowThreshold() const { return m_low; }
    int32_t GetHighThreshold() const { return m_high; }
    IRKAlphaSurface* GetGradientSurface() const { return m_gradientSurface.Get(); }

protected:
    RKRect MaskPlaneRect(const RKRect& oldRect, const RKRect& newRect) const override
    {
        return ShownPart(oldRect, newRect);
    }

private:
    void DrawGradient();

    int32_t m_feather = -1;
    int32_t m_low = 0;
    int32_t m_high = 0;
    RKInterfacePtr<IRKGfxSurface> m_gradient;
    RKInterfacePtr<IRKAlphaSurface> m_gradientSurface;
};

IRKUnknown* RKCreateGradientMaskRevealTransitionBlock(void*);
