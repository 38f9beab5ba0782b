#include "draw/RKPolygonRenderHitTest.h"

#include <cmath>
#include <utility>

#include "rklib2/RKVector/RKCurveFlattener.h"

RKPolygonRenderHitTest::RKPolygonRenderHitTest()
    : m_curveX(RKCurveFlattener::kMaxPoints), m_curveY(RKCurveFlattener::kMaxPoints)
{
    m_crossings.reserve(5);
}

bool RKPolygonRenderHitTest::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKPolygonRenderHitTest))
        return Answer(static_cast<IRKPolygonRenderHitTest*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKPolygonRenderHitTest::AddSegment(float x0, float y0, float x1, float y1, float py)
{
    int32_t direction;
    if (y0 < y1 && y0 < py && py <= y1)
        direction = 1;
    else if (y1 < y0 && y1 < py && py <= y0)
        direction = -1;
    else
        return;
    const float x = x0 + (py - y0) / (y1 - y0) * (x1 - x0);
    m_crossings.push_back({x, direction});
}

void RKPolygonRenderHitTest::SortCrossings()
{
    // Exchange passes with a shrinking gap: it starts at half the count with
    // its lowest bit set and halves after a pass without exchanges.
    const size_t n = m_crossings.size();
    size_t gap = (n / 2) | 1;
    for (;;) {
        bool swapped = false;
        for (size_t i = 0; i + gap < n; ++i)
            if (m_crossings[i + gap].x < m_crossings[i].x) {
                std::swap(m_crossings[i], m_crossings[i + gap]);
                swapped = true;
            }
        if (!swapped) {
            if (gap == 1)
                break;
            gap /= 2;
        }
    }
}

bool RKPolygonRenderHitTest::HitTest(RKInterfacePtr<IRKPolygon>* polygon, const RKFloatPoint* point,
                                     uint8_t winding, uint8_t boundsOnly)
{
    if (!polygon || !*polygon || !point)
        return false;
    const float px = point->x, py = point->y;
    if (!std::isfinite(px) || !std::isfinite(py))
        return false;
    IRKPolygon* p = polygon->Get();
    RKFloatRect bounds;
    p->GetBounds(bounds);
    if (!bounds.ContainsPoint(*point))
        return false;
    if (boundsOnly)
        return true;
    m_crossings.clear();
    RKPolygonPosition position = p->GetHeadPosition();
    while (position) {
        RKInterfacePtr<IRKContour> contour;
        p->GetNext(contour, &position);
        if (!contour)
            continue;
        float* x = nullptr;
        float* y = nullptr;
        uint8_t* types = nullptr;
        int32_t n = 0;
        contour->GetArrays(&x, &y, &types, &n);
        if (!x || !y || !types || n <= 0)
            continue;
        if (types[n - 1] != 24)
            AddSegment(x[n - 1], y[n - 1], x[0], y[0], py);
        for (int32_t i = 1; i < n;) {
            if (types[i] == 24) {
                const int32_t c2 = i + 1 < n ? i + 1 : 0;
                const int32_t end = i + 2 < n ? i + 2 : 0;
                const float cx[4] = {x[i - 1], x[i], x[c2], x[end]};
                const float cy[4] = {y[i - 1], y[i], y[c2], y[end]};
                const int32_t count = RKCurveFlattener::Flatten(cx, cy, m_curveX.data(), m_curveY.data());
                AddSegment(x[i - 1], y[i - 1], m_curveX[0], m_curveY[0], py);
                for (int32_t k = 1; k < count; ++k)
                    AddSegment(m_curveX[k - 1], m_curveY[k - 1], m_curveX[k], m_curveY[k], py);
                AddSegment(m_curveX[count - 1], m_curveY[count - 1], x[end], y[end], py);
                i += 3;
            } else {
                // 20, and what a damaged contour holds instead, is a line.
                AddSegment(x[i - 1], y[i - 1], x[i], y[i], py);
                ++i;
            }
        }
    }
    if (m_crossings.empty())
        return false;
    SortCrossings();
    int32_t w = 0;
    int32_t crossed = 0;
    for (const XEdge& e : m_crossings) {
        if (!(e.x < px))
            break;
        w += e.direction;
        ++crossed;
    }
    // With the winding byte clear the even-odd rule (the fills' meaning of it).
    return winding ? w != 0 : (crossed & 1) != 0;
}

IRKUnknown* RKCreatePolygonRenderHitTest(void*)
{
    return static_cast<IRKPolygonRenderHitTest*>(new RKPolygonRenderHitTest());
}
