#include "rklib2/RKGfxUtil/RKVertex.h"

#include <algorithm>
#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxTruncate.h"

namespace {

constexpr double kD = 65536000.0; // the viewing distance 1000 in 16.16

int32_t Wrap(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

int32_t Divide(int32_t a, int32_t b)
{
    if (b == 0)
        return a;
    if (b == -1)
        return Wrap(-int64_t(a));
    return a / b;
}

int32_t Fixed(int32_t v)
{
    return int32_t(uint32_t(std::clamp(v, -32768, 32767)) << 16);
}

// The last angle asked for per axis, with its cosine and sine.
struct AxisCache {
    float angle = 0.0f, c = 1.0f, s = 0.0f;
    void Get(float a, float& cosine, float& sine)
    {
        if (a == 0.0f) {
            cosine = 1.0f, sine = 0.0f;
            return;
        }
        if (a != angle) {
            angle = a;
            c = std::cos(a);
            s = std::sin(a);
        }
        cosine = c, sine = s;
    }
};
thread_local AxisCache g_axes[3];

} // namespace

RKVertex::RKVertex(const RKPoint& p) : RKPoint(p), x0(p.x), y0(p.y) {}

RKVertex::RKVertex(int32_t a, int32_t b) : RKPoint(Fixed(a), Fixed(b)), x0(Fixed(a)), y0(Fixed(b)) {}

void RKVertex::Rotate3D(float ax, float ay, float az, bool fromRest)
{
    if (ax == 0.0f && ay == 0.0f && az == 0.0f) {
        if (fromRest)
            Set(x0, y0);
        return;
    }
    double sx = fromRest ? x0 : x, sy = fromRest ? y0 : y;
    float cxf, sxf, cyf, syf, czf, szf;
    g_axes[0].Get(ax, cxf, sxf);
    g_axes[1].Get(ay, cyf, syf);
    g_axes[2].Get(az, czf, szf);
    double x1 = sx * czf + sy * szf, y1 = sy * czf - sx * szf;
    double x2 = x1 * cyf, z2 = x1 * syf;
    double y3 = y1 * cxf + z2 * sxf, z3 = z2 * cxf - y1 * sxf;
    double divisor = z3 + kD;
    if (divisor == 0.0) {
        // At the eye: no perspective rather than a division by zero.
        Set(RKGfxTruncate(x2), RKGfxTruncate(y3));
        return;
    }
    Set(RKGfxTruncate(x2 * kD / divisor), RKGfxTruncate(y3 * kD / divisor));
}

void RKVertex::Rotate2D(const RKPoint& c, int32_t, int32_t, float angle, bool fromRest)
{
    double s = std::sin(double(angle)), k = std::cos(double(angle));
    double nx, ny;
    if (fromRest) {
        double dx = double(x0) - c.x, dy = double(y0) - c.y;
        nx = dx * k + dy * s;
        ny = dy * k - dx * s;
    } else {
        double dx = double(x) - c.x, dy = double(y) - c.y;
        nx = dx - s * dy;
        ny = s * dx + (1.0 - s * s) * dy;
    }
    Set(RKGfxTruncate(nx + 0.5 + c.x), RKGfxTruncate(ny + 0.5 + c.y));
}

RKVertex RKVertex::operator-(int32_t v) const
{
    RKVertex r(*this);
    r.x = Wrap(int64_t(x) - v);
    r.y = Wrap(int64_t(y) - v);
    return r;
}

RKVertex RKVertex::operator+(const RKPoint& p) const
{
    RKVertex r(*this);
    r.x = Wrap(int64_t(x) + p.x);
    r.y = Wrap(int64_t(y) + p.y);
    return r;
}

RKVertex RKVertex::operator*(const RKPoint& p) const
{
    RKVertex r(*this);
    r.x = Wrap(int64_t(x) * p.x);
    r.y = Wrap(int64_t(y) * p.y);
    return r;
}

RKVertex RKVertex::operator*(int32_t v) const
{
    RKVertex r(*this);
    r.x = Wrap(int64_t(x) * v);
    r.y = Wrap(int64_t(y) * v);
    return r;
}

RKVertex RKVertex::operator/(const RKPoint& p) const
{
    RKVertex r(*this);
    r.x = Divide(x, p.x);
    r.y = Divide(y, p.y);
    return r;
}

RKVertex RKVertex::operator/(int32_t v) const
{
    RKVertex r(*this);
    r.x = Divide(x, v);
    r.y = Divide(y, v);
    return r;
}

RKVertex RKVertex::operator-(const RKPoint& p) const
{
    RKVertex r(*this);
    r.x = Wrap(int64_t(x) - p.x);
    r.y = Wrap(int64_t(y) - p.y);
    return r;
}

void RKVertex::Offset(int32_t dx, int32_t dy, bool fromRest)
{
    if (fromRest)
        Set(Wrap(int64_t(x0) + dx), Wrap(int64_t(y0) + dy));
    else
        Set(Wrap(int64_t(x) + dx), Wrap(int64_t(y) + dy));
}

void RKVertex::Scale(float sx, float sy, bool fromRest)
{
    double bx = fromRest ? x0 : x, by = fromRest ? y0 : y;
    Set(RKGfxTruncate(double(sx) * bx), RKGfxTruncate(double(sy) * by));
}

void RKVertex::Skew(float kx, float ky, bool fromRest)
{
    double bx = fromRest ? x0 : x, by = fromRest ? y0 : y;
    if (fromRest)
        Set(RKGfxTruncate(bx + kx * by), RKGfxTruncate(by + ky * bx));
    else
        Set(RKGfxTruncate(bx + double(RKGfxTruncate(kx * by))), RKGfxTruncate(by + double(RKGfxTruncate(ky * bx))));
}

void RKVertex::Rotate(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    float fx = float(x), fy = float(y);
    Set(RKGfxTruncate(double(fx * c - fy * s + 0.5f)), RKGfxTruncate(double(fx * s + fy * c + 0.5f)));
}

void RKVertex::Taper(float a, float b, const RKRect& r, bool fromRest)
{
    if (fromRest) {
        double nx = x0 != 0 ? (a * double(y0) / std::fabs(double(x0)) + 1.0) * x0 : 0.0;
        double ny = y0 != 0 ? (b * double(x0) / std::fabs(double(y0)) + 1.0) * y0 : 0.0;
        Set(RKGfxTruncate(nx), RKGfxTruncate(ny));
        return;
    }
    double height = double(r.bottom) - r.top, width = double(r.right) - r.left;
    double ox = x, oy = y;
    double fx = height != 0.0 ? 1.0 + a * (oy - (a < 0 ? r.top : r.bottom)) / height : 1.0;
    double fy = width != 0.0 ? 1.0 + b * (ox - (b < 0 ? r.left : r.right)) / width : 1.0;
    Set(RKGfxTruncate(ox * fx), RKGfxTruncate(oy * fy));
}

void RKVertex::ToInteger()
{
    x >>= 16;
    y >>= 16;
}

double RKVertex::DistanceTo(const RKPoint& p) const
{
    double dx = double(x >> 16) - p.x, dy = double(y >> 16) - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

double RKVertex::LengthFrom(const RKPoint& c, bool fromRest) const
{
    int64_t dx = int64_t(fromRest ? x0 : x) - c.x, dy = int64_t(fromRest ? y0 : y) - c.y;
    return std::sqrt(double(dx * dx) + double(dy * dy));
}

double RKVertex::Cross(const RKVertex& o, bool fromRest) const
{
    double x1 = (fromRest ? x0 : x) / 65536.0, y1 = (fromRest ? y0 : y) / 65536.0;
    double x2 = o.x / 65536.0, y2 = o.y / 65536.0;
    return x1 * y2 - y1 * x2;
}

double RKVertex::Dot(const RKVertex& o, bool fromRest) const
{
    double x1 = (fromRest ? x0 : x) / 65536.0, y1 = (fromRest ? y0 : y) / 65536.0;
    double x2 = o.x / 65536.0, y2 = o.y / 65536.0;
    return x1 * x2 + y1 * y2;
}

double RKVertex::AngleTo(const RKVertex& o, bool fromRest) const
{
    double x1 = (fromRest ? x0 : x) / 65536.0, y1 = (fromRest ? y0 : y) / 65536.0;
    double lengths = std::hypot(x1, y1) * std::hypot(o.x / 65536.0, o.y / 65536.0);
    if (lengths == 0.0)
        return 0.0;
    double a = std::acos(std::clamp(Dot(o, fromRest) / lengths, -1.0, 1.0));
    return Cross(o, fromRest) < 0 ? 2.0 * M_PI - a : a;
}

double RKVertex::AngleFromRest(const RKPoint& c) const
{
    RKVertex rest, now;
    rest.Set(Wrap(int64_t(x0) - c.x), Wrap(int64_t(y0) - c.y));
    now.Set(Wrap(int64_t(x) - c.x), Wrap(int64_t(y) - c.y));
    return rest.AngleTo(now, false);
}

void RKVertex::ScaleFrom(const RKPoint& c, float factor, bool fromRest)
{
    double bx = fromRest ? x0 : x, by = fromRest ? y0 : y;
    Set(RKGfxTruncate(c.x + factor * (bx - c.x)), RKGfxTruncate(c.y + factor * (by - c.y)));
}

void RKVertex::SetDistanceFrom(const RKPoint& c, float length, bool fromRest)
{
    double l = LengthFrom(c, fromRest);
    if (l == 0.0)
        return;
    ScaleFrom(c, float(length / l), fromRest);
}
