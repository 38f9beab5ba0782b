#pragma once
// Reveals the incoming picture inside a growing circle, regular polygon or
// star centred on the block's area, optionally turning and outlined in a
// colour; inverse, the figure shrinks and the picture shows outside it.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKShapeTransitionBlock.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "transitions/RKMaskedRevealTransitionBlock.h"

class RKGfxDC;

class RKShapeTransitionBlock : public virtual RKMaskedRevealTransitionBlock, public virtual IRKShapeTransitionBlock {
public:
    RKShapeTransitionBlock();

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind) override;
    bool Update(uint32_t elapsed) override;
    void Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target, const RKGfxRegion& region,
              bool behind) override;
    void DrawFinal(IRKGfxSurface*, IRKGfxDrawTarget*, const RKGfxRegion&, int32_t) override {}

    void SetShape(const int32_t* shape) override
    {
        if (shape)
            m_shape = *shape;
    }
    void SetGeometry(int16_t sharpness, int16_t vertices, int32_t rotation) override
    {
        m_sharpness = sharpness;
        m_vertices = vertices;
        m_rotation = rotation;
    }
    void SetBorder(int32_t width, int32_t colour) override
    {
        m_borderWidth = width;
        m_borderColour = uint32_t(colour);
    }
    void SetOptions(uint8_t unclipped, uint8_t inverse) override
    {
        m_clipToArea = unclipped == 0;
        m_inverse = inverse != 0;
    }

    // For tests.
    const RKRect& GetShapeBounds() const { return m_shapeBounds; }
    const RKRect& GetLastDirty() const { return m_lastDirty; }
    const std::vector<RKPoint>& GetPoints() const { return m_points; }
    int32_t GetCornerCount() const { return m_corners; }
    int32_t GetPenWidth() const { return PenWidth(); }
    bool HasReachedEnd() const { return m_reachedEnd; }

private:
    // Paints the figure at t into its plane; answers the frame's dirty
    // rectangle.
    RKRect Paint(uint32_t t);
    int32_t PenWidth() const;
    void Outline(RKGfxDC* dc, const RKRect& clip, uint32_t colour);
    void OutlineIntoMask(uint32_t colour);

    int32_t m_shape = 0;
    int16_t m_sharpness = 0;
    int16_t m_vertices = 0;
    int32_t m_rotation = 0;
    int32_t m_borderWidth = 10;
    uint32_t m_borderColour = 0xff0000;
    bool m_inverse = false;
    bool m_reachedEnd = false;
    std::vector<RKPoint> m_points;
    int32_t m_corners = 0; // corners of the last figure painted
    RKRect m_shapeBounds;
    RKRect m_lastDirty;
    RKRect m_cover;
};

IRKUnknown* RKCreateShapeTransitionBlock(void*);
