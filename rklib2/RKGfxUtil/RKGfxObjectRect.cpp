#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace {

// Nearest integer in the current rounding mode, kept within 32 bits (a
// non-finite edge from a degenerate perspective is pinned, not undefined).
int32_t Round(float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483520.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(std::lrint(v));
}

} // namespace

RKGfxObjectRect::RKGfxObjectRect(const RKGfxObjectRect& other)
{
    *this = other;
}

RKGfxObjectRect& RKGfxObjectRect::operator=(const RKGfxObjectRect& other)
{
    if (this == &other)
        return *this;
    if (other.m_transformed) {
        SetPolygon(other.m_points.data(), int32_t(other.m_points.size()));
    } else {
        m_rect = other.m_rect;
        m_transformed = 0;
        RebuildCorners();
    }
    return *this;
}

void RKGfxObjectRect::SetRect(const RKRect& r)
{
    SetFloatRect(RKFloatRect(float(r.left), float(r.top), float(r.right), float(r.bottom)));
}

void RKGfxObjectRect::SetFloatRect(const RKFloatRect& r)
{
    m_rect = r;
    m_transformed = 0;
    RebuildCorners();
}

void RKGfxObjectRect::SetRectCentred(const RKRect& r)
{
    SetFloatRectCentred(RKFloatRect(float(r.left), float(r.top), float(r.right), float(r.bottom)));
}

void RKGfxObjectRect::SetFloatRectCentred(const RKFloatRect& r)
{
    m_rect = r;
    m_transformed = 0;
    float cx = (r.left + r.right) * 0.5f, cy = (r.top + r.bottom) * 0.5f;
    m_rect.left -= cx;
    m_rect.right -= cx;
    m_rect.top -= cy;
    m_rect.bottom -= cy;
    RebuildCorners();
}

void RKGfxObjectRect::SetPolygon(const RKFloatPoint* points, int32_t count)
{
    count = std::max(count, 0);
    m_points.assign(points, points + count);
    m_transformed = 1;
    m_rect = BoundsOfPoints(m_points.data(), count);
}

void RKGfxObjectRect::SetPolygon(const RKPoint* points, int32_t count)
{
    std::vector<RKFloatPoint> f;
    for (int32_t i = 0; i < count; ++i)
        f.emplace_back(float(points[i].x), float(points[i].y));
    SetPolygon(f.data(), int32_t(f.size()));
}

void RKGfxObjectRect::RebuildCorners()
{
    m_points.assign({RKFloatPoint(m_rect.left, m_rect.top), RKFloatPoint(m_rect.right, m_rect.top),
                     RKFloatPoint(m_rect.right, m_rect.bottom), RKFloatPoint(m_rect.left, m_rect.bottom)});
}

void RKGfxObjectRect::Transform(const RKGfxTransformChain& chain)
{
    uint32_t kind = chain.GetKindFlags();
    if (!m_transformed && m_points.size() != 4)
        RebuildCorners();
    if (m_transformed || kind > 2) {
        static_assert(sizeof(RKFloatPoint) == 2 * sizeof(float));
        chain.TransformPoints(reinterpret_cast<float*>(m_points.data()), int32_t(m_points.size()));
        m_rect = BoundsOfPoints(m_points.data(), int32_t(m_points.size()));
        m_transformed = 1;
    } else if (kind == 1) {
        RKFloatPoint t;
        chain.GetTranslation(t);
        m_rect.left += t.x;
        m_rect.right += t.x;
        m_rect.top += t.y;
        m_rect.bottom += t.y;
        RebuildCorners();
    } else {
        chain.TransformPoints(reinterpret_cast<float*>(m_points.data()), 4);
        RKFloatRect b(m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y);
        for (const RKFloatPoint& p : m_points) {
            b.left = std::min(b.left, p.x);
            b.right = std::max(b.right, p.x);
            b.top = std::min(b.top, p.y);
            b.bottom = std::max(b.bottom, p.y);
        }
        m_rect = b;
    }
}

RKRect RKGfxObjectRect::GetOuterRect() const
{
    return EnclosingRect(m_rect);
}

RKRect RKGfxObjectRect::GetInnerRect() const
{
    if (!m_transformed)
        return InnerRect(m_rect);
    if (m_points.size() != 4)
        return RKRect();
    return GetInscribedRect();
}

RKRect RKGfxObjectRect::GetInscribedRect() const
{
    const RKFloatPoint* P = m_points.data();
    int32_t i = 0;
    int32_t m = 0x7fffffff;
    for (int32_t k = 0; k < 4; ++k) {
        if (float(m) > P[k].y) {
            i = k;
            m = P[k].y >= 2147483520.0f || P[k].y <= -2147483520.0f || std::isnan(P[k].y) ? m : int32_t(P[k].y);
        }
    }
    int32_t j = (i + 1) % 4, k = (i + 2) % 4;
    float a1 = std::atan2(P[j].y - P[i].y, P[j].x - P[i].x);
    float l1 = std::hypot(P[j].x - P[i].x, P[j].y - P[i].y);
    float a2 = std::atan2(P[j].x - P[k].x, P[k].y - P[j].y);
    float l2 = std::hypot(P[k].x - P[j].x, P[k].y - P[j].y);
    float shorter = std::min(l1, l2), longer = std::max(l1, l2);
    // A collapsed side has no inscribed rectangle (and would divide by zero).
    if (!(shorter > 0.0f) || !(std::fabs(a2 - a1) < 0.01f) || !(longer / shorter < 4.0f))
        return RKRect();
    float t = 1.0f - a1 / 1.570796327f;
    float xs[4], ys[4];
    for (int32_t n = 0; n < 4; ++n) {
        RKFloatPoint q = PointOnSegment(P[n], P[(n + 1) % 4], t);
        xs[n] = q.x;
        ys[n] = q.y;
    }
    // Six compare-and-swap steps on the pairs (1, 2), (3, 4), (2, 3), (1, 2), (3, 4), (2, 3).
    auto sort4 = [](float* v) {
        const int pairs[6][2] = {{0, 1}, {2, 3}, {1, 2}, {0, 1}, {2, 3}, {1, 2}};
        for (auto& p : pairs)
            if (v[p[0]] > v[p[1]])
                std::swap(v[p[0]], v[p[1]]);
    };
    sort4(xs);
    sort4(ys);
    return InnerRect(RKFloatRect(xs[1], ys[1], xs[2] + 1.0f, ys[2] + 1.0f));
}

RKFloatRect RKGfxObjectRect::BoundsOfPoints(const RKFloatPoint* points, int32_t count)
{
    if (count <= 0)
        return RKFloatRect();
    RKFloatRect r(points[0].x, points[0].y, points[0].x + 1.0f, points[0].y + 1.0f);
    for (int32_t i = 1; i < count; ++i) {
        const RKFloatPoint& p = points[i];
        if (p.x < r.left)
            r.left = p.x;
        if (p.y < r.top)
            r.top = p.y;
        if (p.x > r.right - 1.0f)
            r.right = p.x + 1.0f;
        if (p.y > r.bottom - 1.0f)
            r.bottom = p.y + 1.0f;
    }
    return r;
}

RKRect RKGfxObjectRect::EnclosingRect(const RKFloatRect& r)
{
    return RKRect(Round(r.left - 0.499f), Round(r.top - 0.499f), Round(r.right + 0.499f), Round(r.bottom + 0.499f));
}

RKRect RKGfxObjectRect::InnerRect(const RKFloatRect& r)
{
    return RKRect(Round(r.left + 0.499f), Round(r.top + 0.499f), Round(r.right - 0.499f), Round(r.bottom - 0.499f));
}

RKFloatPoint RKGfxObjectRect::PointOnSegment(const RKFloatPoint& a, const RKFloatPoint& b, float t)
{
    if (t == 0.0f)
        return a;
    if (t == 1.0f)
        return b;
    float d = std::hypot(b.x - a.x, b.y - a.y);
    float angle = std::atan2(b.y - a.y, b.x - a.x);
    return RKFloatPoint(a.x + t * d * std::cos(angle), a.y + t * d * std::sin(angle));
}
