#pragma once
// The mapping points of a map brush: source coordinates (u, v) and
// destination vertices (x, y, depth) of a strip of triangles.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxTransformChain;

struct RKGfxMapVertex {
    float x;
    float y;
    float z;
};

class RKGfxMapPointData {
public:
    RKGfxMapPointData() = default;
    virtual ~RKGfxMapPointData() = default;

    // Four points: the source corners (left, top), (right, top),
    // (right, bottom), (left, bottom) onto the destination's, depth 0.
    void SetRects(const RKRect& source, const RKRect& destination);
    void SetPoints(int32_t count, const RKFloatPoint* sourcePoints, const RKGfxMapVertex* vertices);
    void UpdateBounds();
    void ResetDepths();
    void TransformVertices(const RKGfxTransformChain& chain);
    int32_t GetMappingClass() const;
    void SortByY();
    int32_t GetTriangleCount() const { return count > 2 ? count - 2 : 0; }
    bool GetTriangle(int32_t index, RKGfxMapVertex vertex[3], RKFloatPoint source[3]) const;

    int32_t count = 0;
    std::vector<RKFloatPoint> sourcePoints;
    std::vector<RKGfxMapVertex> vertices;
    int32_t topIndex = -1;
    int32_t bottomIndex = -1;
    RKRect bounds;
    RKFloatPoint offset;
    int32_t transformed = 0;
};
