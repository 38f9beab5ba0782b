#pragma once
// Lays a picture over the target like a page rolling flat: a slanted fold
// line sweeps the area; behind it the picture lies flat, at it the page is
// wrapped round a cylinder and beyond it the part gone over lies folded
// back, mirrored, optionally shaded. Reversed (and kind 4, with the pictures
// swapped) the page curls up and away.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKPageCurlTransitionBlock.h"
#include "transitions/RKPageCurlWarpSpans.h"
#include "transitions/RKSimpleTransitionBlock.h"

class RKPageCurlTransitionBlock : public virtual RKSimpleTransitionBlock, public virtual IRKPageCurlTransitionBlock {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind) override;
    bool Update(uint32_t elapsed) override;
    void Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target, const RKGfxRegion& region,
              bool behind) override;

    void SetRadius(const float& radius, bool relative) override;
    void SetAngle(const float& angle) override { m_angle = angle; }
    void SetShading(bool shading) override { m_shading = shading; }

    // For tests.
    float GetRadius() const { return m_curlRadius; }
    float GetProgress() const { return m_progress; }
    float GetStartX() const { return m_startX; }
    float GetEndX() const { return m_endX; }
    int32_t GetCurlWidth() const { return m_curlWidth; }
    bool IsReady() const { return m_ready; }
    float GetEffectiveAngle() const { return m_effectiveAngle; }
    const RKPageCurlMap& GetFrontMap() const { return m_front; }
    const RKPageCurlMap& GetBackMap() const { return m_back; }
    const RKPageCurlWalk& GetWalk() const { return m_walk; }

private:
    void BuildMaps(float c, float s);
    void BuildWalk(float s);

    float m_angle = 0.7853982f;
    float m_radiusFraction = 0.2f;
    float m_radius = 0.0f;
    bool m_relative = true;
    bool m_shading = true;

    // The angle the geometry was built for.
    float m_effectiveAngle = 0;
    // The radius the geometry was built for, within its bounds.
    float m_curlRadius = 0;
    float m_cos = 0, m_sin = 0, m_tan = 0;
    float m_rowIncrement = 0;
    float m_startX = 0, m_endX = 0;
    int32_t m_curlWidth = 0;
    RKPageCurlMap m_front, m_back;
    RKPageCurlWalk m_walk;
    float m_progress = 0;
    // The geometry of the last Begin could be built.
    bool m_ready = false;
};

IRKUnknown* RKCreatePageCurlTransitionBlock(void*);
