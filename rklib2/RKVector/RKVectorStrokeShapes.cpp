#include "rklib2/RKVector/RKVectorStrokeShapes.h"

#include <algorithm>
#include <cmath>

#include "rklib2/RKVector/RKSaturate.h"

namespace RKVectorStrokeShapesDetail {

constexpr uint8_t kShapeClosed = 16;
constexpr uint8_t kShapeLine = 20;
constexpr uint8_t kShapeCubic = 24;
constexpr float kShapeSpraySpacing = 5.0f;
// Dash ends this close to a flattened point (in x and in y) replace it.
constexpr float kShapeNear = 0.1f;

struct V {
    float x, y;
};

V Sub(V a, V b)
{
    return {a.x - b.x, a.y - b.y};
}

float Length(V v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

V Point(const RKVDPPointBuffer& b, int32_t i)
{
    return {b.x[size_t(i)], b.y[size_t(i)]};
}

RKFloatPoint F(V v)
{
    return RKFloatPoint(v.x, v.y);
}

V FromF(const RKFloatPoint& p)
{
    return {p.x, p.y};
}

void Fill(float* x, float* y, uint8_t* t, const V* points, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
        t[i] = i == 0 ? kShapeClosed : kShapeLine;
    }
}

void AddQuad(IRKPolygon* output, V a, V b, V c, V d)
{
    float *x, *y;
    uint8_t* t;
    if (!RKStrokeAddContour(output, 4, x, y, t))
        return;
    const V p[4] = {a, b, c, d};
    Fill(x, y, t, p, 4);
}

// The cross-section at X with direction g: right, then left.
void CrossSection(V X, V g, float h, V& right, V& left)
{
    const float k = h * RKFastRsqrt(g.x * g.x + g.y * g.y);
    right = {X.x + k * g.y, X.y - k * g.x};
    left = {X.x - k * g.y, X.y + k * g.x};
}

// Direction of each point of p(from) .. p(to - 1): the segment that leaves
// it, the last point the last segment's; a zero segment takes the nearest
// direction that is not zero, then the fallback.
void Directions(const RKVDPPointBuffer& b, int32_t from, int32_t to, V fallback, std::vector<V>& out)
{
    const int32_t m = to - from;
    out.assign(size_t(std::max(m, 0)), fallback);
    V last = {0, 0};
    bool have = false;
    for (int32_t i = 0; i + 1 < m; ++i) {
        V e = Sub(Point(b, from + i + 1), Point(b, from + i));
        if (e.x != 0.0f || e.y != 0.0f) {
            last = e;
            have = true;
            out[size_t(i)] = e;
        } else if (have) {
            out[size_t(i)] = last;
        } else {
            out[size_t(i)] = {0, 0};
        }
    }
    if (m >= 1)
        out[size_t(m - 1)] = have ? last : fallback;
    // Leading zero directions take the first that is not.
    V next = have ? last : fallback;
    for (int32_t i = m - 1; i >= 0; --i) {
        if (out[size_t(i)].x == 0.0f && out[size_t(i)].y == 0.0f)
            out[size_t(i)] = next;
        else
            next = out[size_t(i)];
    }
}

// Offset sides A (p + k(e.y, -e.x)) and B (p - k(e.y, -e.x)).
void Offsets(const RKVDPPointBuffer& b, int32_t from, int32_t to, V fallback, float h, std::vector<V>& a,
             std::vector<V>& side)
{
    std::vector<V> dir;
    Directions(b, from, to, fallback, dir);
    a.resize(dir.size());
    side.resize(dir.size());
    for (size_t i = 0; i < dir.size(); ++i) {
        const V e = dir[i];
        const V p = Point(b, from + int32_t(i));
        const float k = (e.x == 0.0f && e.y == 0.0f) ? 0.0f : h * RKFastRsqrt(e.x * e.x + e.y * e.y);
        a[i] = {p.x + k * e.y, p.y - k * e.x};
        side[i] = {p.x - k * e.y, p.y + k * e.x};
    }
}

void Stamp(RKVDPLineInfo& info, float x, float y, float angle)
{
    info.stampItem->PlaceAt(x, y, angle);
}

void Nib(float h, float value, float& a, float& b)
{
    // Outside [-1, 1] the root has no value: the nib is clamped.
    const float t = std::clamp(value, -1.0f, 1.0f);
    a = std::fabs(h * t);
    b = std::fabs(h * std::sqrt(1.0f - t * t));
}

// Stamps along a segment (scatter moves each one at random).
void StampAlong(IRKPolygon*, RKVDPLineInfo& info, RKVDPStrokeState& state, bool scatter)
{
    if (!info.stampItem || !info.dash.HasPeriod())
        return;
    const V p0 = {state.previousX, state.previousY}, p1 = {state.currentX, state.currentY};
    const V d = Sub(p1, p0);
    const float L = Length(d);
    if (!(L <= kRKStrokeLongest) || L == 0.0f)
        return;
    const V u = {d.x * (1.0f / L), d.y * (1.0f / L)};
    const float a = RKStrokeHeading(d.x, d.y);
    const float h = state.halfWidth;
    float pos = std::fabs(info.dash.Start());
    for (int32_t placed = 0; pos < L && placed < kRKStrokeMaxElements; ++placed) {
        float x = p0.x + pos * u.x, y = p0.y + pos * u.y;
        if (scatter) {
            x += h * info.NextRandom() - 0.5f * h;
            y += h * info.NextRandom() - 0.5f * h;
        }
        Stamp(info, x, y, a);
        pos += std::fabs(info.dash.Next());
    }
    info.dash.EndOffset(pos - L);
}

void StampAlongCurve(RKVDPLineInfo& info, RKVDPStrokeState& state, bool scatter)
{
    if (!info.stampItem || !info.dash.HasPeriod())
        return;
    const RKVDPCurveSlot& slot = state.curves[0];
    const RKVDPPointBuffer& b = *slot.buffer;
    const float h = state.halfWidth;
    float pos = std::fabs(info.dash.Start());
    float lambda = 0.0f;
    int32_t placed = 0;
    for (int32_t i = slot.first + 1; i < slot.end; ++i) {
        const V p = Point(b, i);
        const V e = Sub(p, Point(b, i - 1));
        const float len = Length(e);
        lambda += len;
        const float a = RKStrokeHeading(e.x, e.y);
        while (pos < lambda && placed < kRKStrokeMaxElements) {
            const float f = (lambda - pos) / len;
            float x = p.x - f * e.x, y = p.y - f * e.y;
            if (scatter) {
                x += h * info.NextRandom() - 0.5f * h;
                y += h * info.NextRandom() - 0.5f * h;
            }
            Stamp(info, x, y, a);
            pos += std::fabs(info.dash.Next());
            ++placed;
        }
    }
    info.dash.EndOffset(pos - lambda);
}

// The dash S..E of a straight segment.
void Dash(IRKPolygon* output, bool round, V s, V e, float h)
{
    if (round)
        RKStrokeCapsule(output, F(s), F(e), h);
    else
        RKStrokeRectangle(output, F(s), F(e), h);
}

bool Near(V a, V b)
{
    return std::fabs(a.x - b.x) <= kShapeNear && std::fabs(a.y - b.y) <= kShapeNear;
}

} // namespace RKVectorStrokeShapesDetail

using namespace RKVectorStrokeShapesDetail;

// ------------------------------------------------------------- helpers

void RKStrokeRectangle(IRKPolygon* output, const RKFloatPoint& p0, const RKFloatPoint& p1, float h)
{
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    const float s = dx * dx + dy * dy;
    // A zero segment collapses to its point.
    const float k = s == 0.0f ? 0.0f : h * RKFastRsqrt(s);
    const float a = k * dx, b = k * dy;
    AddQuad(output, {p0.x - b, p0.y + a}, {p0.x + b, p0.y - a}, {p1.x + b, p1.y - a}, {p1.x - b, p1.y + a});
}

void RKStrokeCapsule(IRKPolygon* output, const RKFloatPoint& p0, const RKFloatPoint& p1, float h)
{
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    if (dx == 0.0f && dy == 0.0f)
        return;
    const float L = std::sqrt(dx * dx + dy * dy);
    if (!(L <= kRKStrokeLongest))
        return;
    const float a = dx * h / L, b = dy * h / L;
    const float ka = 1.333333f * a, kb = 1.333333f * b;
    float *x, *y;
    uint8_t* t;
    if (!RKStrokeAddContour(output, 8, x, y, t))
        return;
    const V p[8] = {
        {p0.x - b, p0.y + a},           {p0.x - b - ka, p0.y + a - kb}, {p0.x + b - ka, p0.y - a - kb},
        {p0.x + b, p0.y - a},           {p1.x + b, p1.y - a},           {p1.x + b + ka, p1.y - a + kb},
        {p1.x - b + ka, p1.y + a + kb}, {p1.x - b, p1.y + a},
    };
    const uint8_t types[8] = {kShapeClosed, kShapeCubic, kShapeCubic, kShapeLine,
                              kShapeLine,   kShapeCubic, kShapeCubic, kShapeLine};
    for (int i = 0; i < 8; ++i) {
        x[i] = p[i].x;
        y[i] = p[i].y;
        t[i] = types[i];
    }
}

void RKStrokeSprayDot(IRKPolygon* output, RKVDPLineInfo& info, float x, float y, float h, int32_t maxK)
{
    const float r1 = info.NextRandom();
    const float r2 = info.NextRandom();
    const float r3 = info.NextRandom();
    RKStrokeCircle(output, x + h * r1 - 0.5f * h, y + h * r2 - 0.5f * h, h * r3, maxK);
}

int32_t RKStrokeSprayMaxK(int64_t dots)
{
    if (dots <= 0)
        return kRKStrokeMaxCircleK;
    return int32_t(std::clamp<int64_t>(kRKStrokeMaxSprayPoints / (8 * dots), 1, kRKStrokeMaxCircleK));
}

// ------------------------------------------------------------ segments

void RKStrokePlainSegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state)
{
    const RKFloatPoint p0(state.previousX, state.previousY), p1(state.currentX, state.currentY);
    if (info.roundEnds)
        RKStrokeCapsule(output, p0, p1, state.halfWidth);
    else
        RKStrokeRectangle(output, p0, p1, state.halfWidth);
}

void RKStrokeNibSegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state)
{
    float a, b;
    Nib(state.halfWidth, info.styleValue, a, b);
    const V p0 = {state.previousX, state.previousY}, p1 = {state.currentX, state.currentY};
    const V d = Sub(p1, p0);
    if (a * d.y + b * d.x > 0.0f) {
        a = -a;
        b = -b;
    }
    AddQuad(output, {p0.x - a, p0.y + b}, {p0.x + a, p0.y - b}, {p1.x + a, p1.y - b}, {p1.x - a, p1.y + b});
}

void RKStrokeDashSegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state)
{
    const V p0 = {state.previousX, state.previousY}, p1 = {state.currentX, state.currentY};
    const V d = Sub(p1, p0);
    const float L = Length(d);
    if (!(L <= kRKStrokeLongest))
        return;
    const bool round = info.styleKind == kRKPenStyleRoundDashed;
    const float h = state.halfWidth;
    // A pattern without length draws the line solid.
    if (!info.dash.HasPeriod()) {
        Dash(output, round, p0, p1, h);
        return;
    }
    if (L == 0.0f)
        return;
    const V u = {d.x * (1.0f / L), d.y * (1.0f / L)};
    float v = info.dash.Start();
    float pos = std::fabs(v);
    V s = p0;
    for (int32_t n = 0; pos < L && n < kRKStrokeMaxElements; ++n) {
        const V at = {p0.x + pos * u.x, p0.y + pos * u.y};
        if (v > 0.0f)
            Dash(output, round, s, at, h);
        else
            s = at;
        v = info.dash.Next();
        pos += std::fabs(v);
    }
    if (v > 0.0f)
        Dash(output, round, s, p1, h);
    info.dash.EndOffset(pos - L);
}

void RKStrokeStampSegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state)
{
    StampAlong(output, info, state, false);
}

void RKStrokeScatterSegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state)
{
    StampAlong(output, info, state, true);
}

void RKStrokeSpraySegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state)
{
    const V p0 = {state.previousX, state.previousY}, p1 = {state.currentX, state.currentY};
    const V d = Sub(p1, p0);
    const float L = Length(d);
    if (!(L <= kRKStrokeLongest) || L == 0.0f)
        return;
    const V u = {d.x * (1.0f / L), d.y * (1.0f / L)};
    int32_t total = 0;
    for (float t = 0.0f; t < L && total < kRKStrokeMaxSprayDots; t += kShapeSpraySpacing)
        ++total;
    const int32_t maxK = RKStrokeSprayMaxK(total);
    int32_t dots = 0;
    for (float t = 0.0f; t < L && dots < kRKStrokeMaxSprayDots; t += kShapeSpraySpacing, ++dots)
        RKStrokeSprayDot(output, info, p0.x + t * u.x, p0.y + t * u.y, state.halfWidth, maxK);
}

// ----------------------------------------------------------- polylines

void RKStrokePlainPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state,
                           const RKFloatPoint* ends)
{
    const RKVDPCurveSlot& slot = state.curves[0];
    const RKVDPPointBuffer& b = *slot.buffer;
    const int32_t n = slot.end;
    if (n < 1)
        return;
    const float h = state.halfWidth;
    std::vector<V> a, side;
    Offsets(b, 0, n, {1.0f, 0.0f}, h, a, side);
    const int32_t total = 2 * n + (ends ? 4 : 0);
    std::vector<V> points;
    points.reserve(size_t(total));
    if (ends)
        points.push_back(FromF(ends[1]));
    points.insert(points.end(), a.begin(), a.end());
    if (ends) {
        points.push_back(FromF(ends[2]));
        points.push_back(FromF(ends[3]));
    }
    points.insert(points.end(), side.rbegin(), side.rend());
    if (ends)
        points.push_back(FromF(ends[0]));
    float *x, *y;
    uint8_t* t;
    if (RKStrokeAddContour(output, total, x, y, t))
        Fill(x, y, t, points.data(), total);
    if (info.roundEnds) {
        const V first = Point(b, slot.first), last = Point(b, slot.end - 1);
        RKStrokeCircle(output, first.x, first.y, h);
        RKStrokeCircle(output, last.x, last.y, h);
    }
}

void RKStrokeThickPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state, int32_t from,
                           int32_t to, const RKFloatPoint q[4], const RKFloatPoint& fallback)
{
    const RKVDPPointBuffer& b = *state.curves[0].buffer;
    const int32_t m = std::max(to - from, 0);
    const float h = state.halfWidth;
    std::vector<V> a, side;
    Offsets(b, from, from + m, FromF(fallback), h, a, side);
    std::vector<V> points;
    points.reserve(size_t(2 * m + 4));
    points.push_back(FromF(q[1]));
    points.insert(points.end(), a.begin(), a.end());
    points.push_back(FromF(q[2]));
    points.push_back(FromF(q[3]));
    points.insert(points.end(), side.rbegin(), side.rend());
    points.push_back(FromF(q[0]));
    float *x, *y;
    uint8_t* t;
    if (RKStrokeAddContour(output, int32_t(points.size()), x, y, t))
        Fill(x, y, t, points.data(), int32_t(points.size()));
    // Round dashes get their round ends at their own two ends.
    if (info.roundEnds) {
        RKStrokeCircle(output, 0.5f * (q[0].x + q[1].x), 0.5f * (q[0].y + q[1].y), h);
        RKStrokeCircle(output, 0.5f * (q[2].x + q[3].x), 0.5f * (q[2].y + q[3].y), h);
    }
}

void RKStrokeNibPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state, const RKFloatPoint*)
{
    const RKVDPCurveSlot& slot = state.curves[0];
    const RKVDPPointBuffer& b = *slot.buffer;
    const int32_t n = slot.end;
    if (n < 1)
        return;
    float a0, b0;
    Nib(state.halfWidth, info.styleValue, a0, b0);
    std::vector<V> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
    V e = {0, 0};
    for (int32_t i = 0; i < n; ++i) {
        if (i + 1 < n)
            e = Sub(Point(b, i + 1), Point(b, i));
        float a = a0, bb = b0;
        if (e.y * a + e.x * bb > 0.0f) {
            a = -a;
            bb = -bb;
        }
        const V p = Point(b, i);
        left[size_t(i)] = {p.x + a, p.y - bb};
        right[size_t(i)] = {p.x - a, p.y + bb};
    }
    std::vector<V> points(left);
    points.insert(points.end(), right.rbegin(), right.rend());
    float *x, *y;
    uint8_t* t;
    if (RKStrokeAddContour(output, 2 * n, x, y, t))
        Fill(x, y, t, points.data(), 2 * n);
}

void RKStrokeDashPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state,
                          const RKFloatPoint* ends)
{
    const RKVDPCurveSlot& slot = state.curves[0];
    const RKVDPPointBuffer& b = *slot.buffer;
    const int32_t first = slot.first, end = slot.end;
    if (end - first < 2 || !ends)
        return;
    info.roundEnds = info.styleKind == kRKPenStyleRoundDashed ? 1 : 0;
    const float h = state.halfWidth;
    const V curveEnd = Point(b, end - 1);
    const RKFloatPoint whole[4] = {ends[0], ends[1], ends[2], ends[3]};
    const RKFloatPoint overall(curveEnd.x - b.x[size_t(first)], curveEnd.y - b.y[size_t(first)]);
    if (!info.dash.HasPeriod()) {
        RKStrokeThickPolyline(output, info, state, first, end, whole, overall);
        return;
    }
    float v = info.dash.Start();
    float pos = std::fabs(v);
    bool firstDash = v >= 0.0f;
    V S = Point(b, first);
    int32_t s = first;
    float lambda = 0.0f;
    int32_t elements = 0;
    auto towards = [](V from, V to, V otherwise) {
        const V g = Sub(to, from);
        return (g.x == 0.0f && g.y == 0.0f) ? otherwise : g;
    };
    for (int32_t i = first + 1; i < end; ++i) {
        const V p = Point(b, i);
        const V e = Sub(p, Point(b, i - 1));
        const float len = Length(e);
        lambda += len;
        while (pos < lambda && elements < kRKStrokeMaxElements) {
            ++elements;
            const float f = (lambda - pos) / len;
            const V at = {p.x - f * e.x, p.y - f * e.y};
            if (v <= 0.0f) {
                s = i;
                S = at;
            } else {
                const V E = at;
                int32_t t = i;
                if (s < end && Near(Point(b, s), S))
                    s += 1;
                if (t - 1 >= first && Near(Point(b, t - 1), E))
                    t -= 1;
                RKFloatPoint q[4];
                if (firstDash) {
                    q[0] = ends[0];
                    q[1] = ends[1];
                } else {
                    const V toward = t - s >= 1 ? Point(b, std::min(s + 1, end - 1)) : E;
                    V right, left;
                    CrossSection(S, towards(S, toward, e), h, right, left);
                    q[0] = F(left);
                    q[1] = F(right);
                }
                const V from = t - s >= 1 ? Point(b, t - 1) : S;
                V right, left;
                CrossSection(E, towards(from, E, e), h, right, left);
                q[2] = F(right);
                q[3] = F(left);
                RKStrokeThickPolyline(output, info, state, s, std::max(t, s), q, F(e));
                firstDash = false;
            }
            v = info.dash.Next();
            pos += std::fabs(v);
        }
    }
    if (v > 0.0f) {
        if (s < end && Near(Point(b, s), S))
            s += 1;
        RKFloatPoint q[4];
        if (firstDash) {
            q[0] = ends[0];
            q[1] = ends[1];
        } else {
            const V toward = end - s >= 2 ? Point(b, s + 1) : curveEnd;
            V right, left;
            CrossSection(S, towards(S, toward, FromF(overall)), h, right, left);
            q[0] = F(left);
            q[1] = F(right);
        }
        q[2] = ends[2];
        q[3] = ends[3];
        RKStrokeThickPolyline(output, info, state, s, end, q, overall);
    }
    info.dash.EndOffset(pos - lambda);
}

void RKStrokeStampPolyline(IRKPolygon*, RKVDPLineInfo& info, RKVDPStrokeState& state, const RKFloatPoint*)
{
    StampAlongCurve(info, state, false);
}

void RKStrokeScatterPolyline(IRKPolygon*, RKVDPLineInfo& info, RKVDPStrokeState& state, const RKFloatPoint*)
{
    StampAlongCurve(info, state, true);
}

void RKStrokeSprayPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state, const RKFloatPoint*)
{
    const RKVDPPointBuffer& b = *state.curves[0].buffer;
    // The same walk once without drawing: how many dots share the budget.
    int32_t total = 0;
    {
        float lambda = 0.0f, s = 0.0f;
        for (int32_t i = 1; i < b.count && total < kRKStrokeMaxSprayDots; ++i) {
            lambda += Length(Sub(Point(b, i), Point(b, i - 1)));
            for (; s < lambda && total < kRKStrokeMaxSprayDots; s += kShapeSpraySpacing)
                ++total;
        }
    }
    const int32_t maxK = RKStrokeSprayMaxK(total);
    float lambda = 0.0f;
    float s = 0.0f;
    int32_t dots = 0;
    for (int32_t i = 1; i < b.count; ++i) {
        const V p = Point(b, i);
        const V e = Sub(p, Point(b, i - 1));
        const float len = Length(e);
        lambda += len;
        for (; s < lambda && dots < kRKStrokeMaxSprayDots; s += kShapeSpraySpacing, ++dots) {
            const float f = (lambda - s) / len;
            RKStrokeSprayDot(output, info, p.x - f * e.x, p.y - f * e.y, state.halfWidth, maxK);
        }
    }
}
