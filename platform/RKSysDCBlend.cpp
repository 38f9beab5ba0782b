// The device context's blends, masked and parallelogram blits, gradient
// fills and angle arcs: pixel by pixel over the clip, in store pixels.
#include "platform/RKSysDCImpl.h"

using namespace RKSysDCImpl;

namespace {

// A device rectangle from two mapped corners, in order.
RKSysRect Ordered(RKSysPoint a, RKSysPoint b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The nearest source index of destination index i of n over a source run
// of s from s0, sampled at pixel centres.
int64_t Nearest(int64_t i, int64_t n, int64_t s0, int64_t s)
{
    return s0 + ((2 * i + 1) * s) / (2 * n);
}

uint32_t Div255(uint32_t v) { return (v + 127) / 255; }

bool MaskBit(const RKSysBitmap* mask, int64_t x, int64_t y)
{
    if (x < 0 || y < 0 || x >= mask->GetWidth() || y >= mask->GetHeight())
        return false;
    return RKSysBitmap::ReadRaw(mask->Row(static_cast<int32_t>(y)), static_cast<int32_t>(x), 1) != 0;
}

} // namespace

template <typename PerPixel>
bool RKSysDC::EachStretchedPixel(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source,
                                 int32_t xSrc, int32_t ySrc, int32_t widthSrc, int32_t heightSrc, PerPixel&& perPixel)
{
    const RKSysBitmap* src = source->m_bitmap;
    const RKSysRect d = Ordered(EdgeToDevice(x, y), EdgeToDevice(DcClamp32(int64_t(x) + width), DcClamp32(int64_t(y) + height)));
    const RKSysRect s = Ordered(source->ToDevice(xSrc, ySrc),
                                source->ToDevice(DcClamp32(int64_t(xSrc) + widthSrc), DcClamp32(int64_t(ySrc) + heightSrc)));
    if (DcEmpty(d) || DcEmpty(s) || s.left < 0 || s.top < 0 || s.right > src->GetWidth() || s.bottom > src->GetHeight())
        return false;
    ChangeScope scope(this);
    const int bits = src->GetBitCount();
    for (const RKSysRect& c0 : ClipRects()) {
        const RKSysRect c = DcIntersect(c0, d);
        if (DcEmpty(c))
            continue;
        Touched(c.left, c.top, c.right, c.bottom);
        for (int32_t py = c.top; py < c.bottom; ++py) {
            const auto sy = static_cast<int32_t>(Nearest(py - d.top, d.bottom - d.top, s.top, s.bottom - s.top));
            const uint8_t* row = src->Row(sy);
            for (int32_t px = c.left; px < c.right; ++px) {
                const auto sx = static_cast<int32_t>(Nearest(px - d.left, d.right - d.left, s.left, s.right - s.left));
                perPixel(px, py, RKSysBitmap::ReadRaw(row, sx, bits));
            }
        }
    }
    return true;
}

bool RKSysDC::AlphaBlend(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                         int32_t ySrc, int32_t widthSrc, int32_t heightSrc, const RKSysBlendFunction& blend)
{
    if (!m_bitmap || !source || !source->m_bitmap || width <= 0 || height <= 0 || widthSrc <= 0 || heightSrc <= 0 ||
        blend.blendOp != 0)
        return false;
    const RKSysBitmap* src = source->m_bitmap;
    const bool ownAlpha = (blend.alphaFormat & RKSYS_AC_SRC_ALPHA) && src->GetBitCount() == 32;
    const uint32_t constant = blend.sourceConstantAlpha, keep = DcValueMask(m_bitmap);
    return EachStretchedPixel(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc,
                              [&](int32_t px, int32_t py, uint32_t raw) {
                                  const RKSysColorRef sc = src->RawToColour(raw),
                                                     dc = m_bitmap->RawToColour(m_bitmap->GetRaw(px, py));
                                  uint32_t out[3];
                                  for (int k = 0; k < 3; ++k) {
                                      const uint32_t sv = (sc >> (8 * k)) & 0xFF, dv = (dc >> (8 * k)) & 0xFF;
                                      if (ownAlpha) {
                                          const uint32_t alpha = Div255((raw >> 24) * constant);
                                          out[k] = std::min<uint32_t>(255, Div255(sv * constant) + Div255(dv * (255 - alpha)));
                                      } else {
                                          out[k] = Div255(sv * constant + dv * (255 - constant));
                                      }
                                  }
                                  m_bitmap->SetRaw(px, py,
                                                   ColourToRaw(RKSysRGB(uint8_t(out[0]), uint8_t(out[1]), uint8_t(out[2]))) &
                                                       keep);
                              });
}

bool RKSysDC::TransparentBlt(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                             int32_t ySrc, int32_t widthSrc, int32_t heightSrc, RKSysColorRef transparent)
{
    if (!m_bitmap || !source || !source->m_bitmap || width <= 0 || height <= 0 || widthSrc <= 0 || heightSrc <= 0)
        return false;
    const RKSysBitmap* src = source->m_bitmap;
    const uint32_t keep = DcValueMask(m_bitmap);
    return EachStretchedPixel(x, y, width, height, source, xSrc, ySrc, widthSrc, heightSrc,
                              [&](int32_t px, int32_t py, uint32_t raw) {
                                  const RKSysColorRef colour = src->RawToColour(raw) & 0xFFFFFF;
                                  if (colour != (transparent & 0xFFFFFF))
                                      m_bitmap->SetRaw(px, py, ColourToRaw(colour) & keep);
                              });
}

bool RKSysDC::MaskBlt(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                      int32_t ySrc, const RKSysBitmap* mask, int32_t xMask, int32_t yMask, uint32_t rop)
{
    const uint32_t fore = (rop >> 16) & 0xFF, back = (rop >> 24) & 0xFF;
    if (!mask)
        return BitBlt(x, y, width, height, source, xSrc, ySrc, rop & 0xFFFFFF);
    if (!m_bitmap || mask->GetBitCount() != 1 || width <= 0 || height <= 0)
        return false;
    const bool usesSource = DcRopUsesSource(fore) || DcRopUsesSource(back);
    if (usesSource && (!source || !source->m_bitmap))
        return false;
    const RKSysRect d = Ordered(EdgeToDevice(x, y), EdgeToDevice(DcClamp32(int64_t(x) + width), DcClamp32(int64_t(y) + height)));
    if (DcEmpty(d))
        return true;
    RKSysRect s{};
    const RKSysBitmap* src = usesSource ? source->m_bitmap : nullptr;
    if (src)
        s = Ordered(source->ToDevice(xSrc, ySrc),
                    source->ToDevice(DcClamp32(int64_t(xSrc) + width), DcClamp32(int64_t(ySrc) + height)));
    ChangeScope scope(this);
    Paint pattern;
    const bool usesPattern = (DcRopUsesPattern(fore) || DcRopUsesPattern(back)) &&
                             MakeBrushPaint(&pattern, m_state.brush, true);
    const uint32_t keep = DcValueMask(m_bitmap);
    for (const RKSysRect& c0 : ClipRects()) {
        const RKSysRect c = DcIntersect(c0, d);
        if (DcEmpty(c))
            continue;
        Touched(c.left, c.top, c.right, c.bottom);
        for (int32_t py = c.top; py < c.bottom; ++py) {
            const int64_t my = Nearest(py - d.top, d.bottom - d.top, yMask, height);
            for (int32_t px = c.left; px < c.right; ++px) {
                const uint32_t index = MaskBit(mask, Nearest(px - d.left, d.right - d.left, xMask, width), my) ? fore : back;
                uint32_t p = 0, sv = 0;
                if (usesPattern)
                    pattern.At(px, py, &p);
                if (src && DcRopUsesSource(index)) {
                    const int64_t sx = Nearest(px - d.left, d.right - d.left, s.left, s.right - s.left);
                    const int64_t sy = Nearest(py - d.top, d.bottom - d.top, s.top, s.bottom - s.top);
                    if (sx < 0 || sy < 0 || sx >= src->GetWidth() || sy >= src->GetHeight())
                        continue;
                    sv = ColourToRaw(src->RawToColour(src->GetRaw(static_cast<int32_t>(sx), static_cast<int32_t>(sy))));
                }
                m_bitmap->SetRaw(px, py, DcRop3(index, p, sv, m_bitmap->GetRaw(px, py)) & keep);
            }
        }
    }
    return true;
}

bool RKSysDC::PlgBlt(const RKSysPoint* points, const RKSysDC* source, int32_t xSrc, int32_t ySrc, int32_t width,
                     int32_t height, const RKSysBitmap* mask, int32_t xMask, int32_t yMask)
{
    if (!m_bitmap || !points || !source || !source->m_bitmap || width <= 0 || height <= 0)
        return false;
    if (mask && mask->GetBitCount() != 1)
        return false;
    const RKSysBitmap* src = source->m_bitmap;
    const RKSysPoint p0 = ToDevice(points[0]), p1 = ToDevice(points[1]), p2 = ToDevice(points[2]);
    // The source's edges along the top (e1) and the left side (e2).
    const double e1x = double(p1.x) - p0.x, e1y = double(p1.y) - p0.y, e2x = double(p2.x) - p0.x,
                 e2y = double(p2.y) - p0.y;
    const double det = e1x * e2y - e1y * e2x;
    if (det == 0.0)
        return false;
    const RKSysRect s = Ordered(source->ToDevice(xSrc, ySrc),
                                source->ToDevice(DcClamp32(int64_t(xSrc) + width), DcClamp32(int64_t(ySrc) + height)));
    if (DcEmpty(s))
        return false;
    const double xs[4] = {double(p0.x), double(p1.x), double(p2.x), double(p1.x) + p2.x - p0.x};
    const double ys[4] = {double(p0.y), double(p1.y), double(p2.y), double(p1.y) + p2.y - p0.y};
    const RKSysRect box{DcClamp32(int64_t(std::floor(*std::min_element(xs, xs + 4)))),
                        DcClamp32(int64_t(std::floor(*std::min_element(ys, ys + 4)))),
                        DcClamp32(int64_t(std::ceil(*std::max_element(xs, xs + 4))) + 1),
                        DcClamp32(int64_t(std::ceil(*std::max_element(ys, ys + 4))) + 1)};
    ChangeScope scope(this);
    const uint32_t keep = DcValueMask(m_bitmap);
    const int64_t sw = s.right - s.left, sh = s.bottom - s.top;
    for (const RKSysRect& c0 : ClipRects()) {
        const RKSysRect c = DcIntersect(c0, box);
        if (DcEmpty(c))
            continue;
        Touched(c.left, c.top, c.right, c.bottom);
        for (int32_t py = c.top; py < c.bottom; ++py)
            for (int32_t px = c.left; px < c.right; ++px) {
                // The pixel centre as a e1 + b e2 from the first corner.
                const double qx = px + 0.5 - p0.x, qy = py + 0.5 - p0.y;
                const double a = (qx * e2y - qy * e2x) / det, b = (e1x * qy - e1y * qx) / det;
                if (!(a >= 0.0 && a < 1.0 && b >= 0.0 && b < 1.0))
                    continue;
                const auto u = static_cast<int64_t>(a * double(sw)), v = static_cast<int64_t>(b * double(sh));
                if (mask && !MaskBit(mask, xMask + u, yMask + v))
                    continue;
                const int64_t sx = s.left + u, sy = s.top + v;
                if (sx < 0 || sy < 0 || sx >= src->GetWidth() || sy >= src->GetHeight())
                    continue;
                const RKSysColorRef colour = src->RawToColour(src->GetRaw(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
                m_bitmap->SetRaw(px, py, ColourToRaw(colour & 0xFFFFFF) & keep);
            }
    }
    return true;
}

bool RKSysDC::GradientFill(const RKSysTriVertex* vertices, uint32_t vertexCount, const uint32_t* mesh,
                           uint32_t meshCount, uint32_t mode)
{
    if (!m_bitmap || !vertices || !mesh || mode > RKSYS_GRADIENT_FILL_TRIANGLE)
        return false;
    const uint32_t corners = mode == RKSYS_GRADIENT_FILL_TRIANGLE ? 3 : 2;
    for (size_t i = 0; i < size_t(meshCount) * corners; ++i)
        if (mesh[i] >= vertexCount)
            return false;
    ChangeScope scope(this);
    const uint32_t keep = DcValueMask(m_bitmap);
    auto put = [&](int32_t px, int32_t py, const double* channel) {
        uint8_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = static_cast<uint8_t>(std::clamp(channel[k], 0.0, 65535.0) / 256.0);
        m_bitmap->SetRaw(px, py, ColourToRaw(RKSysRGB(c[0], c[1], c[2])) & keep);
    };
    auto colour = [](const RKSysTriVertex& v, double* out) {
        out[0] = v.red;
        out[1] = v.green;
        out[2] = v.blue;
    };
    for (uint32_t m = 0; m < meshCount; ++m) {
        const uint32_t* at = mesh + size_t(m) * corners;
        if (mode != RKSYS_GRADIENT_FILL_TRIANGLE) {
            const RKSysTriVertex &v0 = vertices[at[0]], &v1 = vertices[at[1]];
            const RKSysPoint a = ToDevice(v0.x, v0.y), b = ToDevice(v1.x, v1.y);
            const RKSysRect r = Ordered(a, b);
            if (DcEmpty(r))
                continue;
            const bool across = mode == RKSYS_GRADIENT_FILL_RECT_H;
            // The colour of the left (or top) edge is the vertex that lies there.
            const bool firstLeads = across ? a.x <= b.x : a.y <= b.y;
            double from[3], to[3];
            colour(firstLeads ? v0 : v1, from);
            colour(firstLeads ? v1 : v0, to);
            const double span = across ? r.right - r.left : r.bottom - r.top;
            for (const RKSysRect& c0 : ClipRects()) {
                const RKSysRect c = DcIntersect(c0, r);
                if (DcEmpty(c))
                    continue;
                Touched(c.left, c.top, c.right, c.bottom);
                for (int32_t py = c.top; py < c.bottom; ++py)
                    for (int32_t px = c.left; px < c.right; ++px) {
                        const double t = (across ? px - r.left : py - r.top) / span;
                        const double ch[3] = {from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t,
                                              from[2] + (to[2] - from[2]) * t};
                        put(px, py, ch);
                    }
            }
            continue;
        }
        const RKSysTriVertex* v[3] = {&vertices[at[0]], &vertices[at[1]], &vertices[at[2]]};
        RKSysPoint p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = ToDevice(v[k]->x, v[k]->y);
        const double area = double(p[1].x - p[0].x) * (p[2].y - p[0].y) - double(p[2].x - p[0].x) * (p[1].y - p[0].y);
        if (area == 0.0)
            continue;
        const RKSysRect box{std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
                            std::max({p[0].x, p[1].x, p[2].x}) + 1, std::max({p[0].y, p[1].y, p[2].y}) + 1};
        double cv[3][3];
        for (int k = 0; k < 3; ++k)
            colour(*v[k], cv[k]);
        for (const RKSysRect& c0 : ClipRects()) {
            const RKSysRect c = DcIntersect(c0, box);
            if (DcEmpty(c))
                continue;
            Touched(c.left, c.top, c.right, c.bottom);
            for (int32_t py = c.top; py < c.bottom; ++py)
                for (int32_t px = c.left; px < c.right; ++px) {
                    // Barycentric weights of the pixel centre, each the area
                    // of the triangle opposite its vertex.
                    const double x = px + 0.5, y = py + 0.5;
                    double w[3];
                    for (int k = 0; k < 3; ++k) {
                        const RKSysPoint &a = p[(k + 1) % 3], &b = p[(k + 2) % 3];
                        w[k] = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / area;
                    }
                    if (w[0] < 0.0 || w[1] < 0.0 || w[2] < 0.0)
                        continue;
                    double ch[3];
                    for (int k = 0; k < 3; ++k)
                        ch[k] = w[0] * cv[0][k] + w[1] * cv[1][k] + w[2] * cv[2][k];
                    put(px, py, ch);
                }
        }
    }
    return true;
}

bool RKSysDC::AngleArc(int32_t x, int32_t y, uint32_t radius, float startAngle, float sweepAngle)
{
    if (!std::isfinite(startAngle) || !std::isfinite(sweepAngle) || radius > uint32_t(INT32_MAX / 4))
        return false;
    const RKSysPoint c = ToDevice(x, y);
    const RKSysPoint ex = ToDevice(DcClamp32(int64_t(x) + radius), y), ey = ToDevice(x, DcClamp32(int64_t(y) + radius));
    // Radii in device pixels along each axis; a logical y that grows upward
    // keeps the angles counterclockwise on the page.
    const double rx = std::fabs(double(ex.x) - c.x), ry = std::fabs(double(ey.y) - c.y);
    const double yUp = (ey.y < c.y) ? -1.0 : 1.0;
    const double pi = 3.14159265358979323846;
    const double a0 = double(startAngle) * pi / 180.0;
    // Sweeps past a whole turn go round again; more turns than two look the same.
    double degrees = sweepAngle;
    if (std::fabs(degrees) > 720.0)
        degrees = std::copysign(360.0 + std::fmod(std::fabs(degrees), 360.0), degrees);
    const double sweep = degrees * pi / 180.0;
    const int steps = std::clamp(static_cast<int>(std::max(rx, ry) * std::fabs(sweep) / 2) + 4, 4, 8192);
    std::vector<RKSysPoint> pts;
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 + sweep * i / steps;
        const RKSysPoint p{DcClamp32(std::llround(c.x + rx * std::cos(a))),
                           DcClamp32(std::llround(c.y - yUp * ry * std::sin(a)))};
        if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y)
            pts.push_back(p);
    }
    RKSysPoint end{pts.back().x - m_deviceOrigin.x, pts.back().y - m_deviceOrigin.y};
    if (m_pathState == PathState::Open) {
        for (const RKSysPoint& p : pts)
            PathPoint(p, false);
    } else {
        ChangeScope scope(this);
        RKSysPoint line[2] = {ToDevice(m_state.position), pts.front()};
        StrokeDevicePolyline(line, false, true);
        StrokeDevicePolyline(pts, false, false);
    }
    DPtoLP(&end, 1);
    m_state.position = end;
    return true;
}
