#include "PLXCommon/Objects/PLXPathTable.h"

#include <bit>
#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKSaturate.h"

namespace PLXPathTableDetail {
constexpr float kMinimumStep = 0.01f;
constexpr int32_t kMinimumStepIntervals = 99;
constexpr uint8_t kClosedStart = 16;
constexpr uint8_t kControl = 24;

RKFloatPoint Placed(const float* x, const float* y, int32_t i, const RKFloatPoint& offset,
                    const RKGfxTransformChain* chain)
{
    float px = x[i] + offset.x, py = y[i] + offset.y;
    if (chain)
        chain->TransformPointArrays(&px, &py, 1);
    return RKFloatPoint(px, py);
}
} // namespace PLXPathTableDetail

using namespace PLXPathTableDetail;

float PLXPathInverseSqrt(float v)
{
    // The bit-pattern guess; its arithmetic fixes how many points a curve gets.
    const uint32_t bits = 0x5F3759DFu - (std::bit_cast<uint32_t>(v) >> 1);
    const float y = std::bit_cast<float>(bits);
    const float half = 0.5f * v;
    return y * (1.5f - half * y * y);
}

int32_t PLXPathBezierSteps(const float* px, const float* py, float& u)
{
    const float ax = px[0] - 2.0f * px[1] + px[2], ay = py[0] - 2.0f * py[1] + py[2];
    const float bx = px[1] - 2.0f * px[2] + px[3], by = py[1] - 2.0f * py[2] + py[3];
    const float ga = ax * ax + ay * ay, gb = bx * bx + by * by;
    const float g = ga > gb ? ga : gb;
    const float r = PLXPathInverseSqrt(PLXPathInverseSqrt(g) * 0.3f);
    int32_t n = RKSaturate(double(r), RKRounding::Nearest);
    u = PLXPathInverseSqrt(r * r);
    if (u < kMinimumStep) {
        u = kMinimumStep;
        n = kMinimumStepIntervals;
    }
    if (n < 2) {
        n = 2;
        u = 0.5f;
    }
    return n;
}

void PLXPathBezierPoints(const float* px, const float* py, int32_t intervals, float u, std::vector<RKFloatPoint>& out)
{
    out.clear();
    const int32_t m = intervals + 1;
    out.reserve(size_t(m));
    const float u2 = u * u, u3 = u2 * u;
    float x = px[0], y = py[0];
    const float c1x = 3.0f * (px[1] - px[0]), c1y = 3.0f * (py[1] - py[0]);
    const float c2x = 3.0f * (px[0] - 2.0f * px[1] + px[2]), c2y = 3.0f * (py[0] - 2.0f * py[1] + py[2]);
    const float c3x = (px[3] - px[0]) + 3.0f * (px[1] - px[2]), c3y = (py[3] - py[0]) + 3.0f * (py[1] - py[2]);
    float d1x = c1x * u + c2x * u2 + c3x * u3, d1y = c1y * u + c2y * u2 + c3y * u3;
    float d2x = 2.0f * c2x * u2 + 6.0f * c3x * u3, d2y = 2.0f * c2y * u2 + 6.0f * c3y * u3;
    const float d3x = 6.0f * c3x * u3, d3y = 6.0f * c3y * u3;
    out.emplace_back(x, y);
    for (int32_t j = 1; j < m - 1; ++j) {
        x += d1x;
        y += d1y;
        d1x += d2x;
        d1y += d2y;
        d2x += d3x;
        d2y += d3y;
        out.emplace_back(x, y);
    }
    out.emplace_back(px[3], py[3]);
}

void PLXPathTable::Clear()
{
    m_lengths.clear();
    m_xs.clear();
    m_ys.clear();
    m_running = 0.0f;
}

void PLXPathTable::Append(float length, const RKFloatPoint& p)
{
    m_lengths.push_back(length);
    m_xs.push_back(p.x);
    m_ys.push_back(p.y);
}

void PLXPathTable::AddContour(const float* x, const float* y, const uint8_t* types, int32_t n,
                              const RKFloatPoint& offset, const RKGfxTransformChain* chain)
{
    if (!x || !y || !types || n <= 0)
        return;
    RKFloatPoint c = Placed(x, y, 0, offset, chain);
    // A later contour starts at the length reached so far.
    float& total = m_running;
    Append(total, c);
    float stored = total;
    const int32_t last = types[0] == kClosedStart ? n : n - 1;
    std::vector<RKFloatPoint> flat;
    for (int32_t k = 1; k <= last; ++k) {
        const int32_t i = k % n;
        if (types[i] == kControl) {
            const RKFloatPoint p1 = Placed(x, y, i, offset, chain);
            const RKFloatPoint p2 = Placed(x, y, (k + 1) % n, offset, chain);
            const RKFloatPoint p3 = Placed(x, y, (k + 2) % n, offset, chain);
            const float px[4] = {c.x, p1.x, p2.x, p3.x}, py[4] = {c.y, p1.y, p2.y, p3.y};
            float u = 0.0f;
            const int32_t steps = PLXPathBezierSteps(px, py, u);
            PLXPathBezierPoints(px, py, steps, u, flat);
            for (const RKFloatPoint& q : flat) {
                const float dx = q.x - c.x, dy = q.y - c.y;
                total = total + std::sqrt(dx * dx + dy * dy);
                if (total != stored) {
                    Append(total, q);
                    c = q;
                    stored = total;
                }
            }
            c = p3;
            k += 2; // past both control points; the end point is the segment's
            continue;
        }
        const RKFloatPoint p = Placed(x, y, i, offset, chain);
        // Straight pieces count in whole units.
        const float dx = float(RKSaturate(p.x - c.x));
        const float dy = float(RKSaturate(p.y - c.y));
        total = total + std::sqrt(dx * dx + dy * dy);
        if (total != stored) {
            Append(total, p);
            stored = total;
            c = p;
        }
    }
}

double PLXPathTable::GetPositionAtLength(float d, bool wantAngle, RKFloatPoint& p) const
{
    if (m_lengths.empty())
        return 0.0;
    int32_t lo = 0, hi = int32_t(m_lengths.size()) - 1;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (d <= m_lengths[size_t(mid)])
            hi = mid;
        else
            lo = mid;
    }
    const float ax = m_xs[size_t(lo)], ay = m_ys[size_t(lo)];
    float vx = m_xs[size_t(hi)] - ax, vy = m_ys[size_t(hi)] - ay;
    double angle = 0.0;
    if (wantAngle) {
        constexpr double kHalfPi = 1.5707963267948966;
        constexpr double kPi = 3.141592653589793;
        if (vx == 0.0f)
            angle = vy <= 0.0f ? -kHalfPi : kHalfPi;
        else if (vy == 0.0f)
            angle = vx <= 0.0f ? kPi : 0.0;
        else
            angle = std::atan2(double(vy), double(vx));
        if (std::isnan(angle))
            angle = 0.0; // pieces of infinite extent have no direction
    }
    const float span = m_lengths[size_t(hi)] - m_lengths[size_t(lo)];
    if (span != 0.0f) {
        const float t = (d - m_lengths[size_t(lo)]) / span;
        vx = vx * t;
        vy = vy * t;
    }
    const float qx = ax + vx, qy = ay + vy;
    p.x = p.x + float(RKSaturate(qx + 0.5f));
    p.y = p.y + float(RKSaturate(qy + 0.5f));
    return angle;
}
