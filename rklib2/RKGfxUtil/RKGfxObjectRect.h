#pragma once
// The area a drawn object covers after its transforms: a float rectangle and
// the corner polygon it came from. While only translations and scalings have
// been applied the rectangle is exact; after a rotation, shear or perspective
// the polygon is authoritative and the rectangle is its bounds.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxTransformChain;

class RKGfxObjectRect {
public:
    RKGfxObjectRect() = default;
    RKGfxObjectRect(const RKGfxObjectRect& other);
    RKGfxObjectRect& operator=(const RKGfxObjectRect& other);
    virtual ~RKGfxObjectRect() = default;

    void SetRect(const RKRect& r);
    void SetFloatRect(const RKFloatRect& r);
    // As the two above, then moved so that the centre lies at (0, 0).
    void SetRectCentred(const RKRect& r);
    void SetFloatRectCentred(const RKFloatRect& r);
    void SetPolygon(const RKFloatPoint* points, int32_t count);
    void SetPolygon(const RKPoint* points, int32_t count);
    void RebuildCorners();

    void Transform(const RKGfxTransformChain& chain);

    const RKFloatRect& GetRect() const { return m_rect; }
    bool IsTransformed() const { return m_transformed != 0; }
    int32_t GetPointCount() const { return int32_t(m_points.size()); }
    const RKFloatPoint* GetPoints() const { return m_points.data(); }
    // The integer rectangle the area touches.
    RKRect GetOuterRect() const;
    // An integer rectangle inside the area, or the unset rectangle when the
    // polygon is not a near-rectangle.
    RKRect GetInnerRect() const;

    // Helpers on float rectangles and points.
    // Points are pixel positions: right and bottom are the largest x and y + 1.
    static RKFloatRect BoundsOfPoints(const RKFloatPoint* points, int32_t count);
    // Rounded outward (edges -0.499 / +0.499 to the nearest integer).
    static RKRect EnclosingRect(const RKFloatRect& r);
    // Rounded inward (edges +0.499 / -0.499 to the nearest integer).
    static RKRect InnerRect(const RKFloatRect& r);
    // The point at parameter t from a to b.
    static RKFloatPoint PointOnSegment(const RKFloatPoint& a, const RKFloatPoint& b, float t);

private:
    RKRect GetInscribedRect() const;

    int32_t m_transformed = 0;
    RKFloatRect m_rect;
    std::vector<RKFloatPoint> m_points;
};
