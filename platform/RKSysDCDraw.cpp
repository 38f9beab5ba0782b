#include "platform/RKSysDCImpl.h"
#include "platform/RKSysPixelFill.h"

using namespace RKSysDCImpl;

// ---------------------------------------------------------------- raster core

RKSysColorRef RKSysDC::ResolveColour(RKSysColorRef colour) const
{
    if ((colour >> 24) == 0x01) {
        // A context always has a palette: the stock one until another is selected.
        const auto* palette = m_state.palette ? m_state.palette
                                              : static_cast<const RKSysPalette*>(
                                                    RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_PALETTE));
        if (palette)
            return palette->IndexToColour(colour & 0xFFFF);
    }
    return colour & 0xFFFFFF;
}

uint32_t RKSysDC::ColourToRaw(RKSysColorRef colour) const
{
    return m_bitmap ? m_bitmap->ColourToRaw(ResolveColour(colour)) : 0;
}

RKSysColorRef RKSysDC::RawToColour(uint32_t raw) const
{
    return m_bitmap ? m_bitmap->RawToColour(raw) : 0;
}

bool RKSysDC::MakePenPaint(Paint* paint) const
{
    if (!m_bitmap || !m_state.pen || m_state.pen->IsNull())
        return false;
    paint->type = Paint::Solid;
    paint->raw = ColourToRaw(m_state.pen->GetColour());
    paint->bgRaw = ColourToRaw(m_state.bkColour);
    paint->bgTransparent = m_state.bkMode == RKSYS_TRANSPARENT;
    paint->rop2 = m_state.rop2;
    paint->mask = DcValueMask(m_bitmap);
    return true;
}

bool RKSysDC::MakeBrushPaint(Paint* paint, const RKSysBrush* brush, bool rop3Pattern) const
{
    if (!m_bitmap || !brush || brush->IsNull())
        return false;
    paint->brush = brush;
    paint->rop2 = m_state.rop2;
    paint->mask = DcValueMask(m_bitmap);
    RKSysPoint org = ToDevice(0, 0);
    paint->orgX = m_state.brushOrg.x + m_deviceOrigin.x;
    paint->orgY = m_state.brushOrg.y + m_deviceOrigin.y;
    (void)org;
    switch (brush->GetStyle()) {
    case RKSYS_BS_SOLID:
        paint->type = Paint::Solid;
        paint->raw = ColourToRaw(brush->GetColour());
        break;
    case RKSYS_BS_HATCHED:
        paint->type = Paint::Hatch;
        paint->raw = ColourToRaw(brush->GetColour());
        paint->bgRaw = ColourToRaw(m_state.bkColour);
        paint->bgTransparent = !rop3Pattern && m_state.bkMode == RKSYS_TRANSPARENT;
        break;
    case RKSYS_BS_PATTERN:
        paint->type = Paint::Pattern;
        for (int i = 0; i < 64; ++i) {
            RKSysColorRef c = brush->IsMonoPattern()
                                  ? (brush->IsForeground(i % 8, i / 8) ? m_state.textColour : m_state.bkColour)
                                  : brush->PatternColour(i % 8, i / 8);
            paint->pattern[i] = ColourToRaw(c);
        }
        break;
    default: return false;
    }
    return true;
}

void RKSysDC::PaintSpan(int32_t y, int32_t x0, int32_t x1, const Paint& paint)
{
    if (x0 >= x1)
        return;
    for (const RKSysRect& c : ClipRects()) {
        if (y < c.top)
            break;
        if (y >= c.bottom)
            continue;
        int32_t a = std::max(x0, c.left), e = std::min(x1, c.right);
        if (a >= e)
            continue;
        Touched(a, y, e, y + 1);
        PaintRun(y, a, e, paint);
    }
}

void RKSysDC::PaintBlock(int32_t y0, int32_t y1, int32_t x0, int32_t x1, const Paint& paint)
{
    if (x0 >= x1 || y0 >= y1)
        return;
    for (const RKSysRect& c : ClipRects()) {
        const int32_t top = std::max(y0, c.top), bottom = std::min(y1, c.bottom);
        const int32_t a = std::max(x0, c.left), e = std::min(x1, c.right);
        if (top >= bottom || a >= e)
            continue;
        Touched(a, top, e, bottom);
        if (PaintSolidBlock(top, bottom, a, e, paint))
            continue;
        for (int32_t y = top; y < bottom; ++y)
            PaintRun(y, a, e, paint);
    }
}

// The block of solid runs that PaintRun stores one row at a time, with the
// row address stepped instead of looked up: false when the paint or the
// depth takes the general run.
bool RKSysDC::PaintSolidBlock(int32_t top, int32_t bottom, int32_t a, int32_t e, const Paint& paint)
{
    RKSysBitmap* b = m_bitmap;
    if (paint.type != Paint::Solid || paint.rop2 != RKSYS_R2_COPYPEN)
        return false;
    const ptrdiff_t step = b->GetRowStep();
    uint8_t* row = b->Row(top);
    if (b->GetBitCount() == 32) {
        for (int32_t y = top; y < bottom; ++y, row += step)
            std::fill(reinterpret_cast<uint32_t*>(row) + a, reinterpret_cast<uint32_t*>(row) + e, paint.raw);
        return true;
    }
    if (b->GetBitCount() == 8) {
        const uint8_t value = uint8_t(paint.raw & paint.mask);
        const size_t n = size_t(e - a);
        // Short runs (a mask's small rectangles) cost less stored 8 bytes
        // at a time than as library calls.
        if (n >= 64) {
            for (int32_t y = top; y < bottom; ++y, row += step)
                std::memset(row + a, value, n);
            return true;
        }
        const uint64_t word = 0x0101010101010101ull * value;
        for (int32_t y = top; y < bottom; ++y, row += step) {
            uint8_t* p = row + a;
            size_t k = n;
            for (; k >= 8; k -= 8, p += 8)
                std::memcpy(p, &word, 8);
            for (; k > 0; --k)
                *p++ = value;
        }
        return true;
    }
    return false;
}

void RKSysDC::PaintRun(int32_t y, int32_t a, int32_t e, const Paint& paint)
{
    RKSysBitmap* b = m_bitmap;
    if (paint.type == Paint::Solid && paint.rop2 == RKSYS_R2_COPYPEN && b->GetBitCount() == 32) {
        auto* row = reinterpret_cast<uint32_t*>(b->Row(y));
        std::fill(row + a, row + e, paint.raw);
        return;
    }
    // Masks and alpha planes are byte stores: a solid run is one fill.
    if (paint.type == Paint::Solid && paint.rop2 == RKSYS_R2_COPYPEN && b->GetBitCount() == 8) {
        std::memset(b->Row(y) + a, int(uint8_t(paint.raw & paint.mask)), size_t(e - a));
        return;
    }
    for (int32_t x = a; x < e; ++x) {
        uint32_t p;
        if (!paint.At(x, y, &p))
            continue;
        uint32_t d = paint.rop2 == RKSYS_R2_COPYPEN ? 0 : b->GetRaw(x, y);
        b->SetRaw(x, y, DcRop2(paint.rop2, p, d) & paint.mask);
    }
}

void RKSysDC::PaintPixel(int32_t x, int32_t y, const Paint& paint)
{
    PaintSpan(y, x, x + 1, paint);
}

void RKSysDC::FillSpans(const std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>>& spans, const Paint& paint)
{
    for (const auto& s : spans)
        PaintSpan(s.first, s.second.first, s.second.second, paint);
}

// Scan conversion with samples at whole pixel coordinates: a pixel is inside
// when its point lies inside, edges at the top and left belong to the shape,
// those at the bottom and right do not.
void RKSysDC::FillPolygonDevice(std::span<const std::vector<std::pair<double, double>>> contours, int fillMode,
                                const Paint& paint)
{
    if (!m_bitmap)
        return;
    PolygonSpans(contours, fillMode, 0, m_bitmap->GetHeight(),
                 [&](int32_t y, int32_t a, int32_t b) { PaintSpan(y, a, b, paint); });
}

void RKSysDC::PolygonSpans(std::span<const std::vector<std::pair<double, double>>> contours, int fillMode,
                           int32_t rowFrom, int32_t rowTo, const std::function<void(int32_t, int32_t, int32_t)>& span)
{
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    double minY = 1e18, maxY = -1e18;
    for (const auto& c : contours) {
        size_t n = c.size();
        for (size_t i = 0; i < n; ++i) {
            auto a = c[i], b = c[(i + 1) % n];
            if (a.second == b.second)
                continue;
            int dir = 1;
            if (a.second > b.second) {
                std::swap(a, b);
                dir = -1;
            }
            edges.push_back({a.first, a.second, b.first, b.second, dir});
            minY = std::min(minY, a.second);
            maxY = std::max(maxY, b.second);
        }
    }
    if (edges.empty())
        return;
    int32_t y0 = static_cast<int32_t>(std::max(std::ceil(minY), static_cast<double>(rowFrom)));
    int32_t y1 = static_cast<int32_t>(std::min(std::ceil(maxY), static_cast<double>(rowTo)));
    // Edges by their top; the active ones are those the row crosses.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    std::vector<const Edge*> active;
    size_t next = 0;
    std::vector<std::pair<double, int>> xs;
    for (int32_t y = y0; y < y1; ++y) {
        while (next < edges.size() && edges[next].y0 <= y)
            active.push_back(&edges[next++]);
        std::erase_if(active, [y](const Edge* e) { return y >= e->y1; });
        xs.clear();
        for (const Edge* e : active) {
            if (y < e->y0)
                continue;
            double t = (y - e->y0) / (e->y1 - e->y0);
            xs.push_back({e->x0 + t * (e->x1 - e->x0), e->dir});
        }
        std::sort(xs.begin(), xs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        int winding = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            winding += fillMode == RKSYS_WINDING ? xs[i].second : 1;
            bool inside = fillMode == RKSYS_WINDING ? winding != 0 : (winding & 1) != 0;
            if (!inside)
                continue;
            double a = std::max(xs[i].first, -1e9), b = std::min(xs[i + 1].first, 1e9);
            span(y, static_cast<int32_t>(std::ceil(a)), static_cast<int32_t>(std::ceil(b)));
        }
    }
}

void RKSysDC::DrawThinLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Paint& paint, bool last,
                           uint32_t* styleCounter)
{
    uint32_t style = m_state.pen ? m_state.pen->GetStyle() : RKSYS_PS_SOLID;
    int64_t dx = std::llabs(static_cast<int64_t>(x1) - x0), dy = -std::llabs(static_cast<int64_t>(y1) - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    int64_t x = x0, y = y0;
    // Lines far outside the store are clipped to it by parameter first.
    int64_t steps = std::max(dx, -dy);
    int64_t limitW = m_bitmap ? m_bitmap->GetWidth() + 2 : 0, limitH = m_bitmap ? m_bitmap->GetHeight() + 2 : 0;
    bool outside = x0 < -2 || y0 < -2 || x1 < -2 || y1 < -2 || x0 > limitW || x1 > limitW || y0 > limitH || y1 > limitH;
    if (outside && steps > 4) {
        // A line this long cannot be walked pixel by pixel; it is trimmed to
        // the store by stepping only through the visible range.
        double w = m_bitmap ? m_bitmap->GetWidth() : 0, h = m_bitmap ? m_bitmap->GetHeight() : 0;
        double t0 = 0, t1 = 1, fx = x1 - static_cast<double>(x0), fy = y1 - static_cast<double>(y0);
        auto clip = [&](double p, double q) {
            if (p == 0)
                return q >= 0;
            double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!clip(-fx, x0 + 1.0) || !clip(fx, w - x0 + 1) || !clip(-fy, y0 + 1.0) || !clip(fy, h - y0 + 1))
            return;
        int32_t nx0 = DcClamp32(std::llround(x0 + t0 * fx)), ny0 = DcClamp32(std::llround(y0 + t0 * fy));
        int32_t nx1 = DcClamp32(std::llround(x0 + t1 * fx)), ny1 = DcClamp32(std::llround(y0 + t1 * fy));
        nx0 = std::clamp<int32_t>(nx0, -1, static_cast<int32_t>(limitW) - 1);
        nx1 = std::clamp<int32_t>(nx1, -1, static_cast<int32_t>(limitW) - 1);
        ny0 = std::clamp<int32_t>(ny0, -1, static_cast<int32_t>(limitH) - 1);
        ny1 = std::clamp<int32_t>(ny1, -1, static_cast<int32_t>(limitH) - 1);
        DrawThinLine(nx0, ny0, nx1, ny1, paint, last, styleCounter);
        return;
    }
    // Solid copies into a 32-bit store with one clip rectangle: the common
    // case, written directly.
    const std::vector<RKSysRect>& rects = ClipRects();
    if (style == RKSYS_PS_SOLID && paint.type == Paint::Solid && paint.rop2 == RKSYS_R2_COPYPEN && rects.size() == 1 &&
        m_bitmap->GetBitCount() == 32) {
        const RKSysRect c = rects.front();
        uint32_t* base = reinterpret_cast<uint32_t*>(m_bitmap->Row(0));
        ptrdiff_t step = m_bitmap->GetRowStep() / 4;
        int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
        for (;;) {
            bool end = x == x1 && y == y1;
            if (end && !last)
                break;
            if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
                base[y * step + x] = paint.raw;
                minX = std::min<int32_t>(minX, static_cast<int32_t>(x));
                maxX = std::max<int32_t>(maxX, static_cast<int32_t>(x));
                minY = std::min<int32_t>(minY, static_cast<int32_t>(y));
                maxY = std::max<int32_t>(maxY, static_cast<int32_t>(y));
            }
            ++*styleCounter;
            if (end)
                break;
            int64_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        if (minX <= maxX)
            Touched(minX, minY, maxX + 1, maxY + 1);
        return;
    }
    Paint gap = paint;
    gap.raw = paint.bgRaw;
    for (;;) {
        bool end = x == x1 && y == y1;
        if (end && !last)
            break;
        bool known = false;
        bool on = DcDashOn(style, *styleCounter, &known);
        if (on)
            PaintPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), paint);
        else if (!paint.bgTransparent)
            PaintPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), gap);
        ++*styleCounter;
        if (end)
            break;
        int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void RKSysDC::FillRound(double cx, double cy, double r, const Paint& paint)
{
    if (!m_bitmap || !(r >= 0))
        return;
    double top = std::max(std::ceil(cy - r), 0.0), bottom = std::min(std::floor(cy + r), m_bitmap->GetHeight() - 1.0);
    for (int32_t y = static_cast<int32_t>(top); y <= static_cast<int32_t>(bottom); ++y) {
        double d = r * r - (y - cy) * (y - cy);
        if (d < 0)
            continue;
        double h = std::sqrt(d);
        PaintSpan(y, static_cast<int32_t>(std::ceil(cx - h)), static_cast<int32_t>(std::floor(cx + h)) + 1, paint);
    }
}

void RKSysDC::DrawWideLine(RKSysPoint a, RKSysPoint b, int32_t width, const Paint& paint, bool roundEnds)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::sqrt(dx * dx + dy * dy);
    double r = width / 2.0;
    if (len > 0) {
        double nx = -dy / len * r, ny = dx / len * r;
        std::vector<std::pair<double, double>> quad = {
            {a.x + nx + 0.5, a.y + ny + 0.5}, {b.x + nx + 0.5, b.y + ny + 0.5},
            {b.x - nx + 0.5, b.y - ny + 0.5}, {a.x - nx + 0.5, a.y - ny + 0.5}};
        FillPolygonDevice(std::span(&quad, 1), RKSYS_WINDING, paint);
    }
    // Round caps and joins.
    if (!roundEnds)
        return;
    FillRound(a.x, a.y, r - 0.5, paint);
    FillRound(b.x, b.y, r - 0.5, paint);
}

void RKSysDC::DrawJoin(RKSysPoint p, double ux, double uy, double vx, double vy, int32_t width, bool miter,
                       const Paint& paint)
{
    const double turn = ux * vy - uy * vx, along = ux * vx + uy * vy;
    if (std::fabs(turn) < 1e-9 || along <= -1 + 1e-9)
        return; // straight on, or doubling back: no wedge
    // The outer side is the one the path turns away from.
    const double r = width / 2.0, side = turn > 0 ? -1 : 1;
    const double ax = -uy * r * side, ay = ux * r * side, bx = -vy * r * side, by = vx * r * side;
    const double cx = p.x + 0.5, cy = p.y + 0.5;
    std::vector<std::pair<double, double>> wedge = {{cx, cy}, {cx + ax, cy + ay}};
    // The miter's length over the width is 1 / sin(half the inner angle).
    if (miter && 1.0 / std::sqrt((1 + along) / 2) <= m_state.miterLimit)
        wedge.push_back({cx + (ax + bx) / (1 + along), cy + (ay + by) / (1 + along)});
    wedge.push_back({cx + bx, cy + by});
    FillPolygonDevice(std::span(&wedge, 1), RKSYS_WINDING, paint);
}

// Points are store pixels. skipLast leaves out the final point (LineTo).
void RKSysDC::StrokeDevicePolyline(std::span<const RKSysPoint> points, bool closed, bool skipLast)
{
    Paint paint;
    if (points.empty() || !MakePenPaint(&paint))
        return;
    int32_t width = PenWidth();
    size_t n = points.size();
    size_t segments = closed ? n : n - 1;
    if (width <= 1) {
        uint32_t counter = 0;
        if (n == 1) {
            if (!skipLast)
                PaintPixel(points[0].x, points[0].y, paint);
            return;
        }
        for (size_t i = 0; i < segments; ++i) {
            const RKSysPoint& a = points[i];
            const RKSysPoint& b = points[(i + 1) % n];
            bool lastSegment = i + 1 == segments;
            DrawThinLine(a.x, a.y, b.x, b.y, paint, lastSegment && !skipLast && !closed, &counter);
        }
        return;
    }
    const uint32_t join = m_state.pen ? m_state.pen->GetJoin() : RKSYS_PS_JOIN_ROUND;
    if (join == RKSYS_PS_JOIN_ROUND || n < 2) {
        for (size_t i = 0; i < std::max<size_t>(segments, 1); ++i)
            DrawWideLine(points[i], points[(i + 1) % n], width, paint);
        return;
    }
    // Bevelled or mitered joins: the bare segments, a wedge at each joint,
    // and round ends where the line is open.
    std::vector<std::pair<double, double>> dirs;
    for (size_t i = 0; i < segments; ++i) {
        const RKSysPoint& a = points[i];
        const RKSysPoint& b = points[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        DrawWideLine(a, b, width, paint, false);
        if (len > 0)
            dirs.push_back({dx / len, dy / len});
        else
            dirs.push_back({0, 0});
    }
    for (size_t i = closed ? 0 : 1; i < segments; ++i) {
        const auto& in = dirs[(i + segments - 1) % segments];
        const auto& out = dirs[i];
        DrawJoin(points[i], in.first, in.second, out.first, out.second, width, join == RKSYS_PS_JOIN_MITER, paint);
    }
    if (!closed) {
        FillRound(points[0].x, points[0].y, width / 2.0 - 0.5, paint);
        FillRound(points[n - 1].x, points[n - 1].y, width / 2.0 - 0.5, paint);
    }
}

// ---------------------------------------------------------------- lines

bool RKSysDC::MoveToEx(int32_t x, int32_t y, RKSysPoint* previous)
{
    if (m_pathState == PathState::Open)
        PathPoint(ToDevice(x, y), true);
    return RKSysDCImpl::SwapPoint(m_state.position, x, y, previous);
}

// ---------------------------------------------------------------- paths

void RKSysDC::PathPoint(RKSysPoint device, bool startFigure)
{
    const std::pair<double, double> p{static_cast<double>(device.x), static_cast<double>(device.y)};
    if (!startFigure && (m_path.empty() || m_path.back().closed)) {
        // After a closed figure the next one starts at the current position.
        const RKSysPoint from = ToDevice(m_state.position);
        m_path.push_back({{{static_cast<double>(from.x), static_cast<double>(from.y)}, p}, false});
        return;
    }
    if (startFigure) {
        // A move replaces a figure that holds only its start.
        if (!m_path.empty() && !m_path.back().closed && m_path.back().points.size() == 1)
            m_path.back().points[0] = p;
        else
            m_path.push_back({{p}, false});
        return;
    }
    m_path.back().points.push_back(p);
}

void RKSysDC::AddPathFigure(const std::vector<RKSysPoint>& device, bool closed)
{
    if (device.empty())
        return;
    // A lone start left by a move gives way to the new figure.
    if (!m_path.empty() && !m_path.back().closed && m_path.back().points.size() == 1)
        m_path.pop_back();
    PathFigure f;
    for (const RKSysPoint& p : device)
        f.points.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    f.closed = closed;
    m_path.push_back(std::move(f));
}

bool RKSysDC::BeginPath()
{
    m_pathWidened = false;
    m_path.clear();
    m_pathState = PathState::Open;
    // A figure begins at the current position until a move says otherwise.
    PathPoint(ToDevice(m_state.position), true);
    return true;
}

bool RKSysDC::EndPath()
{
    if (m_pathState != PathState::Open)
        return false;
    std::erase_if(m_path, [](const PathFigure& f) { return f.points.size() < 2; });
    m_pathState = PathState::Closed;
    return true;
}

bool RKSysDC::AbortPath()
{
    m_pathWidened = false;
    m_path.clear();
    m_pathState = PathState::None;
    return true;
}

bool RKSysDC::CloseFigure()
{
    if (m_pathState != PathState::Open || m_path.empty() || m_path.back().closed)
        return false;
    m_path.back().closed = true;
    return true;
}

bool RKSysDC::PaintPath(bool fill, bool stroke)
{
    if (m_pathState != PathState::Closed)
        return false;
    ChangeScope scope(this);
    std::vector<PathFigure> figures = std::move(m_path);
    m_path.clear();
    m_pathState = PathState::None;
    const int fillMode = m_pathWidened ? RKSYS_WINDING : m_state.polyFillMode;
    m_pathWidened = false;
    if (fill) {
        std::vector<std::vector<std::pair<double, double>>> contours;
        for (const PathFigure& f : figures)
            contours.push_back(f.points);
        Paint brush;
        if (!contours.empty() && MakeBrushPaint(&brush, m_state.brush, false))
            FillPolygonDevice(contours, fillMode, brush);
    }
    if (stroke)
        for (const PathFigure& f : figures) {
            std::vector<RKSysPoint> outline;
            for (const auto& [x, y] : f.points)
                outline.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
            // Filling closes every figure; a stroke closes those closed.
            StrokeDevicePolyline(outline, fill || f.closed, false);
        }
    return true;
}

bool RKSysDC::StrokeAndFillPath()
{
    return PaintPath(true, true);
}

bool RKSysDC::FillPath()
{
    return PaintPath(true, false);
}

bool RKSysDC::StrokePath()
{
    return PaintPath(false, true);
}

bool RKSysDC::FlattenPath()
{
    return m_pathState == PathState::Closed;
}

bool RKSysDC::WidenPath()
{
    if (m_pathState != PathState::Closed)
        return false;
    const double half = std::max(PenWidth(), 1) / 2.0;
    std::vector<PathFigure> outline;
    auto round = [&](double cx, double cy) {
        PathFigure f;
        for (int i = 0; i < 16; ++i) {
            const double a = i * 3.14159265358979323846 / 8;
            f.points.push_back({cx + half * std::cos(a), cy + half * std::sin(a)});
        }
        f.closed = true;
        outline.push_back(std::move(f));
    };
    for (const PathFigure& f : m_path) {
        const size_t n = f.points.size();
        const size_t segments = f.closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const auto [x0, y0] = f.points[i];
            const auto [x1, y1] = f.points[(i + 1) % n];
            const double length = std::hypot(x1 - x0, y1 - y0);
            if (length > 0) {
                // The segment's band, every one the same way round.
                const double nx = -(y1 - y0) / length * half, ny = (x1 - x0) / length * half;
                outline.push_back({{{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, true});
            }
        }
        for (const auto& [x, y] : f.points)
            round(x, y);
    }
    m_path = std::move(outline);
    m_pathWidened = true;
    return true;
}

bool RKSysDC::SelectClipPath(int mode)
{
    if (m_pathState != PathState::Closed)
        return false;
    std::vector<std::vector<std::pair<double, double>>> contours;
    for (const PathFigure& f : m_path)
        contours.push_back(f.points);
    const int fillMode = m_pathWidened ? RKSYS_WINDING : m_state.polyFillMode;
    m_path.clear();
    m_pathState = PathState::None;
    m_pathWidened = false;
    // Rows beyond the surface cannot be drawn on: the region stops there.
    const int32_t rows = m_bitmap ? m_bitmap->GetHeight() : 0;
    std::vector<RKSysRect> rects;
    PolygonSpans(contours, fillMode, 0, rows, [&](int32_t y, int32_t a, int32_t b) {
        if (b > a)
            rects.push_back({a - m_deviceOrigin.x, y - m_deviceOrigin.y, b - m_deviceOrigin.x, y + 1 - m_deviceOrigin.y});
    });
    auto region = RKSysRegion::CreateFromRects(rects);
    return region && ExtSelectClipRgn(region.get(), mode) != RKSysRegion::ERROR_REGION;
}

bool RKSysDC::GetCurrentPositionEx(RKSysPoint* point) const
{
    return RKSysDCImpl::ReadInto(m_state.position, point);
}

bool RKSysDC::LineTo(int32_t x, int32_t y)
{
    if (m_pathState == PathState::Open) {
        PathPoint(ToDevice(x, y), false);
        m_state.position = {x, y};
        return true;
    }
    ChangeScope scope(this);
    RKSysPoint pts[2] = {ToDevice(m_state.position), ToDevice(x, y)};
    StrokeDevicePolyline(pts, false, true);
    m_state.position = {x, y};
    return true;
}

bool RKSysDC::Polyline(const RKSysPoint* points, int count)
{
    if (m_recorder)
        return RKSysDCImpl::RecordPoints(*m_recorder, 0x0325, points, count);
    if (!points || count < 2)
        return false;
    if (m_pathState == PathState::Open) {
        std::vector<RKSysPoint> d(points, points + count);
        for (auto& p : d)
            p = ToDevice(p);
        AddPathFigure(d, false);
        return true;
    }
    ChangeScope scope(this);
    std::vector<RKSysPoint> d(points, points + count);
    for (auto& p : d)
        p = ToDevice(p);
    // Each segment leaves out its end point, as LineTo does.
    StrokeDevicePolyline(d, false, true);
    return true;
}

bool RKSysDC::PolylineTo(const RKSysPoint* points, int count)
{
    if (!points || count < 1)
        return false;
    if (m_pathState == PathState::Open) {
        for (int i = 0; i < count; ++i)
            PathPoint(ToDevice(points[i]), false);
        m_state.position = points[count - 1];
        return true;
    }
    ChangeScope scope(this);
    std::vector<RKSysPoint> d;
    d.push_back(ToDevice(m_state.position));
    for (int i = 0; i < count; ++i)
        d.push_back(ToDevice(points[i]));
    StrokeDevicePolyline(d, false, true);
    m_state.position = points[count - 1];
    return true;
}

bool RKSysDC::PolyPolyline(const RKSysPoint* points, const uint32_t* counts, int lines)
{
    if (!points || !counts || lines < 1)
        return false;
    size_t at = 0;
    for (int i = 0; i < lines; ++i) {
        Polyline(points + at, static_cast<int>(counts[i]));
        at += counts[i];
    }
    return true;
}

bool RKSysDC::PolyPolygon(const RKSysPoint* points, const int* counts, int polygons)
{
    if (m_recorder)
        return RKSysDCImpl::RecordPolyPolygon(*m_recorder, points, counts, polygons);
    if (!points || !counts || polygons < 1)
        return false;
    if (m_pathState == PathState::Open) {
        size_t at = 0;
        for (int i = 0; i < polygons; ++i) {
            if (counts[i] < 2)
                return false;
            std::vector<RKSysPoint> d(points + at, points + at + counts[i]);
            for (auto& p : d)
                p = ToDevice(p);
            AddPathFigure(d, true);
            at += static_cast<size_t>(counts[i]);
        }
        return true;
    }
    ChangeScope scope(this);
    std::vector<std::vector<std::pair<double, double>>> contours;
    std::vector<std::vector<RKSysPoint>> outlines;
    size_t at = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return false;
        contours.emplace_back();
        outlines.emplace_back();
        for (int k = 0; k < counts[i]; ++k) {
            RKSysPoint d = ToDevice(points[at + k]);
            contours.back().push_back({static_cast<double>(d.x), static_cast<double>(d.y)});
            outlines.back().push_back(d);
        }
        at += static_cast<size_t>(counts[i]);
    }
    Paint brush;
    if (MakeBrushPaint(&brush, m_state.brush, false))
        FillPolygonDevice(contours, m_state.polyFillMode, brush);
    for (const auto& o : outlines)
        StrokeDevicePolyline(o, true, false);
    return true;
}

bool RKSysDC::Polygon(const RKSysPoint* points, int count)
{
    if (m_recorder)
        return RKSysDCImpl::RecordPoints(*m_recorder, 0x0324, points, count);
    return PolyPolygon(points, &count, 1);
}

void RKSysDC::BezierPoints(const RKSysPoint& p0, const RKSysPoint& p1, const RKSysPoint& p2, const RKSysPoint& p3,
                           std::vector<RKSysPoint>* out) const
{
    double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                 std::hypot(p3.x - p2.x, p3.y - p2.y);
    int steps = std::clamp(static_cast<int>(len / 2), 1, 4096);
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps, u = 1 - t;
        double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
        double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
        RKSysPoint p{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
        if (out->empty() || out->back().x != p.x || out->back().y != p.y)
            out->push_back(p);
    }
}

bool RKSysDC::PolyBezier(const RKSysPoint* points, int count)
{
    if (!points || count < 1 || (count - 1) % 3 != 0)
        return false;
    std::vector<RKSysPoint> d;
    d.push_back(ToDevice(points[0]));
    for (int i = 1; i + 2 < count; i += 3)
        BezierPoints(ToDevice(points[i - 1]), ToDevice(points[i]), ToDevice(points[i + 1]), ToDevice(points[i + 2]), &d);
    if (m_pathState == PathState::Open) {
        AddPathFigure(d, false);
        return true;
    }
    ChangeScope scope(this);
    // A Bezier includes its end point.
    StrokeDevicePolyline(d, false, false);
    return true;
}

bool RKSysDC::PolyBezierTo(const RKSysPoint* points, int count)
{
    if (!points || count < 3 || count % 3 != 0)
        return false;
    if (m_pathState == PathState::Open) {
        std::vector<RKSysPoint> d;
        for (int i = 0; i + 2 < count; i += 3)
            BezierPoints(ToDevice(i == 0 ? m_state.position : points[i - 1]), ToDevice(points[i]),
                         ToDevice(points[i + 1]), ToDevice(points[i + 2]), &d);
        for (const RKSysPoint& p : d)
            PathPoint(p, false);
        m_state.position = points[count - 1];
        return true;
    }
    ChangeScope scope(this);
    std::vector<RKSysPoint> d;
    RKSysPoint start = m_state.position;
    d.push_back(ToDevice(start));
    for (int i = 0; i + 2 < count; i += 3) {
        BezierPoints(ToDevice(i == 0 ? start : points[i - 1]), ToDevice(points[i]), ToDevice(points[i + 1]),
                     ToDevice(points[i + 2]), &d);
    }
    StrokeDevicePolyline(d, false, false);
    m_state.position = points[count - 1];
    return true;
}

// ---------------------------------------------------------------- shapes

namespace RKSysDCImpl {

// The pixels [xl, xr) of row y of a box with rounded corners of the given
// full width and height (the box itself for an ellipse), sampled at pixel
// centres.
bool DcRowSpan(const RKSysRect& box, double cw, double ch, int32_t y, int32_t* xl, int32_t* xr)
{
    if (y < box.top || y >= box.bottom || box.left >= box.right)
        return false;
    double w = static_cast<double>(box.right) - box.left, h = static_cast<double>(box.bottom) - box.top;
    double rx = std::min(cw, w) / 2, ry = std::min(ch, h) / 2;
    double inset = 0;
    if (rx > 0 && ry > 0) {
        double yc = y + 0.5, dy = 0;
        if (yc < box.top + ry)
            dy = box.top + ry - yc;
        else if (yc > box.bottom - ry)
            dy = yc - (box.bottom - ry);
        if (dy > 0) {
            double f = 1 - (dy / ry) * (dy / ry);
            inset = rx - rx * std::sqrt(f < 0 ? 0 : f);
        }
    }
    *xl = static_cast<int32_t>(std::ceil(box.left + inset - 0.5));
    *xr = static_cast<int32_t>(std::floor(box.right - inset - 0.5)) + 1;
    return *xl < *xr;
}

} // namespace RKSysDCImpl

// Rectangle, RoundRect and Ellipse: the outline in the pen (one pixel: the
// shape's boundary pixels; wider: a band centred on it, or inside it for
// PS_INSIDEFRAME), the inside in the brush. Without a pen the shape loses
// its right column and bottom row, as in GDI.
void RKSysDC::ShapeByRows(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerW, int32_t cornerH)
{
    RKSysRect box = ToDevice(RKSysRect{left, top, right, bottom});
    double cw = cornerW < 0 ? box.right - box.left : ScaleX(cornerW);
    double ch = cornerH < 0 ? box.bottom - box.top : cornerH;
    if (cornerH >= 0 && Scales())
        ch = std::fabs(static_cast<double>(cornerH) * m_state.viewportExt.cy / m_state.windowExt.cy);
    Paint pen, brush;
    bool hasPen = MakePenPaint(&pen);
    bool hasBrush = MakeBrushPaint(&brush, m_state.brush, false);
    int32_t w = PenWidth();
    bool wide = hasPen && w > 1;
    if (cornerW == 0 && cornerH == 0 && !wide) {
        SquareBox(box, hasPen, pen, hasBrush, brush);
        return;
    }
    RKSysRect outer = box, inner{};
    if (!hasPen) {
        outer.right -= 1;
        outer.bottom -= 1;
    } else if (wide) {
        if (m_state.pen->GetStyle() != RKSYS_PS_INSIDEFRAME) {
            outer = {box.left - (w - 1) / 2, box.top - (w - 1) / 2, box.right + w / 2, box.bottom + w / 2};
            if (cornerW >= 0) {
                cw += w - 1;
                ch += w - 1;
            } else {
                cw = outer.right - outer.left;
                ch = outer.bottom - outer.top;
            }
        }
        inner = {outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
    }
    double icw = cornerW < 0 ? inner.right - inner.left : std::max(0.0, cw - 2.0 * w);
    double ich = cornerW < 0 ? inner.bottom - inner.top : std::max(0.0, ch - 2.0 * w);
    if (outer.left >= outer.right || outer.top >= outer.bottom)
        return;
    int32_t y0 = std::max(outer.top, 0), y1 = std::min(outer.bottom, m_bitmap ? m_bitmap->GetHeight() : 0);
    if (!(cw > 0 && ch > 0) && (!wide || !(icw > 0 && ich > 0))) {
        RectangleByBlocks(outer, hasPen, wide, inner, pen, hasBrush, brush, y0, y1);
        return;
    }
    for (int32_t y = y0; y < y1; ++y) {
        int32_t xl, xr;
        if (!DcRowSpan(outer, cw, ch, y, &xl, &xr))
            continue;
        if (!hasPen) {
            if (hasBrush)
                PaintSpan(y, xl, xr, brush);
            continue;
        }
        int32_t fillL = xr, fillR = xr;
        if (wide) {
            int32_t il, ir;
            if (DcRowSpan(inner, icw, ich, y, &il, &ir)) {
                fillL = std::max(il, xl);
                fillR = std::min(ir, xr);
            }
        } else if (y != outer.top && y != outer.bottom - 1) {
            int32_t pl, pr, nl, nr;
            bool prev = DcRowSpan(outer, cw, ch, y - 1, &pl, &pr);
            bool next = DcRowSpan(outer, cw, ch, y + 1, &nl, &nr);
            if (prev && next) {
                fillL = std::min(xr, std::max(xl + 1, std::max(pl, nl)));
                fillR = std::max(fillL, std::min(xr - 1, std::min(pr, nr)));
            }
        }
        if (fillL >= fillR) {
            PaintSpan(y, xl, xr, pen);
            continue;
        }
        PaintSpan(y, xl, fillL, pen);
        if (hasBrush)
            PaintSpan(y, fillL, fillR, brush);
        PaintSpan(y, fillR, xr, pen);
    }
}

bool RKSysDC::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_recorder) {
        m_recorder->Record(0x041B, {bottom, right, top, left});
        return true;
    }
    if (m_pathState == PathState::Open) {
        // A path's rectangle ends a pixel inside, as the shape's own edge does.
        const RKSysRect r = ToDevice(RKSysRect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                                               std::max(top, bottom)});
        AddPathFigure({{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}}, true);
        return true;
    }
    ChangeScope scope(this);
    ShapeByRows(left, top, right, bottom, 0, 0);
    return true;
}

// A square-cornered box in device space under a pen no wider than a pixel:
// without a pen it loses its right column and bottom row.
void RKSysDC::SquareBox(const RKSysRect& box, bool hasPen, const Paint& pen, bool hasBrush, const Paint& brush)
{
    RKSysRect outer = box;
    if (!hasPen) {
        outer.right -= 1;
        outer.bottom -= 1;
    }
    if (outer.left >= outer.right || outer.top >= outer.bottom)
        return;
    const int32_t y0 = std::max(outer.top, 0), y1 = std::min(outer.bottom, m_bitmap ? m_bitmap->GetHeight() : 0);
    RectangleByBlocks(outer, hasPen, false, RKSysRect{}, pen, hasBrush, brush, y0, y1);
}

bool RKSysDC::Rectangles(const RKSysRect* rects, size_t count)
{
    // The pen and brush are made once for all of them; a recording, an open
    // path or a wider pen takes each rectangle on its own.
    Paint pen, brush;
    const bool hasPen = MakePenPaint(&pen);
    if (m_recorder || m_pathState == PathState::Open || (hasPen && PenWidth() > 1)) {
        for (size_t i = 0; i < count; ++i)
            Rectangle(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
        return true;
    }
    const bool hasBrush = MakeBrushPaint(&brush, m_state.brush, false);
    for (size_t i = 0; i < count; ++i) {
        ChangeScope scope(this);
        SquareBox(ToDevice(rects[i]), hasPen, pen, hasBrush, brush);
    }
    return true;
}

bool RKSysDC::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, int32_t height)
{
    ChangeScope scope(this);
    ShapeByRows(left, top, right, bottom, std::abs(width), std::abs(height));
    return true;
}

bool RKSysDC::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_recorder) {
        m_recorder->Record(0x0418, {bottom, right, top, left});
        return true;
    }
    if (m_pathState == PathState::Open) {
        const RKSysRect r = ToDevice(RKSysRect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                                               std::max(top, bottom)});
        const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
        const double rx = (r.right - 1 - r.left) / 2.0, ry = (r.bottom - 1 - r.top) / 2.0;
        const int steps = std::clamp(static_cast<int>((rx + ry) * 1.6), 8, 4096);
        PathFigure f;
        for (int i = 0; i < steps; ++i) {
            const double a = i * 2 * 3.14159265358979323846 / steps;
            f.points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
        }
        f.closed = true;
        if (!m_path.empty() && !m_path.back().closed && m_path.back().points.size() == 1)
            m_path.pop_back();
        m_path.push_back(std::move(f));
        return true;
    }
    ChangeScope scope(this);
    ShapeByRows(left, top, right, bottom, -1, -1);
    return true;
}

// Square corners: every row's spans are those of the rows above, so the
// outline's bands and the inside are painted as blocks, the same pixels as
// the row walk gives.
void RKSysDC::RectangleByBlocks(const RKSysRect& outer, bool hasPen, bool wide, const RKSysRect& inner,
                                const Paint& pen, bool hasBrush, const Paint& brush, int32_t y0, int32_t y1)
{
    const int32_t xl = outer.left, xr = outer.right;
    if (!hasPen) {
        if (hasBrush)
            PaintBlock(y0, y1, xl, xr, brush);
        return;
    }
    // A pen and brush of one solid colour paint the whole box alike.
    if (hasBrush && pen.type == Paint::Solid && brush.type == Paint::Solid && pen.raw == brush.raw &&
        pen.mask == brush.mask && pen.rop2 == brush.rop2) {
        PaintBlock(y0, y1, xl, xr, pen);
        return;
    }
    // The rows between the pen's top and bottom bands, and the inside's columns.
    int32_t midTop, midBottom, fillL, fillR;
    if (wide) {
        const bool open = inner.left < inner.right && inner.top < inner.bottom;
        midTop = open ? inner.top : outer.bottom;
        midBottom = open ? inner.bottom : outer.bottom;
        fillL = std::max(inner.left, xl);
        fillR = std::min(inner.right, xr);
    } else {
        midTop = outer.top + 1;
        midBottom = outer.bottom - 1;
        fillL = std::min(xr, xl + 1);
        fillR = std::max(fillL, xr - 1);
    }
    midTop = std::clamp(midTop, y0, std::max(y0, y1));
    midBottom = std::clamp(midBottom, midTop, std::max(midTop, y1));
    PaintBlock(y0, midTop, xl, xr, pen);
    PaintBlock(midBottom, y1, xl, xr, pen);
    if (fillL >= fillR) {
        PaintBlock(midTop, midBottom, xl, xr, pen);
        return;
    }
    PaintBlock(midTop, midBottom, xl, fillL, pen);
    if (hasBrush)
        PaintBlock(midTop, midBottom, fillL, fillR, brush);
    PaintBlock(midTop, midBottom, fillR, xr, pen);
}

// kind 0: Arc, 1: Chord, 2: Pie, 3: ArcTo. From the start radial to the end
// radial in the arc direction (counterclockwise unless set clockwise).
bool RKSysDC::ArcShape(int kind, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xs, int32_t ys,
                       int32_t xe, int32_t ye)
{
    ChangeScope scope(this);
    RKSysRect box = ToDevice(RKSysRect{left, top, right, bottom});
    if (box.right - box.left < 2 || box.bottom - box.top < 2)
        return false;
    double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
    double rx = (box.right - box.left - 1) / 2.0, ry = (box.bottom - box.top - 1) / 2.0;
    RKSysPoint s = ToDevice(xs, ys), e = ToDevice(xe, ye);
    double a0 = std::atan2(-(s.y - cy) / ry, (s.x - cx) / rx);
    double a1 = std::atan2(-(e.y - cy) / ry, (e.x - cx) / rx);
    const double twoPi = 6.283185307179586;
    double sweep = a1 - a0;
    if (m_state.arcDirection == 2) {
        if (sweep >= -1e-12)
            sweep -= twoPi;
    } else if (sweep <= 1e-12) {
        sweep += twoPi;
    }
    int steps = std::clamp(static_cast<int>(std::max(rx, ry) * std::fabs(sweep) / 2) + 4, 4, 8192);
    std::vector<RKSysPoint> pts;
    for (int i = 0; i <= steps; ++i) {
        double a = a0 + sweep * i / steps;
        RKSysPoint p{static_cast<int32_t>(std::lround(cx + rx * std::cos(a))),
                     static_cast<int32_t>(std::lround(cy - ry * std::sin(a)))};
        if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y)
            pts.push_back(p);
    }
    // ArcTo leaves the current position at the arc's end; a pie starts at the centre.
    const auto moveToEnd = [&] {
        RKSysPoint p{pts.back().x - m_deviceOrigin.x, pts.back().y - m_deviceOrigin.y};
        DPtoLP(&p, 1);
        m_state.position = p;
    };
    const auto fromCentre = [&] {
        pts.insert(pts.begin(), RKSysPoint{static_cast<int32_t>(std::lround(cx)), static_cast<int32_t>(std::lround(cy))});
    };
    if (m_pathState == PathState::Open) {
        // In a path: ArcTo goes on from the current position, an arc is an
        // open figure of its own, a chord or pie a closed one.
        if (kind == 3) {
            for (const RKSysPoint& p : pts)
                PathPoint(p, false);
            moveToEnd();
            return true;
        }
        if (kind == 2)
            fromCentre();
        AddPathFigure(pts, kind != 0);
        return true;
    }
    if (kind == 3) {
        RKSysPoint line[2] = {ToDevice(m_state.position), pts.front()};
        StrokeDevicePolyline(line, false, true);
    }
    if (kind == 0 || kind == 3) {
        StrokeDevicePolyline(pts, false, false);
        if (kind == 3)
            moveToEnd();
        return true;
    }
    if (kind == 2)
        fromCentre();
    std::vector<std::pair<double, double>> contour;
    for (const auto& p : pts)
        contour.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    Paint brush;
    if (MakeBrushPaint(&brush, m_state.brush, false))
        FillPolygonDevice(std::span(&contour, 1), RKSYS_ALTERNATE, brush);
    StrokeDevicePolyline(pts, true, false);
    return true;
}

bool RKSysDC::Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye)
{
    if (m_recorder) {
        m_recorder->Record(0x0817, {ye, xe, ys, xs, b, r, t, l});
        return true;
    }
    return ArcShape(0, l, t, r, b, xs, ys, xe, ye);
}

bool RKSysDC::ArcTo(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye)
{
    return ArcShape(3, l, t, r, b, xs, ys, xe, ye);
}

bool RKSysDC::Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye)
{
    if (m_recorder) {
        m_recorder->Record(0x0830, {ye, xe, ys, xs, b, r, t, l});
        return true;
    }
    return ArcShape(1, l, t, r, b, xs, ys, xe, ye);
}

bool RKSysDC::Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye)
{
    if (m_recorder) {
        m_recorder->Record(0x081A, {ye, xe, ys, xs, b, r, t, l});
        return true;
    }
    return ArcShape(2, l, t, r, b, xs, ys, xe, ye);
}

bool RKSysDC::FloodFill(int32_t x, int32_t y, RKSysColorRef colour)
{
    return ExtFloodFill(x, y, colour, RKSYS_FLOODFILLBORDER);
}

bool RKSysDC::ExtFloodFill(int32_t x, int32_t y, RKSysColorRef colour, uint32_t type)
{
    Paint brush;
    if (!m_bitmap || !MakeBrushPaint(&brush, m_state.brush, false))
        return false;
    RKSysPoint p = ToDevice(x, y);
    if (!PtVisible(x, y))
        return false;
    ChangeScope scope(this);
    int32_t w = m_bitmap->GetWidth(), h = m_bitmap->GetHeight();
    uint32_t key = ColourToRaw(colour);
    auto fillable = [&](int32_t px, int32_t py) {
        uint32_t raw = m_bitmap->GetRaw(px, py);
        return type == RKSYS_FLOODFILLSURFACE ? raw == key : raw != key;
    };
    if (!fillable(p.x, p.y))
        return false;
    // Which pixels may be reached: inside the clip.
    std::vector<uint8_t> state(static_cast<size_t>(w) * h, 0); // 1 = allowed, 2 = done
    for (const RKSysRect& c : ClipRects())
        for (int32_t yy = c.top; yy < c.bottom; ++yy)
            std::memset(&state[static_cast<size_t>(yy) * w + c.left], 1, static_cast<size_t>(c.right - c.left));
    std::vector<RKSysPoint> stack{p};
    std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> spans;
    while (!stack.empty()) {
        RKSysPoint q = stack.back();
        stack.pop_back();
        size_t row = static_cast<size_t>(q.y) * w;
        if (state[row + q.x] != 1 || !fillable(q.x, q.y))
            continue;
        int32_t l = q.x, r = q.x;
        while (l > 0 && state[row + l - 1] == 1 && fillable(l - 1, q.y))
            --l;
        while (r + 1 < w && state[row + r + 1] == 1 && fillable(r + 1, q.y))
            ++r;
        std::memset(&state[row + l], 2, static_cast<size_t>(r - l + 1));
        spans.push_back({q.y, {l, r + 1}});
        for (int32_t ny : {q.y - 1, q.y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            size_t nrow = static_cast<size_t>(ny) * w;
            for (int32_t xx = l; xx <= r; ++xx) {
                if (state[nrow + xx] == 1 && fillable(xx, ny)) {
                    stack.push_back({xx, ny});
                    while (xx <= r && state[nrow + xx] == 1 && fillable(xx, ny))
                        ++xx;
                }
            }
        }
    }
    FillSpans(spans, brush);
    return true;
}

RKSysColorRef RKSysDC::SetPixel(int32_t x, int32_t y, RKSysColorRef colour)
{
    if (!m_bitmap || !PtVisible(x, y))
        return RKSYS_CLR_INVALID;
    ChangeScope scope(this);
    RKSysPoint p = ToDevice(x, y);
    uint32_t raw = ColourToRaw(colour);
    m_bitmap->SetRaw(p.x, p.y, raw);
    Touched(p.x, p.y, p.x + 1, p.y + 1);
    return RawToColour(raw);
}

RKSysColorRef RKSysDC::GetPixel(int32_t x, int32_t y) const
{
    if (!m_bitmap || !PtVisible(x, y))
        return RKSYS_CLR_INVALID;
    RKSysPoint p = ToDevice(x, y);
    return RawToColour(m_bitmap->GetRaw(p.x, p.y));
}

RKSysColorRef RKSysDC::GetNearestColor(RKSysColorRef colour) const
{
    return RawToColour(ColourToRaw(colour));
}

void RKSysDC::PatRect(const RKSysRect& r, uint32_t rop, const RKSysBrush* brush)
{
    if (!m_bitmap || DcEmpty(r))
        return;
    uint32_t index = (rop >> 16) & 0xFF;
    Paint pattern;
    if (DcRopUsesPattern(index) && !MakeBrushPaint(&pattern, brush, true))
        return;
    PatRectWith(r, rop, pattern);
}

void RKSysDC::SolidRect(const RKSysRect& r, RKSysColorRef colour)
{
    if (!m_bitmap || DcEmpty(r))
        return;
    Paint paint;
    paint.rop2 = m_state.rop2;
    paint.mask = DcValueMask(m_bitmap);
    paint.orgX = m_state.brushOrg.x + m_deviceOrigin.x;
    paint.orgY = m_state.brushOrg.y + m_deviceOrigin.y;
    paint.type = Paint::Solid;
    paint.raw = ColourToRaw(colour);
    PatRectWith(r, RKSYS_PATCOPY, paint);
}

void RKSysDC::PatRectWith(const RKSysRect& r, uint32_t rop, const Paint& pattern)
{
    uint32_t index = (rop >> 16) & 0xFF;
    bool usesPattern = DcRopUsesPattern(index);
    uint32_t mask = DcValueMask(m_bitmap);
    const bool solidWords = index == 0xF0 && pattern.type == Paint::Solid && m_bitmap->GetBitCount() == 32;
    for (const RKSysRect& c0 : ClipRects()) {
        RKSysRect c = DcIntersect(c0, r);
        if (DcEmpty(c))
            continue;
        Touched(c.left, c.top, c.right, c.bottom);
        if (solidWords) {
            RKSysFillWordRows(m_bitmap->Row(c.top) + ptrdiff_t(c.left) * 4, m_bitmap->GetRowStep(), c.bottom - c.top,
                              size_t(c.right - c.left), pattern.raw);
            continue;
        }
        for (int32_t y = c.top; y < c.bottom; ++y) {
            // Masks and alpha planes: a solid copy is a byte fill.
            if (index == 0xF0 && pattern.type == Paint::Solid && m_bitmap->GetBitCount() == 8) {
                std::memset(m_bitmap->Row(y) + c.left, int(uint8_t(pattern.raw & mask)), size_t(c.right - c.left));
                continue;
            }
            for (int32_t x = c.left; x < c.right; ++x) {
                uint32_t p = 0;
                if (usesPattern)
                    pattern.At(x, y, &p);
                uint32_t d = m_bitmap->GetRaw(x, y);
                m_bitmap->SetRaw(x, y, DcRop3(index, p, 0, d) & mask);
            }
        }
    }
}

bool RKSysDC::FillRect(const RKSysRect& rect, RKSysBrush* brush)
{
    if (!brush)
        return false;
    ChangeScope scope(this);
    PatRect(ToDevice(rect), RKSYS_PATCOPY, brush);
    return true;
}

bool RKSysDC::FrameRect(const RKSysRect& rect, RKSysBrush* brush)
{
    if (!brush || rect.left >= rect.right || rect.top >= rect.bottom)
        return false;
    ChangeScope scope(this);
    RKSysRect d = ToDevice(rect);
    PatRect({d.left, d.top, d.right, d.top + 1}, RKSYS_PATCOPY, brush);
    PatRect({d.left, d.bottom - 1, d.right, d.bottom}, RKSYS_PATCOPY, brush);
    PatRect({d.left, d.top + 1, d.left + 1, d.bottom - 1}, RKSYS_PATCOPY, brush);
    PatRect({d.right - 1, d.top + 1, d.right, d.bottom - 1}, RKSYS_PATCOPY, brush);
    return true;
}

bool RKSysDC::InvertRect(const RKSysRect& rect)
{
    ChangeScope scope(this);
    PatRect(ToDevice(rect), RKSYS_DSTINVERT, nullptr);
    return true;
}

bool RKSysDC::FillRgn(const RKSysRegion* region, RKSysBrush* brush)
{
    if (!region || !brush)
        return false;
    ChangeScope scope(this);
    for (const RKSysRect& r : region->GetRects())
        PatRect(ToDevice(r), RKSYS_PATCOPY, brush);
    return true;
}

bool RKSysDC::PaintRgn(const RKSysRegion* region)
{
    return FillRgn(region, m_state.brush);
}

bool RKSysDC::PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop)
{
    ChangeScope scope(this);
    int64_t x1 = static_cast<int64_t>(x) + width, y1 = static_cast<int64_t>(y) + height;
    RKSysRect r{std::min<int32_t>(x, DcClamp32(x1)), std::min<int32_t>(y, DcClamp32(y1)), std::max<int32_t>(x, DcClamp32(x1)),
                std::max<int32_t>(y, DcClamp32(y1))};
    PatRect(ToDevice(r), rop, m_state.brush);
    return true;
}
