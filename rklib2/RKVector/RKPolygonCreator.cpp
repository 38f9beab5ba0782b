#include "rklib2/RKVector/RKPolygonCreator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKCpuDispatch.h"
#include "rklib2/RKVector/IRKEditContour.h"
#include "rklib2/RKVector/RKSaturate.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// Radii clamped to the rectangle's size; NaN and negative give 0.
void ClampRadii(const RKFloatRect& rect, const RKFloatPoint* radii, float& rx, float& ry)
{
    auto clamp = [](float v, float limit) {
        if (!(v > 0.0f))
            return 0.0f;
        if (!(limit > 0.0f))
            return 0.0f;
        return v < limit ? v : limit;
    };
    rx = radii ? clamp(radii->x, rect.right - rect.left) : 0.0f;
    ry = radii ? clamp(radii->y, rect.bottom - rect.top) : 0.0f;
}

RKFloatRect Grown(const RKFloatRect& r, float d)
{
    return RKFloatRect(r.left - d, r.top - d, r.right + d, r.bottom + d);
}

float Width(const float* width)
{
    return width ? *width : 0.0f;
}

// A frame's two outlines: the rectangle grown and shrunk by half the width.
template <typename AddOutlines>
void AddFrame(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const float* width, AddOutlines add)
{
    if (!polygon || !rect)
        return;
    const float w = Width(width), hw = w / 2.0f;
    add(Grown(*rect, hw), Grown(*rect, -hw), w);
}

// Corners of the border walks: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
// Sides: 0 top, 1 right, 2 bottom, 3 left.
struct BorderEntry {
    float x;
    float y;
    int corner;
    int side;
};

bool IsLeftCorner(int corner)
{
    return corner == 0 || corner == 3;
}

bool IsTopCorner(int corner)
{
    return corner == 0 || corner == 1;
}

bool IsHorizontalSide(int side)
{
    return side == 0 || side == 2;
}

bool SamePlace(const BorderEntry& a, const BorderEntry& b)
{
    return a.x == b.x && a.y == b.y;
}

// Writes one contour's points as the walks produce them.
struct PointSink {
    IRKEditContour* edit;
    void Add(float x, float y, uint8_t type) { edit->AddPoint(x, y, type, 0u); }
};

void AddEditContour(IRKPolygon* polygon, RKInterfacePtr<IRKContour>& contour, RKInterfacePtr<IRKEditContour>& edit)
{
    polygon->AddNewContour(contour, true);
    contour.QueryInto(IID_IRKEditContour, edit);
}

} // namespace

bool RKPolygonCreator::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKPolygonCreator))
        return Answer(static_cast<IRKPolygonCreator*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKPolygonCreator::AddRectangle(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, bool reverse)
{
    if (!polygon || !rect)
        return;
    RKInterfacePtr<IRKContour> c;
    polygon->AddNewContour(c, true);
    c->AddPoint(rect->left, rect->top, RK_POINT_CLOSED_START);
    c->AddPoint(rect->right, rect->top, RK_POINT_LINE);
    c->AddPoint(rect->right, rect->bottom, RK_POINT_LINE);
    c->AddPoint(rect->left, rect->bottom, RK_POINT_LINE);
    if (reverse)
        c->Reverse();
}

void RKPolygonCreator::FillRoundedRectangle(RKInterfacePtr<IRKContour>& contour, const RKFloatRect* rect,
                                            const RKFloatPoint* radii, bool setTypes)
{
    if (!contour || !rect)
        return;
    float* x = nullptr;
    float* y = nullptr;
    uint8_t* types = nullptr;
    int32_t count = 0;
    contour->AccessArrays(&x, &y, &types, &count, true);
    if (count < 16 || !x || !y || !types)
        return;
    float rx, ry;
    ClampRadii(*rect, radii, rx, ry);
    const float kx = 0.45f * rx, ky = 0.45f * ry;
    const float l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const float px[16] = {l, l, l + kx, l + rx, r - rx, r - kx, r, r, r, r, r - kx, r - rx, l + rx, l + kx, l, l};
    const float py[16] = {b - ry, b - ky, b, b, b, b, b - ky, b - ry, t + ry, t + ky, t, t, t, t, t + ky, t + ry};
    static const uint8_t kTypes[16] = {16, 24, 24, 20, 20, 24, 24, 20, 20, 24, 24, 20, 20, 24, 24, 20};
    std::copy(px, px + 16, x);
    std::copy(py, py + 16, y);
    if (setTypes)
        std::copy(kTypes, kTypes + 16, types);
}

void RKPolygonCreator::AddRoundedRectangle(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                           const RKFloatPoint* radii, bool reverse)
{
    if (!polygon || !rect)
        return;
    RKInterfacePtr<IRKContour> c;
    polygon->AddNewContour(c, true);
    c->SetPointCount(16, true);
    FillRoundedRectangle(c, rect, radii, true);
    if (reverse)
        c->Reverse();
}

void RKPolygonCreator::AddPartRoundedRectangle(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                               const RKFloatPoint* radii, int32_t sides)
{
    if (!polygon || !rect)
        return;
    RKInterfacePtr<IRKContour> c;
    polygon->AddNewContour(c, true);
    c->SetPointCount(16, true);
    float* x = nullptr;
    float* y = nullptr;
    uint8_t* types = nullptr;
    int32_t count = 0;
    c->AccessArrays(&x, &y, &types, &count, true);
    if (count < 16)
        return;
    std::fill(x, x + 16, 0.0f);
    std::fill(y, y + 16, 0.0f);
    std::fill(types, types + 16, uint8_t{0});
    float rx, ry;
    ClampRadii(*rect, radii, rx, ry);
    const float kx = 0.45f * rx, ky = 0.45f * ry;
    const float l = rect->left, t = rect->top, r1 = rect->right - 1.0f, b1 = rect->bottom - 1.0f;
    int32_t n = 0;
    auto put = [&](float px, float py, uint8_t type) {
        x[n] = px;
        y[n] = py;
        types[n] = type;
        ++n;
    };
    if (sides & (kRKSideLeft | kRKSideTop)) {
        put(l, t + ry, 16);
        put(l, t + ky, 24);
        put(l + kx, t, 24);
        put(l + rx, t, 20);
    } else {
        put(l, t, 16);
    }
    if (sides & (kRKSideTop | kRKSideRight)) {
        put(r1 - rx, t, 20);
        put(r1 - kx, t, 24);
        put(r1, t + ky, 24);
        put(r1, t + ry, 20);
    } else {
        put(r1, t, 20);
    }
    if (sides & (kRKSideRight | kRKSideBottom)) {
        put(r1, b1 - ry, 20);
        put(r1, b1 - ky, 24);
        put(r1 - kx, b1, 24);
        put(r1 - rx, b1, 20);
    } else {
        put(r1, b1, 20);
    }
    if (sides & (kRKSideBottom | kRKSideLeft)) {
        put(l + rx, b1, 20);
        put(l + kx, b1, 24);
        put(l, b1 - ky, 24);
        put(l, b1 - ry, 20);
    } else {
        put(l, b1, 20);
    }
    c->SetPointCount(n, true);
}

void RKPolygonCreator::AddEllipse(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, bool reverse)
{
    if (!polygon || !rect)
        return;
    const float l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const float cx = (l + r) / 2.0f, cy = (t + b) / 2.0f;
    const float ex = 0.225f * (r - l), ey = 0.225f * (b - t);
    const float px[13] = {l, l, l + ex, cx, r - ex, r, r, r, r - ex, cx, l + ex, l, l};
    const float py[13] = {cy, b - ey, b, b, b, b - ey, cy, t + ey, t, t, t, t + ey, cy};
    static const uint8_t kTypes[13] = {16, 24, 24, 20, 24, 24, 20, 24, 24, 20, 24, 24, 20};
    RKInterfacePtr<IRKContour> c;
    polygon->AddNewContour(c, true);
    for (int i = 0; i < 13; ++i)
        c->AddPoint(px[i], py[i], kTypes[i]);
    if (reverse)
        c->Reverse();
}

void RKPolygonCreator::AddRegularPolygon(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect*, int32_t corners)
{
    // A count from a stored record: nothing for none, and no unbounded allocation.
    if (!polygon || corners <= 0 || corners > kMaxCorners)
        return;
    const float s = kTwoPi / static_cast<float>(corners);
    float x0 = 0.0f, y0 = -50.0f;
    if (corners % 2 == 0) {
        const float half = s / 2.0f;
        float sine = 0.0f, cosine = 1.0f;
        RKSinCos(&sine, &cosine, &half);
        x0 = 50.0f * sine;
        y0 = -50.0f * cosine;
    }
    float* x = nullptr;
    float* y = nullptr;
    uint8_t* types = nullptr;
    if (!polygon->AddSizedContour(&x, &y, &types, corners, true, false) || !x)
        return;
    x[0] = x0;
    y[0] = y0;
    types[0] = RK_POINT_CLOSED_START;
    float angle = 0.0f;
    for (int32_t i = 1; i < corners; ++i) {
        angle += s;
        const float c = std::cos(angle), sn = std::sin(angle);
        x[i] = c * x0 - sn * y0;
        y[i] = c * y0 + sn * x0;
        types[i] = RK_POINT_LINE;
    }
}

void RKPolygonCreator::AddStar(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect*, int32_t points, int32_t)
{
    if (!polygon || points <= 0 || points > kMaxStarPoints)
        return;
    const float ri = points == 3 ? 15.0f : 25.0f;
    const float s = kTwoPi / static_cast<float>(points);
    const float half = s / 2.0f;
    float sine = 0.0f, cosine = 1.0f;
    RKSinCos(&sine, &cosine, &half);
    const float ox = 0.0f, oy = -50.0f;
    const float ix = ri * sine, iy = -ri * cosine;
    float* x = nullptr;
    float* y = nullptr;
    uint8_t* types = nullptr;
    if (!polygon->AddSizedContour(&x, &y, &types, 2 * points, true, false) || !x)
        return;
    x[0] = ox;
    y[0] = oy;
    types[0] = RK_POINT_CLOSED_START;
    x[1] = ix;
    y[1] = iy;
    types[1] = RK_POINT_LINE;
    float angle = 0.0f;
    for (int32_t k = 1; k < points; ++k) {
        angle += s;
        const float c = std::cos(angle), sn = std::sin(angle);
        x[2 * k] = c * ox - sn * oy;
        y[2 * k] = c * oy + sn * ox;
        x[2 * k + 1] = c * ix - sn * iy;
        y[2 * k + 1] = c * iy + sn * ix;
        types[2 * k] = RK_POINT_LINE;
        types[2 * k + 1] = RK_POINT_LINE;
    }
}

void RKPolygonCreator::AddCurveShape(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, int32_t kind,
                                     const float* parameter)
{
    if (!polygon || !rect || kind < 0 || kind > 4)
        return;
    RKFloatRect n = *rect;
    if (n.left > n.right)
        std::swap(n.left, n.right);
    if (n.top > n.bottom)
        std::swap(n.top, n.bottom);
    const float l = n.left, t = n.top, r = n.right, b = n.bottom;
    const int64_t hx = RKSaturate(r - l) >> 1;
    const int64_t hy = RKSaturate(b - t) >> 1;

    std::vector<float> xs, ys;
    std::vector<uint8_t> ts;
    auto put = [&](double px, double py, uint8_t type) {
        xs.push_back(static_cast<float>(px));
        ys.push_back(static_cast<float>(py));
        ts.push_back(type);
    };
    const int64_t L = RKSaturate(l), T = RKSaturate(t), R = RKSaturate(r), B = RKSaturate(b);
    const int64_t cxi = RKSaturate(static_cast<double>(l) + static_cast<double>(hx));
    const int64_t cyi = RKSaturate(static_cast<double>(t) + static_cast<double>(hy));
    const int64_t q = hy * 550 / 1000, p = hx * 550 / 1000;

    switch (kind) {
    case 0: {
        const float u = 0.55f * (r - l) / 2.0f, v = 0.55f * (b - t) / 2.0f;
        const float cx = l + (r - l) / 2.0f, cy = t + (b - t) / 2.0f;
        put(cx, t, 16);
        put(cx + u, t, 24);
        put(r, cy - v, 24);
        put(r, cy, 20);
        put(r, cy + v, 24);
        put(cx + u, b, 24);
        put(cx, b, 20);
        put(cx - u, b, 24);
        put(l, cy + v, 24);
        put(l, cy, 20);
        put(l, cy - v, 24);
        put(cx - u, t, 24);
        break;
    }
    case 1:
        put(L, B, 17);
        put(L, B - q, 24);
        put(cxi - p, T, 24);
        put(cxi, T, 20);
        put(cxi + p, T, 24);
        put(R, B - q, 24);
        put(R, B, 20);
        break;
    case 2:
        put(L, T, 17);
        put(L + p, T, 24);
        put(R, cyi - q, 24);
        put(R, cyi, 20);
        put(R, cyi + q, 24);
        put(L + p, B, 24);
        put(L, B, 20);
        break;
    case 3: {
        const int64_t a = RKSaturate(static_cast<double>(l) + static_cast<double>(hx >> 1));
        const int64_t c = RKSaturate(static_cast<double>(r) - static_cast<double>(hx >> 1));
        const int64_t cxi2 = cxi;
        put(L, cyi, 17);
        put(L + (hx >> 3), cyi - (hy >> 1), 24);
        put(a - (hx >> 2), T, 24);
        put(a, T, 20);
        put(cxi2, T, 24);
        put(cxi2, B, 24);
        put(c, B, 20);
        put(c + (hx >> 2), B, 24);
        put(R - (hx >> 3), cyi + (hy >> 1), 24);
        put(R, cyi, 20);
        break;
    }
    case 4: {
        const float step = kTwoPi * 0.25f;
        const float g = (parameter && *parameter > 0.0f) ? *parameter * 0.5f : 0.8f;
        const int64_t m = std::min(hx, hy);
        int64_t count = RKSaturate(static_cast<double>(m) / static_cast<double>(step * g) + 1.0);
        // A tiny growth or a huge rectangle would ask for any number of turns.
        count = std::clamp<int64_t>(count, 1, kMaxSpiralTurnPoints);
        float angle = 0.0f, total = 0.0f;
        double qx = 0, qy = 0;
        for (int64_t i = 0; i < count; ++i) {
            angle += step;
            total += step;
            if (angle > kTwoPi)
                angle -= kTwoPi;
            const float rho = g * total;
            const double px = RKSaturate(std::cos(angle) * rho + static_cast<float>(hx) + l);
            const double py = RKSaturate(std::sin(angle) * rho + static_cast<float>(hy) + t);
            if (i == 0) {
                put(px, py, 17);
            } else if (i % 2 == 1) {
                put(RKSaturate(qx + 0.55 * (px - qx)), qy, 24);
                put(px, RKSaturate(py + 0.55 * (qy - py)), 24);
                put(px, py, 20);
            } else {
                put(qx, RKSaturate(qy + 0.55 * (py - qy)), 24);
                put(RKSaturate(px + 0.55 * (qx - px)), py, 24);
                put(px, py, 20);
            }
            qx = px;
            qy = py;
        }
        break;
    }
    default:
        return;
    }
    float* x = nullptr;
    float* y = nullptr;
    uint8_t* types = nullptr;
    const auto total = static_cast<int32_t>(xs.size());
    if (!polygon->AddSizedContour(&x, &y, &types, total, true, false) || !x)
        return;
    std::copy(xs.begin(), xs.end(), x);
    std::copy(ys.begin(), ys.end(), y);
    std::copy(ts.begin(), ts.end(), types);
}

void RKPolygonCreator::AddRectangleFrame(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                         const float* width)
{
    AddFrame(polygon, rect, width, [&](const RKFloatRect& outer, const RKFloatRect& inner, float) {
        AddRectangle(polygon, &outer, false);
        AddRectangle(polygon, &inner, false);
    });
}

void RKPolygonCreator::AddEllipseFrame(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                       const float* width)
{
    AddFrame(polygon, rect, width, [&](const RKFloatRect& outer, const RKFloatRect& inner, float) {
        AddEllipse(polygon, &outer, false);
        AddEllipse(polygon, &inner, true);
    });
}

void RKPolygonCreator::AddRoundedFrame(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                       const float* width, const RKFloatPoint* radii)
{
    AddFrame(polygon, rect, width, [&](const RKFloatRect& outer, const RKFloatRect& inner, float w) {
        float rx, ry;
        ClampRadii(*rect, radii, rx, ry);
        const RKFloatPoint outerRadii(rx, ry), innerRadii(rx - w, ry - w);
        AddRoundedRectangle(polygon, &outer, &outerRadii, false);
        AddRoundedRectangle(polygon, &inner, &innerRadii, true);
    });
}

void RKPolygonCreator::AddBorderSides(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                      const float* width, int32_t sides)
{
    AddSides(polygon, rect, width, false, nullptr, sides);
}

void RKPolygonCreator::AddRoundedBorderSides(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                             const float* width, const RKFloatPoint* radii, int32_t sides)
{
    AddSides(polygon, rect, width, true, radii, sides);
}

// All four sides are the whole frame; fewer are strips.
void RKPolygonCreator::AddSides(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect, const float* width,
                                bool rounded, const RKFloatPoint* radii, int32_t sides)
{
    if (!polygon || !rect)
        return;
    sides &= kRKSideAll;
    if (sides == 0)
        return;
    if (sides == kRKSideAll) {
        if (rounded)
            AddRoundedFrame(polygon, rect, width, radii);
        else
            AddRectangleFrame(polygon, rect, width);
        return;
    }
    const RKFloatPoint none(0.0f, 0.0f);
    BorderSides(polygon.Get(), *rect, Width(width), rounded ? (radii ? radii : &none) : nullptr, sides);
}

// Strips along the selected sides: each run of joined sides is one contour,
// an outer pass forwards and an inner pass back. With radii the corners are
// rounded and the strip's ends are cut square where the straight part of the
// unselected neighbour would begin.
void RKPolygonCreator::BorderSides(IRKPolygon* polygon, const RKFloatRect& rect, float w, const RKFloatPoint* radii,
                                   int32_t sides)
{
    const float hw = w / 2.0f;
    const float l = rect.left, t = rect.top, r1 = rect.right - 1.0f, b1 = rect.bottom - 1.0f;
    const BorderEntry corners[4] = {{l, t, 0, 0}, {r1, t, 1, 0}, {r1, b1, 2, 0}, {l, b1, 3, 0}};
    static const int kSideBits[4] = {kRKSideTop, kRKSideRight, kRKSideBottom, kRKSideLeft};
    std::vector<BorderEntry> list;
    for (int s = 0; s < 4; ++s) {
        if (!(sides & kSideBits[s]))
            continue;
        BorderEntry a = corners[s], b = corners[(s + 1) % 4];
        a.side = s;
        b.side = s;
        list.push_back(a);
        list.push_back(b);
    }
    const int n = static_cast<int>(list.size());
    const int k = n / 2;
    auto at = [&](int i) -> const BorderEntry& { return list[static_cast<size_t>(((i % n) + n) % n)]; };

    float rx = 0.0f, ry = 0.0f;
    if (radii)
        ClampRadii(rect, radii, rx, ry);
    const float kx = 0.45f * rx, ky = 0.45f * ry;

    int used = 0;
    int next = 0;
    while (used < n) {
        int start = next, end = next + 1;
        if (k > 1) {
            while (end - start + 1 < n - used && SamePlace(at(start - 1), at(start)))
                start -= 2;
            while (end - start + 1 < n - used && SamePlace(at(end + 1), at(end)))
                end += 2;
        }
        RKInterfacePtr<IRKContour> contour;
        RKInterfacePtr<IRKEditContour> edit;
        AddEditContour(polygon, contour, edit);
        if (!edit)
            return;
        PointSink sink{edit.Get()};
        bool first = true;
        auto firstType = [&first]() {
            const uint8_t type = first ? RK_POINT_CLOSED_START : RK_POINT_LINE;
            first = false;
            return type;
        };

        // Outer pass.
        for (int i = start; i <= end; ++i) {
            if (i != start && SamePlace(at(i), at(i - 1)))
                continue;
            const BorderEntry& e = at(i);
            const float x = e.x, y = e.y;
            if (!radii) {
                sink.Add(IsLeftCorner(e.corner) ? x - hw : x + hw, IsTopCorner(e.corner) ? y - hw : y + hw,
                         firstType());
                continue;
            }
            switch (e.corner) {
            case 0:
                sink.Add(x - hw, y - hw + ry, firstType());
                sink.Add(x - hw, y - hw + ky, RK_POINT_CONTROL);
                sink.Add(x - hw + kx, y - hw, RK_POINT_CONTROL);
                sink.Add(x - hw + rx, y - hw, RK_POINT_LINE);
                break;
            case 1:
                sink.Add(x + hw - rx, y - hw, firstType());
                sink.Add(x + hw - kx, y - hw, RK_POINT_CONTROL);
                sink.Add(x + hw, y - hw + ky, RK_POINT_CONTROL);
                sink.Add(x + hw, y - hw + ry, RK_POINT_LINE);
                break;
            case 2:
                sink.Add(x + hw, y + hw - ry, firstType());
                sink.Add(x + hw, y + hw - ky, RK_POINT_CONTROL);
                sink.Add(x + hw - kx, y + hw, RK_POINT_CONTROL);
                sink.Add(x + hw - rx, y + hw, RK_POINT_LINE);
                break;
            default:
                sink.Add(x - hw + rx, y + hw, firstType());
                sink.Add(x - hw + kx, y + hw, RK_POINT_CONTROL);
                sink.Add(x - hw, y + hw - ky, RK_POINT_CONTROL);
                sink.Add(x - hw, y + hw - ry, RK_POINT_LINE);
                break;
            }
        }
        if (radii) {
            // Closes the strip's end square.
            const BorderEntry& e = at(end);
            const bool left = IsLeftCorner(e.corner), top = IsTopCorner(e.corner);
            if (IsHorizontalSide(e.side))
                sink.Add(left ? e.x - hw : e.x + hw, top ? e.y + hw + ry : e.y - hw - ry, RK_POINT_LINE);
            else
                sink.Add(left ? e.x + hw + rx : e.x - hw - rx, top ? e.y - hw : e.y + hw, RK_POINT_LINE);
        }

        // Inner pass, back from the run's end.
        for (int i = end; i >= start; --i) {
            if (i != end && SamePlace(at(i), at(i + 1)))
                continue;
            const BorderEntry& e = at(i);
            const float x = e.x, y = e.y;
            const bool left = IsLeftCorner(e.corner), top = IsTopCorner(e.corner);
            if (!radii) {
                if (i == end || i == start) {
                    if (IsHorizontalSide(e.side))
                        sink.Add(left ? x - hw : x + hw, top ? y + hw : y - hw, RK_POINT_LINE);
                    else
                        sink.Add(left ? x + hw : x - hw, top ? y - hw : y + hw, RK_POINT_LINE);
                } else {
                    sink.Add(left ? x + hw : x - hw, top ? y + hw : y - hw, RK_POINT_LINE);
                }
                continue;
            }
            switch (e.corner) {
            case 0:
                sink.Add(x + hw + rx, y + hw, RK_POINT_LINE);
                sink.Add(x + hw + kx, y + hw, RK_POINT_CONTROL);
                sink.Add(x + hw, y + hw + ky, RK_POINT_CONTROL);
                sink.Add(x + hw, y + hw + ry, RK_POINT_LINE);
                break;
            case 1:
                sink.Add(x - hw, y + hw + ry, RK_POINT_LINE);
                sink.Add(x - hw, y + hw + ky, RK_POINT_CONTROL);
                sink.Add(x - hw - kx, y + hw, RK_POINT_CONTROL);
                sink.Add(x - hw - rx, y + hw, RK_POINT_LINE);
                break;
            case 2:
                sink.Add(x - hw - rx, y - hw, RK_POINT_LINE);
                sink.Add(x - hw - kx, y - hw, RK_POINT_CONTROL);
                sink.Add(x - hw, y - hw - ky, RK_POINT_CONTROL);
                sink.Add(x - hw, y - hw - ry, RK_POINT_LINE);
                break;
            default:
                sink.Add(x + hw, y - hw - ry, RK_POINT_LINE);
                sink.Add(x + hw, y - hw - ky, RK_POINT_CONTROL);
                sink.Add(x + hw + kx, y - hw, RK_POINT_CONTROL);
                sink.Add(x + hw + rx, y - hw, RK_POINT_LINE);
                break;
            }
        }
        if (radii) {
            // Closes the strip's start square, back onto the first point.
            const BorderEntry& e = at(start);
            const bool left = IsLeftCorner(e.corner), top = IsTopCorner(e.corner);
            if (IsHorizontalSide(e.side)) {
                const float x = left ? e.x - hw : e.x + hw;
                sink.Add(x, top ? e.y + hw + ry : e.y - hw - ry, RK_POINT_LINE);
                sink.Add(x, top ? e.y - hw + ry : e.y + hw - ry, RK_POINT_LINE);
            } else {
                const float y = top ? e.y - hw : e.y + hw;
                sink.Add(left ? e.x + hw + rx : e.x - hw - rx, y, RK_POINT_LINE);
                sink.Add(left ? e.x - hw + rx : e.x + hw - rx, y, RK_POINT_LINE);
            }
        }
        used += end - start + 1;
        next = end + 1;
    }
}

void RKPolygonCreator::AddCornerBracket(RKInterfacePtr<IRKPolygon>& polygon, const RKFloatRect* rect,
                                        const int32_t* kind, const float* width)
{
    if (!polygon || !rect)
        return;
    RKInterfacePtr<IRKContour> c;
    polygon->AddNewContour(c, true);
    const int32_t which = kind ? *kind : -1;
    if (which < 0 || which > 7)
        return;
    const float hw = Width(width) / 2.0f;
    const float il = rect->left + hw, it = rect->top + hw, ir = rect->right - hw, ib = rect->bottom - hw;
    const float ol = rect->left - hw, ot = rect->top - hw, orr = rect->right + hw, ob = rect->bottom + hw;
    const float table[8][12] = {
        {il, ob, il, it, orr, it, orr, ot, ol, ot, ol, ob},
        {ol, it, ir, it, ir, ob, orr, ob, orr, ot, ol, ot},
        {orr, ib, il, ib, il, ot, ol, ot, ol, ob, orr, ob},
        {ir, ot, ir, ib, ol, ib, ol, ob, orr, ob, orr, ot},
        {il, ib, il, it, ir, it, orr, ot, ol, ot, ol, ob},
        {il, it, ir, it, ir, ib, orr, ob, orr, ot, ol, ot},
        {ir, ib, il, ib, il, it, ol, ot, ol, ob, orr, ob},
        {ir, it, ir, ib, il, ib, ol, ob, orr, ob, orr, ot},
    };
    for (int i = 0; i < 6; ++i)
        c->AddPoint(table[which][2 * i], table[which][2 * i + 1], i == 0 ? RK_POINT_CLOSED_START : RK_POINT_LINE);
}

IRKUnknown* RKCreatePolygonCreator(void*)
{
    return static_cast<IRKPolygonCreator*>(new RKPolygonCreator());
}
