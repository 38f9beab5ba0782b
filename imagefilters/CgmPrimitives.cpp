// The graphical primitives of a CGM file (class 4), drawn on the reader's
// recording context with the attributes it keeps. Each pen, brush and font
// made here lives for one element.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imagefilters/CgmReader.h"
#include "imagefilters/FilterParams.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysPen.h"
#include "platform/RKSysScreenDC.h"

namespace CgmPrimitivesLocal {

constexpr size_t kMaxOutline = 16384;
constexpr int32_t kMaxSteps = 4096;

// Objects selected for one element, put back and deleted when it ends.
class ElementObjects {
public:
    explicit ElementObjects(RKSysDC* dc) : m_dc(dc) {}
    ~ElementObjects()
    {
        for (auto it = m_previous.rbegin(); it != m_previous.rend(); ++it)
            m_dc->SelectObject(*it);
        for (RKSysGdiObject* object : m_made)
            RKSysGdiObject::DeleteObject(object);
    }
    ElementObjects(const ElementObjects&) = delete;
    ElementObjects& operator=(const ElementObjects&) = delete;
    void Use(RKSysGdiObject* object)
    {
        if (!object)
            return;
        m_made.push_back(object);
        m_previous.push_back(m_dc->SelectObject(object));
    }

private:
    RKSysDC* m_dc;
    std::vector<RKSysGdiObject*> m_made;
    std::vector<RKSysGdiObject*> m_previous;
};

RKSysPen* LinePen(const CgmState& s) { return RKSysPen::CreatePenIndirect(s.linePen); }

RKSysPen* EdgePen(const CgmState& s)
{
    if (s.edgeVisible)
        return RKSysPen::CreatePenIndirect(s.edgePen);
    if (s.brush.lbStyle == RKSYS_BS_NULL) {
        RKSysLogPen pen = s.edgePen;
        pen.lopnColor = s.brush.lbColor;
        return RKSysPen::CreatePenIndirect(pen);
    }
    return RKSysPen::CreatePen(RKSYS_PS_NULL, 1, 0);
}

RKSysBrush* FillBrush(const CgmState& s) { return RKSysBrush::CreateBrushIndirect(s.brush); }

// n points from value index first on.
std::vector<RKSysPoint> Points(const CgmState& s, uint32_t first, uint32_t n)
{
    std::vector<RKSysPoint> points;
    points.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        points.push_back(CgmToLogical(s, CgmParam(s, 2, first + 2 * i), CgmParam(s, 2, first + 2 * i + 1)));
    return points;
}

RKSysPoint PointAt(const CgmState& s, uint32_t i) { return CgmToLogical(s, CgmParam(s, 2, i), CgmParam(s, 2, i + 1)); }

int32_t Scaled(const CgmState& s, int32_t value) { return static_cast<int32_t>(static_cast<float>(value) * s.scale); }

void Line(RKSysDC* dc, const CgmState& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const RKSysPoint line[2] = {CgmToLogical(s, x1, y1), CgmToLogical(s, x2, y2)};
    dc->Polyline(line, 2);
}

void DrawMarkers(RKSysDC* dc, CgmState& s)
{
    uint32_t n = s.paramLength / 4;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t x = CgmParam(s, 2, 2 * i), y = CgmParam(s, 2, 2 * i + 1);
        switch (s.markerType) {
        case 1: CgmDrawMarkerCircle(s, dc, x, y, true); break;
        case 2: CgmDrawMarkerPlus(s, dc, x, y); break;
        case 4: CgmDrawMarkerCircle(s, dc, x, y, false); break;
        case 5: CgmDrawMarkerCross(s, dc, x, y); break;
        default: CgmDrawMarkerStar(s, dc, x, y); break;
        }
    }
}

void AppendText(CgmState& s, uint32_t at)
{
    uint32_t length = CgmParamUnsigned(s, 1, at);
    uint32_t available = s.paramLength > at + 1 ? s.paramLength - at - 1 : 0;
    length = std::min(length, available);
    // The pending text keeps 255 characters; the rest of a longer one is dropped.
    size_t room = size_t(kCgmMaxText) - std::min(s.text.size(), size_t(kCgmMaxText));
    s.text.append(reinterpret_cast<const char*>(s.params.data() + at + 1), std::min<size_t>(length, room));
}

void DrawText(RKSysDC* dc, CgmState& s)
{
    RKSysFont* font = RKSysFont::CreateFontIndirect(s.font);
    int extra = 0;
    if (s.spacing != 0.0f && font) {
        if (RKSysDC* screen = RKSysGetScreenDC()) {
            RKSysGdiObject* old = screen->SelectObject(font);
            RKSysTextMetricA metrics{};
            if (screen->GetTextMetrics(&metrics))
                extra = static_cast<int>(static_cast<float>(metrics.tmAveCharWidth) * s.spacing);
            screen->SelectObject(old);
            RKSysReleaseScreenDC(screen);
        }
    }
    dc->SetTextCharacterExtra(extra);
    RKSysGdiObject* oldFont = font ? dc->SelectObject(font) : nullptr;
    RKSysColorRef oldColour = dc->SetTextColor(s.textColour);
    uint32_t oldAlign = dc->SetTextAlign(s.textAlign);
    dc->TextOut(s.textPosition.x, s.textPosition.y, s.text.data(), int(s.text.size()));
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldColour);
    if (font) {
        dc->SelectObject(oldFont);
        RKSysGdiObject::DeleteObject(font);
    }
    // Drawn once: a stray APPEND TEXT starts a new text at the same place.
    s.text.clear();
}

void DrawPolygonSet(RKSysDC* dc, const CgmState& s)
{
    uint32_t count = s.paramLength / 24;
    if (count == 0)
        return;
    std::vector<RKSysPoint> points;
    std::vector<int> counts(count, 5);
    points.reserve(size_t(count) * 5);
    for (uint32_t j = 0; j < count; ++j) {
        for (uint32_t k = 0; k < 4; ++k)
            points.push_back(PointAt(s, j * 12 + k * 3)); // (x, y, edge flag): the flag is not used
        points.push_back(points[points.size() - 4]);
    }
    ElementObjects objects(dc);
    objects.Use(EdgePen(s));
    objects.Use(FillBrush(s));
    dc->PolyPolygon(points.data(), counts.data(), int(count));
}

void DrawCircularArcCentre(RKSysDC* dc, const CgmState& s, bool close)
{
    RKSysPoint c = PointAt(s, 0);
    int32_t sx = Scaled(s, CgmParam(s, 2, 2)), sy = Scaled(s, CgmParam(s, 2, 3));
    int32_t ex = Scaled(s, CgmParam(s, 2, 4)), ey = Scaled(s, CgmParam(s, 2, 5));
    int32_t r = Scaled(s, CgmParam(s, 2, 6));
    ElementObjects objects(dc);
    objects.Use(close ? EdgePen(s) : LinePen(s));
    objects.Use(FillBrush(s));
    if (!close)
        dc->Arc(c.x - r, c.y - r, c.x + r, c.y + r, c.x + sx, c.y - sy, c.x + ex, c.y - ey);
    else if (CgmParam(s, 2, 7) == 0)
        dc->Pie(c.x - r, c.y - r, c.x + r, c.y + r, c.x + sx, c.y - sy, c.x + ex, c.y - ey);
    else
        dc->Chord(c.x - r, c.y - r, c.x + r, c.y + r, c.x + sx, c.y - sy, c.x + ex, c.y - ey);
}

// The circle through three points, drawn from the first to the third the way
// that passes the second (GDI's arcs run counterclockwise on the page).
void DrawCircularArc3Point(RKSysDC* dc, const CgmState& s, bool close)
{
    RKSysPoint p1 = PointAt(s, 0), p2 = PointAt(s, 2), p3 = PointAt(s, 4);
    double ax = p1.x, ay = p1.y, bx = p2.x, by = p2.y, cx = p3.x, cy = p3.y;
    double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (std::fabs(d) < 1e-9) {
        // Collinear points: the arc is the straight line through them.
        if (!close) {
            ElementObjects objects(dc);
            objects.Use(LinePen(s));
            const RKSysPoint line[3] = {p1, p2, p3};
            dc->Polyline(line, 3);
        }
        return;
    }
    double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    double radius = std::hypot(ax - ux, ay - uy);
    if (!(radius < 1e9))
        return;
    auto angle = [&](double x, double y) {
        double a = std::atan2(-(y - uy), x - ux); // counterclockwise on the page
        return a < 0 ? a + 2 * M_PI : a;
    };
    double t1 = angle(ax, ay), t2 = angle(bx, by), t3 = angle(cx, cy);
    auto ccw = [](double from, double to) {
        double span = to - from;
        return span < 0 ? span + 2 * M_PI : span;
    };
    bool forward = ccw(t1, t2) <= ccw(t1, t3);
    RKSysPoint from = forward ? p1 : p3, to = forward ? p3 : p1;
    int32_t left = int32_t(std::lround(ux - radius)), right = int32_t(std::lround(ux + radius));
    int32_t top = int32_t(std::lround(uy - radius)), bottom = int32_t(std::lround(uy + radius));
    ElementObjects objects(dc);
    objects.Use(close ? EdgePen(s) : LinePen(s));
    if (!close) {
        dc->Arc(left, top, right, bottom, from.x, from.y, to.x, to.y);
        return;
    }
    objects.Use(FillBrush(s));
    if (CgmParam(s, 2, 6) == 0)
        dc->Pie(left, top, right, bottom, from.x, from.y, to.x, to.y);
    else
        dc->Chord(left, top, right, bottom, from.x, from.y, to.x, to.y);
}

// ELLIPSE (kind 0), ELLIPTICAL ARC (1) and its CLOSE form (2 pie, 3 chord).
void DrawEllipse(RKSysDC* dc, const CgmState& s, int kind)
{
    RKSysPoint c = PointAt(s, 0), p = PointAt(s, 2), q = PointAt(s, 4);
    RKSysPoint start{}, end{};
    if (kind != 0) {
        start = RKSysPoint{Scaled(s, CgmParam(s, 2, 6)), Scaled(s, CgmParam(s, 2, 7))};
        end = RKSysPoint{Scaled(s, CgmParam(s, 2, 8)), Scaled(s, CgmParam(s, 2, 9))};
        if (kind == 2 && CgmParam(s, 2, 10) != 0)
            kind = 3;
    }
    ElementObjects objects(dc);
    objects.Use(kind == 1 ? LinePen(s) : EdgePen(s));
    if (kind != 1)
        objects.Use(FillBrush(s));
    if (p.y == c.y && q.x == c.x) {
        int32_t left = 2 * c.x - p.x, right = p.x, top = q.y, bottom = 2 * c.y - q.y;
        int32_t x1 = c.x + start.x, y1 = c.y - start.y, x2 = c.x + end.x, y2 = c.y - end.y;
        switch (kind) {
        case 0: dc->Ellipse(left, top, right, bottom); break;
        case 1: dc->Arc(left, top, right, bottom, x1, y1, x2, y2); break;
        case 2: dc->Pie(left, top, right, bottom, x1, y1, x2, y2); break;
        default: dc->Chord(left, top, right, bottom, x1, y1, x2, y2); break;
        }
        return;
    }
    std::vector<RKSysPoint> outline;
    if (CgmEllipsePoints(c, p, q, start, end, kind, &outline) != kFilterOk || outline.empty())
        return;
    if (kind == 1)
        dc->Polyline(outline.data(), int(outline.size()));
    else
        dc->Polygon(outline.data(), int(outline.size()));
}

// The outline index whose direction from the centre has the vector's angle,
// by binary search over the counterclockwise outline (angles rise from 0).
size_t FindAngleIndex(const std::vector<RKSysPoint>& outline, RKSysPoint centre, RKSysPoint vector)
{
    int32_t target = CgmAngleOfSegment(0, 0, vector.x, vector.y);
    int64_t low = 0, high = int64_t(outline.size()) - 1;
    size_t probed = 0;
    while (low <= high) {
        int64_t mid = (low + high) / 2;
        probed = size_t(mid);
        const RKSysPoint& point = outline[probed];
        int32_t angle = CgmAngleOfSegment(0, 0, point.x - centre.x, -(point.y - centre.y));
        if (angle == target)
            return probed;
        if (angle < target)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return probed;
}

} // namespace CgmPrimitivesLocal

using namespace CgmPrimitivesLocal;

void CgmDrawMarkerCross(CgmState& state, RKSysDC* dc, int32_t x, int32_t y)
{
    int32_t d = state.markerSize / 2;
    ElementObjects objects(dc);
    objects.Use(RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, state.markerColour));
    Line(dc, state, x - d, y + d, x + d, y - d);
    Line(dc, state, x + d, y + d, x - d, y - d);
}

void CgmDrawMarkerPlus(CgmState& state, RKSysDC* dc, int32_t x, int32_t y)
{
    int32_t d = state.markerSize / 2;
    ElementObjects objects(dc);
    objects.Use(RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, state.markerColour));
    Line(dc, state, x, y + d, x, y - d);
    Line(dc, state, x + d, y, x - d, y);
}

void CgmDrawMarkerStar(CgmState& state, RKSysDC* dc, int32_t x, int32_t y)
{
    int32_t d = state.markerSize / 2;
    ElementObjects objects(dc);
    objects.Use(RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, state.markerColour));
    const int32_t ends[8][2] = {{d, d}, {0, d}, {-d, d}, {-d, 0}, {-d, -d}, {0, -d}, {d, -d}, {d, 0}};
    for (const auto& e : ends)
        Line(dc, state, x, y, x + e[0], y + e[1]);
}

void CgmDrawMarkerCircle(CgmState& state, RKSysDC* dc, int32_t x, int32_t y, bool filled)
{
    int32_t d = state.markerSize / 2;
    ElementObjects objects(dc);
    objects.Use(RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, state.markerColour));
    objects.Use(filled ? RKSysBrush::CreateSolidBrush(state.markerColour)
                       : RKSysBrush::CreateBrushIndirect(RKSysLogBrush{RKSYS_BS_NULL, 0, 0}));
    RKSysPoint a = CgmToLogical(state, x - d, y + d), b = CgmToLogical(state, x + d, y - d);
    dc->Ellipse(a.x, a.y, b.x, b.y);
}

uint16_t CgmEllipsePoints(RKSysPoint centre, RKSysPoint p, RKSysPoint q, RKSysPoint startVector,
                          RKSysPoint endVector, int kind, std::vector<RKSysPoint>* points)
{
    if (!points)
        return kFilterBadParams;
    points->clear();
    double ux = p.x - centre.x, uy = p.y - centre.y;
    double vx = q.x - centre.x, vy = q.y - centre.y;
    double a = std::sqrt(ux * ux + uy * uy), b = std::sqrt(vx * vx + vy * vy);
    // A zero axis has no direction: the outline cannot be built.
    if (!(a > 0.0) || !(b > 0.0))
        return kFilterBadParams;
    // The ellipse through C + u cos t + v sin t, whose conjugate semi-diameters
    // are u and v: |(u v)^-1 (X, Y)| = 1, i.e.
    // (ux^2 + vx^2) Y^2 - 2 (ux uy + vx vy) X Y + (uy^2 + vy^2) X^2 = (ux vy - uy vx)^2.
    // With v at right angles to u this is the ellipse of axes u and v.
    double det = ux * vy - uy * vx;
    double lead = ux * ux + vx * vx;
    if (lead == 0.0 || det == 0.0)
        return kFilterBadParams;
    int32_t step = 1 + static_cast<int32_t>(std::floor(std::max(a, b) / 4096.0));
    std::vector<RKSysPoint> below, above;
    for (int32_t n = 0;; ++n) {
        double x = double(n) * step;
        double linear = -2.0 * x * (ux * uy + vx * vy);
        double constant = x * x * (uy * uy + vy * vy) - det * det;
        double discriminant = linear * linear - 4.0 * lead * constant;
        if (discriminant < 0.0)
            break;
        if (n >= kMaxSteps)
            return kFilterBadParams;
        double root = std::sqrt(discriminant);
        double y1 = (-linear + root) / (2.0 * lead), y2 = (-linear - root) / (2.0 * lead);
        int32_t px = centre.x + int32_t(std::lround(x));
        below.push_back(RKSysPoint{px, centre.y + int32_t(std::lround(std::max(y1, y2)))});
        above.push_back(RKSysPoint{px, centre.y + int32_t(std::lround(std::min(y1, y2)))});
    }
    std::vector<RKSysPoint> outline;
    outline.reserve(below.size() * 4);
    outline.insert(outline.end(), below.begin(), below.end());
    outline.insert(outline.end(), above.rbegin(), above.rend());
    size_t half = outline.size();
    for (size_t i = 0; i < half; ++i)
        outline.push_back(RKSysPoint{2 * centre.x - outline[i].x, 2 * centre.y - outline[i].y});
    if (outline.size() > kMaxOutline)
        return kFilterBadParams;
    if (kind == 0) {
        *points = std::move(outline);
        return kFilterOk;
    }
    size_t from = FindAngleIndex(outline, centre, startVector);
    size_t to = FindAngleIndex(outline, centre, endVector);
    if (kind == 2)
        points->push_back(centre);
    for (size_t i = from;; i = (i + 1) % outline.size()) {
        points->push_back(outline[i]);
        if (i == to)
            break;
    }
    return kFilterOk;
}

void CgmDoPrimitive(RKSysDC* dc, CgmState& s, uint32_t id)
{
    switch (id) {
    case 1: { // POLYLINE
        std::vector<RKSysPoint> points = Points(s, 0, s.paramLength / 4);
        if (points.empty())
            return;
        ElementObjects objects(dc);
        objects.Use(LinePen(s));
        dc->Polyline(points.data(), int(points.size()));
        return;
    }
    case 2: { // DISJOINT POLYLINE
        uint32_t segments = s.paramLength / 8;
        if (segments == 0)
            return;
        ElementObjects objects(dc);
        objects.Use(LinePen(s));
        for (uint32_t i = 0; i < segments; ++i) {
            const RKSysPoint line[2] = {PointAt(s, 4 * i), PointAt(s, 4 * i + 2)};
            dc->Polyline(line, 2);
        }
        return;
    }
    case 3: DrawMarkers(dc, s); return;
    case 4: // TEXT
        s.textPosition = PointAt(s, 0);
        s.text.clear();
        AppendText(s, 6);
        if (CgmParam(s, 2, 2) != 0)
            DrawText(dc, s);
        return;
    case 6: // APPEND TEXT
        AppendText(s, 2);
        if (CgmParam(s, 2, 0) != 0)
            DrawText(dc, s);
        return;
    case 7: { // POLYGON
        std::vector<RKSysPoint> points = Points(s, 0, s.paramLength / 4);
        if (points.empty())
            return;
        ElementObjects objects(dc);
        objects.Use(EdgePen(s));
        objects.Use(FillBrush(s));
        dc->Polygon(points.data(), int(points.size()));
        return;
    }
    case 8: DrawPolygonSet(dc, s); return;
    case 11: { // RECTANGLE
        RKSysPoint a = PointAt(s, 0), b = PointAt(s, 2);
        ElementObjects objects(dc);
        objects.Use(EdgePen(s));
        objects.Use(FillBrush(s));
        dc->Rectangle(a.x, a.y, b.x, b.y);
        return;
    }
    case 12: { // CIRCLE
        RKSysPoint c = PointAt(s, 0);
        int32_t r = Scaled(s, CgmParam(s, 2, 2));
        ElementObjects objects(dc);
        objects.Use(EdgePen(s));
        objects.Use(FillBrush(s));
        dc->Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
        return;
    }
    case 13: DrawCircularArc3Point(dc, s, false); return;
    case 14: DrawCircularArc3Point(dc, s, true); return;
    case 15: DrawCircularArcCentre(dc, s, false); return;
    case 16: DrawCircularArcCentre(dc, s, true); return;
    case 17: DrawEllipse(dc, s, 0); return;
    case 18: DrawEllipse(dc, s, 1); return;
    case 19: DrawEllipse(dc, s, 2); return;
    default: return; // RESTRICTED TEXT, CELL ARRAY, GDP and the rest are passed over
    }
}
