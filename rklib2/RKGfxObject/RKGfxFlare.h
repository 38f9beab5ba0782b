#pragma once
// A glow around what is already drawn into the target: its alpha plane
// grown into capsules (rounded across, straight down), optionally softened,
// composited in one colour beneath the pixels.
#include <cstdint>

#include "rklib2/RKGfxObject/IRKGfxEffectDrawables.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"

class RKGfxPixelBuffer;

class RKGfxFlare : public RKGfxObject, public virtual IRKGfxFlare {
public:
    // Capsules this wide cost their area for every source run.
    static constexpr int32_t kMaxSpread = 255;

    RKGfxFlare();
    ~RKGfxFlare() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetSpread(const RKPoint& spread) override;
    void SetOpacity(int32_t opacity) override;
    void SetColour(uint32_t colour) override;
    void SetSoftness(int32_t softness) override;

    void GetBounds(RKRect& out) override;
    void UpdateDrawState(RKGfxDrawContextState& state) override;

    const RKPoint& GetSpread() const { return m_spread; }
    int32_t GetOpacity() const { return m_opacity; }
    int32_t GetSoftness() const { return m_softness; }

    // The quarter-disc stamp of radius r (r * r bytes, row by row), built
    // once per radius and kept for the process.
    static const uint8_t* Stamp(int32_t radius);
    // Raises the destination over a capsule around every source value over
    // c to at least that value (scaled by the opacity); writes stay in a.
    static void Dilate(const RKGfxPixelBuffer* source, RKGfxPixelBuffer* destination, const RKRect& c,
                       const RKRect& a, int32_t x, int32_t y, int32_t opacity);

protected:
    void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                  int32_t layer) override;

private:
    RKPoint m_spread{0, 0};
    int32_t m_opacity = 255;
    uint32_t m_colour = 0;
    int32_t m_softness = 0;
};

IRKUnknown* RKCreateGfxFlare(void* argument);
