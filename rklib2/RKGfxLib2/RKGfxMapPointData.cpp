#include "rklib2/RKGfxLib2/RKGfxMapPointData.h"

#include <utility>

#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKFloatRect.h"

void RKGfxMapPointData::SetRects(const RKRect& s, const RKRect& d)
{
    const RKFloatPoint src[4] = {{float(s.left), float(s.top)},
                                 {float(s.right), float(s.top)},
                                 {float(s.right), float(s.bottom)},
                                 {float(s.left), float(s.bottom)}};
    const RKGfxMapVertex dst[4] = {{float(d.left), float(d.top), 0.0f},
                                   {float(d.right), float(d.top), 0.0f},
                                   {float(d.right), float(d.bottom), 0.0f},
                                   {float(d.left), float(d.bottom), 0.0f}};
    SetPoints(4, src, dst);
}

void RKGfxMapPointData::SetPoints(int32_t n, const RKFloatPoint* src, const RKGfxMapVertex* dst)
{
    count = n < 0 ? 0 : n;
    sourcePoints.assign(src, src + count);
    vertices.assign(dst, dst + count);
    UpdateBounds();
    transformed = 0;
}

void RKGfxMapPointData::UpdateBounds()
{
    if (count == 0) {
        topIndex = bottomIndex = -1;
        bounds = RKRect();
        return;
    }
    float minX = 2147483648.0f, minY = 2147483648.0f;
    float maxX = -2147483648.0f, maxY = -2147483648.0f;
    topIndex = bottomIndex = -1;
    for (int32_t i = 0; i < count; ++i) {
        const RKGfxMapVertex& v = vertices[size_t(i)];
        if (v.x < minX)
            minX = v.x;
        if (v.x > maxX)
            maxX = v.x;
        if (v.y < minY) {
            minY = v.y;
            topIndex = i;
        }
        if (v.y > maxY) {
            maxY = v.y;
            bottomIndex = i;
        }
    }
    RKFloatRect(minX, minY, maxX, maxY).GetRect(bounds);
}

void RKGfxMapPointData::ResetDepths()
{
    for (RKGfxMapVertex& v : vertices)
        v.z = 1.0f;
    UpdateBounds();
    transformed = 1;
}

void RKGfxMapPointData::TransformVertices(const RKGfxTransformChain& chain)
{
    int32_t n = count;
    if (n > 0)
        chain.TransformPointsWithDepth(&vertices[0].x, &n);
    UpdateBounds();
    transformed = 1;
}

int32_t RKGfxMapPointData::GetMappingClass() const
{
    if (count < 2)
        return 0;
    const float z0 = vertices[0].z;
    const float ox = vertices[0].x - sourcePoints[0].x;
    const float oy = vertices[0].y - sourcePoints[0].y;
    bool uniformDepth = false;
    bool notTranslation = false;
    for (int32_t i = 1; i < count; ++i) {
        const RKGfxMapVertex& v = vertices[size_t(i)];
        if (v.z != z0)
            return 3;
        if (v.z != 1.0f)
            uniformDepth = true;
        else if (!notTranslation &&
                 (v.x - sourcePoints[size_t(i)].x != ox || v.y - sourcePoints[size_t(i)].y != oy))
            notTranslation = true;
    }
    return uniformDepth ? 2 : notTranslation ? 1 : 0;
}

void RKGfxMapPointData::SortByY()
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int32_t i = 0; i + 1 < count; ++i) {
            RKGfxMapVertex& a = vertices[size_t(i)];
            RKGfxMapVertex& b = vertices[size_t(i) + 1];
            if (a.y > b.y || (a.y == b.y && b.y + b.x * 0.000001f > a.y + a.x * 0.000001f)) {
                std::swap(a, b);
                std::swap(sourcePoints[size_t(i)], sourcePoints[size_t(i) + 1]);
                swapped = true;
            }
        }
    }
}

bool RKGfxMapPointData::GetTriangle(int32_t index, RKGfxMapVertex vertex[3], RKFloatPoint source[3]) const
{
    if (index < 0 || index >= count - 2)
        return false;
    int32_t a = index, b = index + 1, c = index + 2;
    if (vertices[size_t(b)].x < vertices[size_t(c)].x)
        std::swap(b, c);
    vertex[0] = vertices[size_t(a)], source[0] = sourcePoints[size_t(a)];
    vertex[1] = vertices[size_t(b)], source[1] = sourcePoints[size_t(b)];
    vertex[2] = vertices[size_t(c)], source[2] = sourcePoints[size_t(c)];
    return true;
}
