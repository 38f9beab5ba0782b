#pragma once
// The base of the blocks that move, scale, fade, blur and mix a picture in
// their area: over the block's time it interpolates a destination and a
// source rectangle and five ramps, and draws the incoming picture through a
// transform from one to the other.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "transitions/RKTransitionBlock.h"

class RKSimpleTransitionBlock : public virtual RKTransitionBlock, public virtual IRKSimpleTransitionBlock {
public:
    RKSimpleTransitionBlock();
    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKTransitionBlock
    void Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind) override;
    void Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target, const RKGfxRegion& region,
              bool behind) override;
    bool Update(uint32_t elapsed) override;
    void SetKind(int32_t kind) override;

    // IRKSimpleTransitionBlock
    void SetStartRect(const RKRect& rect) override { m_startRect = rect; }
    void SetEndRect(const RKRect& rect) override { m_endRect = rect; }
    void SetOpacity(int32_t from, int32_t to, int32_t curve) override;
    void SetOption(bool option) override { m_option = option; }
    void Prepare() override;
    void SetBlurX(int32_t from, int32_t to, int32_t curve) override;
    void SetBlurY(int32_t from, int32_t to, int32_t curve) override;
    void SetBlurPasses(int32_t from, int32_t to, int32_t curve) override;
    void SetMix(int32_t from, int32_t to, int32_t curve) override;

    // For tests.
    const RKRect& GetCurrentRect() const { return m_currentRect; }
    const RKRect& GetCurrentSourceRect() const { return m_currentSourceRect; }
    const RKRect& GetStartRect() const { return m_startRect; }
    const RKRect& GetEndRect() const { return m_endRect; }
    int32_t GetOpacityValue() const { return m_opacity; }
    int32_t GetMixValue() const { return m_mix; }
    int32_t GetBlurXValue() const { return m_blurX; }
    int32_t GetPassesValue() const { return m_passes; }

    // A ramp's value at t of span (span > 0): curve -1 square root, 1 square.
    static int32_t Ramp(int32_t from, int32_t to, int32_t t, int32_t span, int32_t curve);
    static RKRect Interpolate(const RKRect& a, const RKRect& b, int32_t t, int32_t span);

protected:
    // The simple block's own Prepare, for the presets that extend it.
    void PrepareSimple();

    RKRect m_startRect;
    RKRect m_endRect{0, 0, 1000, 1000};
    int32_t m_opacityFrom = 256, m_opacityTo = 0, m_opacityCurve = 0;
    bool m_option = false;
    int32_t m_blurXFrom = 0, m_blurYFrom = 0, m_passesFrom = 1;
    int32_t m_blurXTo = 0, m_blurYTo = 0, m_passesTo = 1;
    int32_t m_mixFrom = 256, m_mixTo = 256;
    int32_t m_blurXCurve = 0, m_blurYCurve = 0, m_passesCurve = 0, m_mixCurve = 0;
    RKRect m_sourceStartRect;
    RKRect m_sourceEndRect;
    RKRect m_currentRect;
    RKRect m_currentSourceRect;
    RKRect m_lastDrawnRect;
    int32_t m_opacity = 0, m_blurX = 0, m_blurY = 0, m_mix = 0;
    int32_t m_blurredX = 0, m_blurredY = 0;
    int32_t m_passes = 1;
    int32_t m_blurredPasses = 0;
};
