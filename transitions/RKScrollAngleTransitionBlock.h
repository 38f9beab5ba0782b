#pragma once
// Flies the incoming picture in along a straight line at any angle, from
// beyond the drawing surface's edge to its place (out again, reversed),
// blurred and faded as it moves.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKScrollAngleTransitionBlock.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "transitions/RKTransitionBlock.h"

class RKScrollAngleTransitionBlock : public virtual RKTransitionBlock, public virtual IRKScrollAngleTransitionBlock {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetRects(const RKRect& oldRect, const RKRect& newRect) override;
    bool Update(uint32_t elapsed) override;
    void Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target, const RKGfxRegion& region,
              bool behind) override;

    void SetAngle(int32_t angle) override { m_angle = angle; }
    void SetBlurStart(int32_t x, int32_t y) override { m_blurStartX = x, m_blurStartY = y; }
    void SetBlurEnd(int32_t x, int32_t y) override { m_blurEndX = x, m_blurEndY = y; }
    void SetFade(int32_t fade) override { m_fade = fade; }

    // Where a ray from c at angle (degrees clockwise from up) leaves r.
    static RKPoint ExitPoint(const RKPoint& c, int32_t angle, const RKRect& r);

    // For tests.
    const RKPoint& GetDistance() const { return m_distance; }
    const RKPoint& GetScrollPosition() const { return m_scroll; }
    int32_t GetBlurX() const { return m_blurX; }
    int32_t GetBlurY() const { return m_blurY; }
    int32_t GetCurrentFade() const { return m_currentFade; }

private:
    RKRect SurfaceBounds();

    int32_t m_angle = 45;
    int32_t m_blurStartX = 0, m_blurStartY = 0;
    int32_t m_blurEndX = 0, m_blurEndY = 0;
    int32_t m_fade = 0;
    RKPoint m_distance;
    RKPoint m_scroll;
    int32_t m_blurX = 0, m_blurY = 0;
    int32_t m_lastBlurX = 0, m_lastBlurY = 0;
    int32_t m_currentFade = 0;
};

IRKUnknown* RKCreateScrollAngleTransitionBlock(void*);
