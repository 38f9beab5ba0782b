#include "rklib2/RKVector/RKVectorDrawPen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/RKContour.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKSaturate.h"
#include "rklib2/RKVector/RKVectorPenItem.h"
#include "rklib2/RKVector/RKVectorStrokeShapes.h"

namespace RKVectorDrawPenDetail {

constexpr uint8_t kPenClosedStart = 16;
constexpr uint8_t kPenLine = 20;
constexpr uint8_t kPenCubic = 24;
constexpr uint8_t kPenCurveStep = 25;

// Two directions count as parallel when the sine between them is below
// this (relative to their lengths).
constexpr float kPenParallel = 1e-5f;

struct P2 {
    float x, y;
};

// Intersection of y = m1 x + c1 with y = m2 x + c2 given by points and
// directions; false when parallel.
bool Intersect(P2 a, P2 da, P2 b, P2 db, P2& out)
{
    if (da.x == 0.0f && db.x == 0.0f)
        return false;
    if (da.x == 0.0f) {
        const float m2 = db.y / db.x;
        out = {a.x, m2 * a.x + (b.y - m2 * b.x)};
        return true;
    }
    if (db.x == 0.0f) {
        const float m1 = da.y / da.x;
        out = {b.x, m1 * b.x + (a.y - m1 * a.x)};
        return true;
    }
    const float m1 = da.y / da.x, m2 = db.y / db.x;
    if (m1 == m2)
        return false;
    const float c1 = a.y - m1 * a.x, c2 = b.y - m2 * b.x;
    const float x = (c2 - c1) / (m1 - m2);
    out = {x, m1 * x + c1};
    return true;
}

// Whether the turn from d1 to the chord prev -> next goes the joins' way.
bool Turning(P2 d1, P2 chord)
{
    const float h = RKStrokeHeading(chord.x, chord.y) - RKStrokeHeading(d1.x, d1.y);
    return (h > 0.0f && h < kRKStrokePi) || (h > kRKStrokeTwoPi && h < 9.424778f) ||
           (h > -kRKStrokeTwoPi && h < -kRKStrokePi);
}

struct Corner {
    P2 p, d1, d2, u1, u2, a, b, c, d;
    bool turning;
    bool valid;
};

Corner CornerOf(const RKVDPJoinInfo& j)
{
    Corner k{};
    const int32_t n = j.count;
    const int32_t v = j.index;
    const int32_t prev = v == 0 ? n - 1 : v - 1;
    const int32_t next = (v + 1) % n;
    k.p = {j.x[v], j.y[v]};
    const P2 pp = {j.x[prev], j.y[prev]}, pn = {j.x[next], j.y[next]};
    k.d1 = {k.p.x - pp.x, k.p.y - pp.y};
    k.d2 = {pn.x - k.p.x, pn.y - k.p.y};
    const float s1 = k.d1.x * k.d1.x + k.d1.y * k.d1.y;
    const float s2 = k.d2.x * k.d2.x + k.d2.y * k.d2.y;
    // A corner with a zero side has no direction to join.
    k.valid = s1 > 0.0f && s2 > 0.0f;
    if (!k.valid)
        return k;
    const float r1 = j.halfWidth * RKFastRsqrt(s1), r2 = j.halfWidth * RKFastRsqrt(s2);
    k.u1 = {k.d1.x * r1, k.d1.y * r1};
    k.u2 = {k.d2.x * r2, k.d2.y * r2};
    k.a = {k.p.x - k.u1.y, k.p.y + k.u1.x};
    k.b = {k.p.x + k.u2.y, k.p.y - k.u2.x};
    k.c = {k.p.x + k.u1.y, k.p.y - k.u1.x};
    k.d = {k.p.x - k.u2.y, k.p.y + k.u2.x};
    k.turning = Turning(k.d1, {pn.x - pp.x, pn.y - pp.y});
    return k;
}

void PutPoints(float* x, float* y, uint8_t* t, const P2* points, int32_t n, int32_t at = 0)
{
    for (int32_t i = 0; i < n; ++i) {
        x[at + i] = points[i].x;
        y[at + i] = points[i].y;
        t[at + i] = at + i == 0 ? kPenClosedStart : kPenLine;
    }
}

} // namespace RKVectorDrawPenDetail

using namespace RKVectorDrawPenDetail;

RKVectorDrawPen::RKVectorDrawPen() : m_info(1)
{
    for (int i = 0; i < 3; ++i) {
        m_buffers[i] = new RKVDPPointBuffer(kCurveCapacity);
        m_state.curves[i].buffer = m_buffers[i];
    }
}

RKVectorDrawPen::~RKVectorDrawPen()
{
    for (RKVDPPointBuffer*& b : m_buffers) {
        delete b;
        b = nullptr;
    }
}

bool RKVectorDrawPen::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKVectorDrawPen)
        return Answer(static_cast<IRKVectorDrawPen*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKVectorDrawPen::Stroke(IRKPolygon* output, IRKPolygon* input)
{
    if (!m_info.random) {
        RKApp* app = RKApp::GetCurrent();
        if (app)
            app->GetSingleton(CLSID_RKRandomNumberManager, IID_IRKRandomNumberManager, m_info.random, nullptr, true);
    }
    if (m_info.random)
        m_info.random->StartCursor(RKSaturate(double(m_info.styleValue * 1000.0f)), &m_info.randomCursor);
    if (!m_properties || !output || !input)
        return;
    RKInterfacePtr<IRKVectorPenProperties2> styled;
    if (m_properties.QueryInto(IID_IRKVectorPenProperties2, styled) && styled) {
        StrokeStyled(output, input, styled.Get());
        return;
    }
    StrokeSimple(output, input, m_properties.Get());
}

void RKVectorDrawPen::StrokeSimple(IRKPolygon* output, IRKPolygon* input, IRKVectorPenProperties* properties)
{
    m_state.halfWidth = properties->GetWidth() * 0.5f;
    m_state.mitreExtra = properties->GetMitreExtra();
    m_info.styleKind = kRKPenStylePlain;
    m_info.decorationFlags = 0;
    m_info.style.Release();
    m_info.stampItem.Release();
    m_info.decorationItem.Release();
    m_info.dash = RKVDPDashCursor();
    SelectRoutines(output, nullptr, properties->GetJoinKind());
    RKPolygonPosition pos = input->GetHeadPosition();
    while (pos) {
        RKInterfacePtr<IRKContour> contour;
        input->GetNext(contour, &pos);
        if (contour)
            WalkContour(output, contour->GetXArray(), contour->GetYArray(), contour->GetTypeArray(),
                        contour->GetPointCount());
    }
}

void RKVectorDrawPen::StrokeStyled(IRKPolygon* output, IRKPolygon* input, IRKVectorPenProperties2* properties)
{
    IRKVectorPenStyle* style = properties->GetStyle();
    if (!style) {
        StrokeSimple(output, input, properties);
        return;
    }
    const float width = properties->GetWidth();
    m_state.halfWidth = width * 0.5f;
    m_state.mitreExtra = properties->GetMitreExtra();

    const float* entries = nullptr;
    uint32_t count = 0;
    float offset = 0.0f;
    style->GetDashPattern(&entries, &count, &offset, width, 0);
    m_info.dash.entries = entries;
    m_info.dash.count = int32_t(std::min<uint32_t>(count, INT32_MAX));
    m_info.dash.index = 0;
    m_info.dash.offset = offset;
    m_info.styleValue = offset;

    m_info.styleKind = style->GetKind();
    m_info.decorationFlags = style->GetDecorationFlags();
    m_info.style = style;
    m_info.stampItem = style->GetStampItem();
    m_info.decorationItem.Release();

    if (m_info.decorationFlags != 0) {
        m_info.decorationItem = style->GetDecorationItem();
        if (m_info.decorationItem) {
            m_info.decorationItem->Restart();
            float size = width;
            if (m_info.stampItem) {
                const float divisor = style->GetStampDivisor();
                if (divisor != 0.0f)
                    size = size / divisor;
            }
            m_info.decorationItem->FitToWidth(size);
            RKInterfacePtr<IRKVectorPenItemPolygon> polygonItem;
            if (m_info.decorationItem.QueryInto(IID_IRKVectorPenItemPolygon, polygonItem) && polygonItem) {
                RKInterfacePtr<IRKPolygon> out(output);
                polygonItem->SetOutputPolygon(out);
            }
        }
    }
    if (m_info.stampItem) {
        RKInterfacePtr<IRKVectorPenItemPolygon> polygonItem;
        if (m_info.stampItem.QueryInto(IID_IRKVectorPenItemPolygon, polygonItem) && polygonItem) {
            RKInterfacePtr<IRKPolygon> out(output);
            polygonItem->SetOutputPolygon(out);
        }
    }
    SelectRoutines(output, style, properties->GetJoinKind());

    RKPolygonPosition pos = input->GetHeadPosition();
    while (pos) {
        RKInterfacePtr<IRKContour> contour;
        input->GetNext(contour, &pos);
        if (!contour)
            continue;
        float *x, *y;
        uint8_t* t;
        int32_t n = 0;
        contour->GetArrays(&x, &y, &t, &n);
        WalkContour(output, x, y, t, n);
    }
    m_info.dash.entries = nullptr;
    m_info.stampItem.Release();
}

void RKVectorDrawPen::SelectRoutines(IRKPolygon* output, IRKVectorPenStyle* style, int32_t joinKind)
{
    m_info.curve = &RKVectorDrawPen::FlattenCubic;
    m_info.twoPointCurve = nullptr;
    m_info.roundEnds = 0;
    m_state.joinKind = joinKind;
    switch (joinKind) {
    case 1:
        m_info.join = &RKVectorDrawPen::JoinBevel;
        break;
    case 2:
        m_info.join = &RKVectorDrawPen::JoinRound;
        break;
    case 3:
        m_info.join = &RKVectorDrawPen::JoinMitre;
        break;
    default:
        m_info.join = nullptr;
        break;
    }
    switch (m_info.styleKind) {
    case kRKPenStyleDotted:
    case kRKPenStyleStamped:
        m_info.segment = &RKStrokeStampSegment;
        m_info.polyline = &RKStrokeStampPolyline;
        break;
    case kRKPenStyleDashed:
    case kRKPenStyleRoundDashed:
        m_info.segment = &RKStrokeDashSegment;
        m_info.polyline = &RKStrokeDashPolyline;
        break;
    case kRKPenStyleSpray:
        m_info.segment = &RKStrokeSpraySegment;
        m_info.polyline = &RKStrokeSprayPolyline;
        break;
    case kRKPenStyleScattered:
        m_info.segment = &RKStrokeScatterSegment;
        m_info.polyline = &RKStrokeScatterPolyline;
        break;
    case kRKPenStyleNib:
        m_info.segment = &RKStrokeNibSegment;
        m_info.polyline = &RKStrokeNibPolyline;
        break;
    default:
        m_info.segment = &RKStrokePlainSegment;
        m_info.polyline = &RKStrokePlainPolyline;
        break;
    }
    if (m_info.styleKind == kRKPenStylePlain && joinKind == 2) {
        m_info.roundEnds = 1;
        m_info.join = nullptr;
    }
    if (m_info.styleKind == kRKPenStyleRoundDashed)
        m_info.roundEnds = 1;
    if (m_info.styleKind == kRKPenStyleNib && style)
        m_info.styleValue = style->GetNibValue();

    if (m_info.styleKind == kRKPenStyleDotted) {
        if (!m_dotItem) {
            RKApp* app = RKApp::GetCurrent();
            RKInterfacePtr<IRKContour> contour;
            if (app) {
                app->CreateInstance(CLSID_RKVectorPenItemSingleContour, IID_IRKVectorPenItemSingleContour,
                                    m_dotItem);
                app->CreateInstance(CLSID_RKContour, IID_IRKContour, contour);
            }
            if (!m_dotItem)
                m_dotItem.Attach(
                    static_cast<IRKVectorPenItemSingleContour*>(new RKVectorPenItemSingleContour()));
            if (!contour)
                contour.Attach(dynamic_cast<IRKContour*>(RKCreateContour(nullptr)));
            m_dotItem->SetContour(contour);
            m_dotRadius = 0.0f;
        }
        RKInterfacePtr<IRKPolygon> out(output);
        m_dotItem->SetOutputPolygon(out);
        RKInterfacePtr<IRKContour>& contour = m_dotItem->GetContourReference();
        if (contour && m_dotRadius != m_state.halfWidth) {
            // A circle of radius half width round the origin.
            RKInterfacePtr<IRKPolygon> scratch;
            scratch.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
            contour->RemoveAllPoints();
            if (scratch) {
                RKStrokeCircle(scratch.Get(), 0.0f, 0.0f, m_state.halfWidth);
                RKPolygonPosition pos = scratch->GetHeadPosition();
                RKInterfacePtr<IRKContour> circle;
                if (pos)
                    scratch->GetNext(circle, &pos);
                if (circle)
                    contour->CopyFrom(circle);
            }
            m_dotRadius = m_state.halfWidth;
        }
        m_info.stampItem = m_dotItem.Get();
    }
}

void RKVectorDrawPen::Decorate(const float* x, const float* y, int32_t index, int32_t n, int32_t mode)
{
    if (!m_info.decorationItem || !m_info.style)
        return;
    const float angle = m_info.style->GetDecorationAngle(x, y, index, n, mode);
    m_info.decorationItem->PlaceAt(x[index], y[index], angle);
}

void RKVectorDrawPen::JoinAt(IRKPolygon* output, RKVDPJoinInfo& join, int32_t index)
{
    if (!m_info.join)
        return;
    join.index = index;
    m_info.join(output, join);
}

void RKVectorDrawPen::WalkContour(IRKPolygon* output, const float* x, const float* y, const uint8_t* types,
                                  int32_t n)
{
    if (n < 2 || !x || !y || !types)
        return;
    m_state.currentX = x[0];
    m_state.currentY = y[0];
    RKVDPJoinInfo join{x, y, n, m_state.halfWidth, m_state.mitreExtra, 0};
    const bool closed = types[0] == kPenClosedStart;
    const uint32_t kind = m_info.styleKind;
    const bool plainJoins = kind == kRKPenStylePlain;
    const bool dashJoins = kind == kRKPenStyleDashed;
    int32_t m = n;
    // A closed contour can end with a curve back to its first point; it
    // needs the curve's start and both controls.
    bool closingCurve = false;
    if (closed) {
        if (plainJoins || dashJoins)
            JoinAt(output, join, 0);
        if (types[n - 1] == kPenCubic && n >= 3) {
            closingCurve = true;
            m = n - 2;
        }
    }
    if (m_info.decorationFlags & 0x01)
        Decorate(x, y, 0, n, 1);
    for (int32_t i = 1; i < m; ++i) {
        m_state.previousX = m_state.currentX;
        m_state.previousY = m_state.currentY;
        m_state.currentX = x[i];
        m_state.currentY = y[i];
        uint8_t type = types[i];
        // A curve without its second control and end point inside the walk,
        // and the three-point curve step, are straight segments.
        if (type == kPenCubic && i + 2 >= m)
            type = kPenLine;
        if (type == kPenCurveStep)
            type = kPenLine;
        if (type == kPenLine) {
            m_info.segment(output, m_info, m_state);
        } else if (type == kPenCubic) {
            const RKFloatPoint p[4] = {RKFloatPoint(x[i - 1], y[i - 1]), RKFloatPoint(x[i], y[i]),
                                       RKFloatPoint(x[i + 1], y[i + 1]), RKFloatPoint(x[i + 2], y[i + 2])};
            m_info.curve(output, m_info, m_state, p);
            i += 2;
            m_state.currentX = x[i];
            m_state.currentY = y[i];
        }
        const bool last = i == m - 1;
        if (plainJoins && (!last || closed))
            JoinAt(output, join, i);
        else if (dashJoins && (!last || closed) && m_info.dash.Start() > 0.0f)
            JoinAt(output, join, i);
        if (!last) {
            if (m_info.decorationFlags & 0x40) {
                Decorate(x, y, i, n, 3);
            } else {
                if (m_info.decorationFlags & 0x10)
                    Decorate(x, y, i, n, 1);
                if (m_info.decorationFlags & 0x20)
                    Decorate(x, y, i, n, 2);
            }
        } else if (m_info.decorationFlags & 0x02) {
            Decorate(x, y, i, n, 2);
        }
    }
    if (!closed)
        return;
    m_state.previousX = m_state.currentX;
    m_state.previousY = m_state.currentY;
    if (closingCurve) {
        const RKFloatPoint p[4] = {RKFloatPoint(x[m - 1], y[m - 1]), RKFloatPoint(x[m], y[m]),
                                   RKFloatPoint(x[m + 1], y[m + 1]), RKFloatPoint(x[0], y[0])};
        m_state.currentX = x[0];
        m_state.currentY = y[0];
        m_info.curve(output, m_info, m_state, p);
        return;
    }
    m_state.currentX = x[0];
    m_state.currentY = y[0];
    m_info.segment(output, m_info, m_state);
}

// ------------------------------------------------------------- curves

void RKVectorDrawPen::FlattenCubic(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state,
                                   const RKFloatPoint* p)
{
    RKVDPCurveSlot& slot = state.curves[0];
    RKVDPPointBuffer& b = *slot.buffer;
    const float s = info.strokeScale;
    const float ax = p[0].x - 2 * p[1].x + p[2].x, ay = p[0].y - 2 * p[1].y + p[2].y;
    const float bx = p[1].x - 2 * p[2].x + p[3].x, by = p[1].y - 2 * p[2].y + p[3].y;
    const float D = std::max(ax * ax + ay * ay, bx * bx + by * by) * s * s;
    const float a = RKFastRsqrt(D) * 0.3f;
    const float nPrime = RKFastRsqrt(a);
    int32_t n = RKSaturate(nPrime, RKRounding::Nearest);
    float step = RKFastRsqrt(nPrime * nPrime);
    if (step < 0.01f) {
        step = 0.01f;
        n = 99;
    }
    if (n < 2) {
        n = 2;
        step = 0.5f;
    }
    // At most the buffer's 100 points.
    n = std::min(n, b.capacity - 1);
    const float h = step, h2 = h * h, h3 = h2 * h;
    auto axis = [&](float p0, float p1, float p2, float p3, float* out) {
        const float ca = (3 * (p1 - p2) + p3 - p0) * h3;
        const float cb = 3 * (p0 - 2 * p1 + p2) * h2;
        const float cc = 3 * (p1 - p0) * h;
        float v = p0, d1 = ca + cb + cc, d2 = 6 * ca + 2 * cb, d3 = 6 * ca;
        out[0] = v;
        for (int32_t j = 1; j < n; ++j) {
            v += d1;
            d1 += d2;
            d2 += d3;
            out[j] = v;
        }
        out[n] = p3;
    };
    axis(p[0].x, p[1].x, p[2].x, p[3].x, b.x.data());
    axis(p[0].y, p[1].y, p[2].y, p[3].y, b.y.data());
    for (int32_t j = 0; j <= n; ++j)
        b.types[size_t(j)] = j == 0 ? kPenClosedStart : kPenLine;
    b.count = n + 1;
    slot.first = 0;
    slot.end = n + 1;

    RKFloatPoint ends[4];
    const bool withEnds = (info.styleKind & 0x01) || (info.styleKind & 0x04);
    if (withEnds) {
        // The end cross-sections follow the first control (the last one
        // at the end); a control on its end point gives way to the next.
        auto direction = [](const RKFloatPoint& from, const RKFloatPoint& a1, const RKFloatPoint& a2,
                            const RKFloatPoint& a3) {
            for (const RKFloatPoint* q : {&a1, &a2, &a3}) {
                const float dx = q->x - from.x, dy = q->y - from.y;
                if (dx != 0.0f || dy != 0.0f)
                    return RKFloatPoint(dx, dy);
            }
            return RKFloatPoint(0.0f, 0.0f);
        };
        const RKFloatPoint g0 = direction(p[0], p[1], p[2], p[3]);
        const RKFloatPoint g3 = direction(p[3], p[2], p[1], p[0]);
        const float l0 = std::sqrt(g0.x * g0.x + g0.y * g0.y), l3 = std::sqrt(g3.x * g3.x + g3.y * g3.y);
        const float k0 = l0 > 0.0f ? state.halfWidth / l0 : 0.0f;
        const float k3 = l3 > 0.0f ? state.halfWidth / l3 : 0.0f;
        ends[0] = RKFloatPoint(p[0].x + k0 * -g0.y, p[0].y + k0 * g0.x);
        ends[1] = RKFloatPoint(p[0].x - k0 * -g0.y, p[0].y - k0 * g0.x);
        ends[2] = RKFloatPoint(p[3].x + k3 * -g3.y, p[3].y + k3 * g3.x);
        ends[3] = RKFloatPoint(p[3].x - k3 * -g3.y, p[3].y - k3 * g3.x);
    }
    info.polyline(output, info, state, withEnds ? ends : nullptr);
}

// -------------------------------------------------------------- joins

void RKVectorDrawPen::JoinRound(IRKPolygon* output, const RKVDPJoinInfo& join)
{
    RKStrokeCircle(output, join.x[join.index], join.y[join.index], join.halfWidth);
}

void RKVectorDrawPen::JoinBevel(IRKPolygon* output, const RKVDPJoinInfo& join)
{
    const Corner k = CornerOf(join);
    if (!k.valid)
        return;
    float *x, *y;
    uint8_t* t;
    if (!RKStrokeAddContour(output, 4, x, y, t))
        return;
    const P2 turning[4] = {k.a, k.b, k.c, k.d};
    const P2 straight[4] = {k.a, k.d, k.c, k.b};
    PutPoints(x, y, t, k.turning ? turning : straight, 4);
}

void RKVectorDrawPen::JoinMitre(IRKPolygon* output, const RKVDPJoinInfo& join)
{
    if (join.halfWidth == 0.0f)
        return;
    const Corner k = CornerOf(join);
    if (!k.valid)
        return;
    float *x, *y;
    uint8_t* t;
    IRKContour* contour = output->AddSizedContour(&x, &y, &t, 6, false, false);
    if (!contour || !x)
        return;
    const P2 turning[4] = {k.a, k.b, k.c, k.d};
    const P2 straight[4] = {k.b, k.a, k.d, k.c};
    PutPoints(x, y, t, k.turning ? turning : straight, 4);

    // Nearly parallel sides keep the four points.
    const float cross = k.u1.x * k.u2.y - k.u1.y * k.u2.x;
    const float h2 = join.halfWidth * join.halfWidth;
    if (std::fabs(cross) <= kPenParallel * h2) {
        contour->SetUsedCount(4);
        return;
    }
    P2 u1 = k.u1, u2 = k.u2;
    if (k.turning) {
        u1 = {-u1.x, -u1.y};
        u2 = {-u2.x, -u2.y};
    }
    const P2 o1 = {u1.y, -u1.x}, o2 = {u2.y, -u2.x};
    P2 tip{0.0f, 0.0f};
    if (!Intersect(o1, k.d1, o2, k.d2, tip))
        tip = {0.0f, 0.0f};
    const float limit = join.halfWidth + join.mitreExtra;
    if (std::sqrt(tip.x * tip.x + tip.y * tip.y) >= limit) {
        const P2 dd = {k.d1.x - k.d2.x, k.d1.y - k.d2.y};
        const float ld = std::sqrt(dd.x * dd.x + dd.y * dd.y);
        const P2 w = ld > 0.0f ? P2{dd.x * limit / ld, dd.y * limit / ld} : P2{0.0f, 0.0f};
        // The cutting line through w, perpendicular to w.
        const P2 along = {-w.y, w.x};
        P2 x1{0.0f, 0.0f}, x2{0.0f, 0.0f};
        if (!Intersect(w, along, o1, k.d1, x1))
            x1 = {0.0f, 0.0f};
        if (!Intersect(w, along, o2, k.d2, x2))
            x2 = {0.0f, 0.0f};
        const P2 first = {k.p.x + x1.x, k.p.y + x1.y}, second = {k.p.x + x2.x, k.p.y + x2.y};
        const P2 cut[2] = {k.turning ? second : first, k.turning ? first : second};
        PutPoints(x, y, t, cut, 2, 4);
        return;
    }
    const P2 apex = {k.p.x + tip.x, k.p.y + tip.y};
    PutPoints(x, y, t, &apex, 1, 4);
    contour->SetUsedCount(5);
}

IRKUnknown* RKCreateVectorDrawPen(void*)
{
    return static_cast<IRKVectorDrawPen*>(new RKVectorDrawPen());
}
