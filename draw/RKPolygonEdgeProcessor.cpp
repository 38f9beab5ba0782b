#include "draw/RKPolygonEdgeProcessor.h"

#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/RKContour.h"
#include "rklib2/RKVector/RKCurveFlattener.h"

namespace RKPolygonEdgeProcessorDetail {

constexpr int32_t kEdgeSlack = 500;
constexpr int32_t kPointSlack = 2000;
constexpr uint32_t kThreeDimensional = 0x40;

float Snap(float y)
{
    return std::nearbyint(4.0f * y) * 0.25f;
}

float Limit(float v)
{
    const float limit = RKPolygonEdgeProcessor::kCoordinateLimit;
    return v > limit ? limit : (v < -limit ? -limit : v);
}

bool AllFinite(const float* v, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

} // namespace RKPolygonEdgeProcessorDetail

using namespace RKPolygonEdgeProcessorDetail;

RKPolygonEdgeProcessor::RKPolygonEdgeProcessor()
    : m_edges(kEdgeSlack), m_pointX(kPointSlack), m_pointY(kPointSlack)
{
}

RKPolygonEdgeProcessor::~RKPolygonEdgeProcessor() = default;

PolygonEdge& RKPolygonEdgeProcessor::EdgeAt(int32_t index)
{
    if (static_cast<size_t>(index) >= m_edges.size())
        m_edges.resize(static_cast<size_t>(index) + kEdgeSlack);
    return m_edges[static_cast<size_t>(index)];
}

void RKPolygonEdgeProcessor::NoteShapePoint(float x, float y)
{
    if (!m_shapeSeen) {
        m_shapeBounds.Set(x, y, x, y);
        m_shapeSeen = true;
        return;
    }
    if (x < m_shapeBounds.left)
        m_shapeBounds.left = x;
    if (x > m_shapeBounds.right)
        m_shapeBounds.right = x;
    if (y < m_shapeBounds.top)
        m_shapeBounds.top = y;
    if (y > m_shapeBounds.bottom)
        m_shapeBounds.bottom = y;
}

bool RKPolygonEdgeProcessor::GetShapeBounds(RKFloatRect& out) const
{
    if (m_shapeSeen)
        out = m_shapeBounds;
    return m_shapeSeen;
}

int32_t RKPolygonEdgeProcessor::BuildEdges(RKArray2<PolygonRenderInput, 10>& inputs,
                                           const RKGfxTransformChain* transform)
{
    ResetShapeBounds();
    int32_t s = 0;
    for (int32_t i = 0; i < inputs.GetSize(); ++i)
        s = AddInputEdges(inputs[i], transform, s);
    SortVertices(s);
    return s;
}

int32_t RKPolygonEdgeProcessor::AddInputEdges(const PolygonRenderInput& input, const RKGfxTransformChain* transform,
                                              int32_t s)
{
    if (!input.object)
        return s;
    if (input.kind == 0)
        s = AddPolygonEdges(static_cast<IRKPolygon*>(input.object), input.tag, transform, s);
    else if (input.kind == 1)
        s = AddRegionEdges(static_cast<const RKGfxRegion*>(input.object), input.tag, s);
    m_edgeCount = s;
    return s;
}

int32_t RKPolygonEdgeProcessor::AddPolygonEdges(IRKPolygon* polygon, int32_t tag,
                                                const RKGfxTransformChain* transform, int32_t s)
{
    const bool flattenFirst = transform && (transform->GetKindFlags() & kThreeDimensional) != 0;
    float px[4], py[4];
    if (m_curveX.size() < static_cast<size_t>(RKCurveFlattener::kMaxPoints)) {
        m_curveX.resize(RKCurveFlattener::kMaxPoints);
        m_curveY.resize(RKCurveFlattener::kMaxPoints);
    }

    RKPolygonPosition pos = polygon->GetHeadPosition();
    while (pos) {
        RKInterfacePtr<IRKContour> contour;
        polygon->GetNext(contour, &pos);
        if (!contour)
            continue;
        float* xs = nullptr;
        float* ys = nullptr;
        uint8_t* types = nullptr;
        int32_t count = 0;
        contour->GetArrays(&xs, &ys, &types, &count);
        if (count <= 0)
            continue;
        // Damaged or absurd coordinates: the contour draws nothing rather
        // than feeding NaN into the sweep.
        if (!AllFinite(xs, count) || !AllFinite(ys, count))
            continue;
        if (m_pointX.size() < static_cast<size_t>(count)) {
            m_pointX.resize(static_cast<size_t>(count) + kPointSlack);
            m_pointY.resize(static_cast<size_t>(count) + kPointSlack);
        }
        float* bx = m_pointX.data();
        float* by = m_pointY.data();
        std::copy(xs, xs + count, bx);
        std::copy(ys, ys + count, by);
        if (transform) {
            transform->TransformPointArrays(bx, by, count);
            if (!AllFinite(bx, count) || !AllFinite(by, count))
                continue;
        }

        const int32_t c = s;
        float firstX = Limit(bx[0]);
        float firstY = Snap(Limit(by[0]));
        float curX = firstX;
        float curY = firstY;
        NoteShapePoint(curX, curY);

        auto makeEdge = [&](float xc, float yc, int32_t next) {
            float xp = curX;
            float yp = curY;
            PolygonEdge& e = EdgeAt(s);
            e.inactive = 1;
            e.run = 0;
            e.tag = tag;
            e.next = next;
            e.nextActive = nullptr;
            if (std::fabs(yc - yp) < 0.25f) {
                e.horizontal = 1;
                e.slope = 0.0f;
                e.steepness = 0.0f;
                e.x = xp;
                e.top = yp;
                e.bottom = yp;
                e.direction = 1;
                yc = yp;
            } else {
                e.horizontal = 0;
                e.slope = (xc - xp) / (yc - yp);
                e.steepness = std::fabs(1.0f / e.slope);
                if (yc < yp) {
                    e.x = xc;
                    e.top = yc;
                    e.bottom = yp;
                    e.direction = -1;
                } else {
                    e.x = xp;
                    e.top = yp;
                    e.bottom = yc;
                    e.direction = 1;
                }
            }
            e.vertexY = yc;
            e.vertexX = xc;
            curX = xc;
            curY = yc;
            NoteShapePoint(xc, yc);
            ++s;
        };

        int32_t i = 0;
        while (i <= count) {
            uint8_t type = i == count ? RK_POINT_LINE : types[i];
            if (type == RK_POINT_CONTROL && !RKContour::StartsCurve(types, i, count))
                type = RK_POINT_LINE; // a control point without its segment
            if (type == RK_POINT_LINE) {
                float xc = i == count ? firstX : Limit(bx[i]);
                float yc = i == count ? firstY : Snap(Limit(by[i]));
                makeEdge(xc, yc, i == count ? c : s + 1);
                ++i;
            } else if (type == RK_POINT_CONTROL) {
                const bool closing = i + 2 == count;
                const int32_t end = closing ? 0 : i + 2;
                px[0] = xs[i - 1], px[1] = xs[i], px[2] = xs[i + 1], px[3] = xs[end];
                py[0] = ys[i - 1], py[1] = ys[i], py[2] = ys[i + 1], py[3] = ys[end];
                if (transform && !flattenFirst)
                    transform->TransformPointArrays(px, py, 4);
                int32_t n = RKCurveFlattener::Flatten(px, py, m_curveX.data(), m_curveY.data());
                float endX = px[3];
                float endY = py[3];
                if (flattenFirst) {
                    transform->TransformPointArrays(m_curveX.data(), m_curveY.data(), n);
                    transform->TransformPointArrays(&endX, &endY, 1);
                }
                if (!AllFinite(m_curveX.data(), n) || !AllFinite(m_curveY.data(), n) || !std::isfinite(endX) ||
                    !std::isfinite(endY)) {
                    // A curve made of absurd values becomes its chord.
                    n = 0;
                    endX = closing ? firstX : Limit(bx[end]);
                    endY = closing ? firstY : by[end];
                }
                for (int32_t k = 0; k + 1 < n; ++k)
                    makeEdge(Limit(m_curveX[k]), Snap(Limit(m_curveY[k])), s + 1);
                makeEdge(Limit(endX), Snap(Limit(endY)), closing ? c : s + 1);
                i += 3;
            } else {
                ++i; // first points (and unknown types) make no edge
            }
        }
    }
    return s;
}

int32_t RKPolygonEdgeProcessor::AddRegionEdges(const RKGfxRegion* region, int32_t tag, int32_t s)
{
    int32_t count = 0;
    const RKRect* rects = region->GetRects(&count);
    for (int32_t r = 0; r < count && rects; ++r) {
        float l = static_cast<float>(rects[r].left);
        float t = static_cast<float>(rects[r].top);
        float rt = static_cast<float>(rects[r].right);
        float b = static_cast<float>(rects[r].bottom);
        int32_t j = s;
        struct Side {
            uint8_t horizontal;
            float x, top, vertexY, slope, steepness;
            int32_t direction, next;
        } sides[4] = {
            {0, l, t, t, 0.0f, 9999.0f, 1, j + 1},
            {1, rt, t, t, 9999.0f, 0.0f, 1, j + 2},
            {0, rt, t, b, 0.0f, 9999.0f, -1, j + 3},
            {1, l, b, b, 9999.0f, 0.0f, -1, j},
        };
        for (const Side& side : sides) {
            PolygonEdge& e = EdgeAt(s++);
            e.inactive = 1;
            e.run = 0;
            e.tag = tag;
            e.horizontal = side.horizontal;
            e.x = side.x;
            e.top = side.top;
            e.bottom = side.horizontal ? side.top : b;
            e.vertexY = side.vertexY;
            e.vertexX = side.x;
            e.slope = side.slope;
            e.steepness = side.steepness;
            e.direction = side.direction;
            e.next = side.next;
            e.nextActive = nullptr;
        }
    }
    return s;
}

void RKPolygonEdgeProcessor::SortVertices(int32_t s)
{
    m_edgeCount = s;
    if (m_order.size() < static_cast<size_t>(s))
        m_order.resize(static_cast<size_t>(s));
    if (m_orderKeys.size() < static_cast<size_t>(s))
        m_orderKeys.resize(static_cast<size_t>(s));
    int32_t* order = m_order.data();
    // The keys move with the order, so each comparison reads two floats side
    // by side instead of two edges: the same comparisons and swaps.
    float* keys = m_orderKeys.data();
    const PolygonEdge* edges = m_edges.data();
    for (int32_t k = 0; k < s; ++k) {
        order[k] = k;
        keys[k] = edges[k].vertexY;
    }
    int32_t gap = s < 2 ? 1 : s / 2;
    while (gap > 0) {
        bool swapped = false;
        for (int32_t k = 0; k + gap < s; ++k) {
            if (keys[k] > keys[k + gap]) {
                std::swap(order[k], order[k + gap]);
                std::swap(keys[k], keys[k + gap]);
                swapped = true;
            }
        }
        if (!swapped)
            gap /= 2;
    }
}

void RKPolygonEdgeProcessor::InsertActive(PolygonEdge* edge, bool byStartSlope)
{
    PolygonEdge** link = &m_active;
    while (*link) {
        PolygonEdge* e = *link;
        bool before;
        if (byStartSlope)
            before = edge->x + edge->slope * 1e-6f <= e->x + e->slope * 1e-6f;
        else
            before = e->x > edge->x || (e->x == edge->x && e->tag == edge->tag && edge->slope < e->slope);
        if (before)
            break;
        link = &e->nextActive;
    }
    edge->nextActive = *link;
    *link = edge;
    edge->inactive = 0;
}

void RKPolygonEdgeProcessor::UnlinkActive(PolygonEdge* edge)
{
    PolygonEdge** link = &m_active;
    while (*link && *link != edge)
        link = &(*link)->nextActive;
    if (*link)
        *link = edge->nextActive;
    edge->nextActive = nullptr;
    edge->inactive = 1;
}

void RKPolygonEdgeProcessor::OnVertex(int32_t index, const float* y, PolygonVertexEvent& event)
{
    PolygonEdge* a = &m_edges[static_cast<size_t>(index)];
    int32_t nextIndex = a->next;
    if (nextIndex < 0 || nextIndex >= m_edgeCount)
        nextIndex = index;
    PolygonEdge* b = &m_edges[static_cast<size_t>(nextIndex)];
    bool aInactive = a->inactive || a->horizontal;
    bool bInactive = b->inactive || b->horizontal;
    event.ending = a;
    event.starting = b;
    if (aInactive && bInactive) {
        event.kind = 2;
        a->run = m_runCounter + 1;
        b->run = m_runCounter + 2;
        m_runCounter += 2;
    } else if (aInactive) {
        event.kind = 0;
        a->run = b->run;
    } else if (bInactive) {
        event.kind = 1;
        b->run = a->run;
    } else {
        event.kind = 3;
    }
    if (!a->horizontal) {
        if (a->inactive) {
            a->x = a->x + (*y - a->top) * a->slope;
            InsertActive(a, false);
        } else {
            UnlinkActive(a);
        }
    }
    if (!b->horizontal && b != a) {
        if (b->inactive) {
            b->x = b->x + (*y - b->top) * b->slope;
            InsertActive(b, true);
        } else {
            UnlinkActive(b);
        }
    }
}
