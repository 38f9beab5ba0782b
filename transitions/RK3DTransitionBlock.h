#pragma once
// Brings the incoming picture in as a card turning in space about a chosen
// centre, its distance moving through three values, seen in perspective;
// the card may show the other picture on its back.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRK3DTransitionBlock.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "transitions/RKSimpleTransitionBlock.h"

class RK3DTransitionBlock : public virtual RKSimpleTransitionBlock, public virtual IRK3DTransitionBlock {
public:
    RK3DTransitionBlock();

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind) override;
    bool Update(uint32_t elapsed) override;
    void Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target, const RKGfxRegion& region,
              bool behind) override;

    void SetZoom(const float* start, const float* middle, const float* end) override;
    void SetAngles(const float* x, const float* y, const float* z) override;
    void SetValues(int32_t a, int32_t b, int32_t c) override
    {
        m_values[0] = a;
        m_values[1] = b;
        m_values[2] = c;
    }
    void SetFlipMode(int32_t mode) override { m_flipMode = mode; }
    void SetCentre(const RKFloatPoint& centre) override { m_centre = centre; }

    // For tests.
    float GetZoom() const { return m_zoom; }
    float GetAngleX() const { return m_angleX; }
    float GetAngleY() const { return m_angleY; }
    float GetAngleZ() const { return m_angleZ; }
    bool IsFlipped() const { return m_flipped; }
    const RKGfxTransform& GetTransform() const { return m_transform; }
    const RKRect& GetLastBounds() const { return m_lastBounds; }

private:
    void Pose(uint32_t elapsed, uint32_t span, bool firstHalf);
    // The transform of the current pose; false when the card lies at or
    // behind the viewing point and nothing can be drawn.
    bool BuildTransform();

    float m_startZoom = 10.0f, m_middleZoom = 1.0f, m_endZoom = 1.0f;
    float m_zoom = 1.0f;
    float m_angleX = 0.0f, m_angleY = 0.0f, m_angleZ = 0.0f;
    float m_maxX = 0.0f, m_maxY = 0.0f, m_maxZ = 0.0f;
    int32_t m_values[3] = {0, 255, 0};
    RKFloatPoint m_centre{0.5f, 0.5f};
    bool m_flipped = false;
    bool m_endShown = false;
    int32_t m_flipMode = 0;
    RKGfxTransform m_transform;
    RKRect m_lastBounds;
};

IRKUnknown* RKCreate3DTransitionBlock(void*);
