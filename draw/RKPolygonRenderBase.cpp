#include "draw/RKPolygonRenderBase.h"

#include <cmath>

namespace RKPolygonRenderBaseDetail {

constexpr int32_t kInitialSections = 1000;
constexpr int32_t kInitialOrder = 1000;
constexpr int32_t kCurveBuffer = 100;

// Ties to even without a library call: adding and taking away 1.5 x 2^52
// rounds any double below 2^51 in magnitude, in the default rounding mode.
inline double RoundEven(double v)
{
    constexpr double kShift = 6755399441055744.0;
    if (!(v > -2251799813685248.0 && v < 2251799813685248.0))
        return v; // NaN, or already an integer
    double t = v + kShift;
    return t - kShift;
}

// In double: far from the origin a float cannot tell v - 0.499 from a tie.
// Saturating, so that no value converts outside the integer range.
inline int32_t Row(float v)
{
    double r = RoundEven(static_cast<double>(v) - 0.499);
    if (!(r > -2147483648.0))
        return INT32_MIN;
    if (r > 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(r);
}

} // namespace RKPolygonRenderBaseDetail

using RKPolygonRenderBaseDetail::Row;

RKPolygonRenderBase::RKPolygonRenderBase() : m_sections(RKPolygonRenderBaseDetail::kInitialSections)
{
    m_order.resize(RKPolygonRenderBaseDetail::kInitialOrder);
    m_curveX.resize(RKPolygonRenderBaseDetail::kCurveBuffer);
    m_curveY.resize(RKPolygonRenderBaseDetail::kCurveBuffer);
}

RKPolygonRenderBase::~RKPolygonRenderBase() = default;

void RKPolygonRenderBase::ReserveSpans(int32_t edgeCount)
{
    m_sections.assign(static_cast<size_t>(edgeCount) * 2, Section{0, 0, 0});
}

bool RKPolygonRenderBase::RepeatRow(float, void*)
{
    return false;
}

bool RKPolygonRenderBase::FindCrossing(const float*, float* step)
{
    bool found = false;
    PolygonEdge* before = nullptr;
    for (PolygonEdge* p = m_active; p && p->nextActive; before = p, p = p->nextActive) {
        PolygonEdge* r = p->nextActive;
        if (!(p->x + p->slope * *step > r->x + r->slope * *step))
            continue;
        if (p->slope == r->slope) {
            // Parallel edges out of order: a short step and a re-sort.
            *step = 0.0625f;
            m_resort = 1;
            return false;
        }
        if (p->x - r->x > 0.001f + 1e-6f * std::fabs(p->x)) {
            // Already out of order (rounding far from the origin): a
            // re-sort before anything is handed on.
            *step = 0.0f;
            m_resort = 1;
            return false;
        }
        float t = std::fabs((r->x - p->x) / (p->slope - r->slope));
        if (!(t >= 0.0f))
            continue;
        if (!found || t < *step) {
            *step = t;
            m_crossBefore = before;
            m_crossLeft = p;
            m_crossRight = r;
            found = true;
        }
    }
    return found;
}

void RKPolygonRenderBase::SwapRemembered()
{
    PolygonEdge* left = m_crossLeft;
    PolygonEdge* right = m_crossRight;
    if (!left || !right || left->nextActive != right)
        return;
    if (m_crossBefore)
        m_crossBefore->nextActive = right;
    else if (m_active == left)
        m_active = right;
    else
        return;
    left->nextActive = right->nextActive;
    right->nextActive = left;
}

void RKPolygonRenderBase::Resort()
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        PolygonEdge** link = &m_active;
        while (*link && (*link)->nextActive) {
            PolygonEdge* a = *link;
            PolygonEdge* b = a->nextActive;
            if (a->x > b->x) {
                a->nextActive = b->nextActive;
                b->nextActive = a;
                *link = b;
                swapped = true;
            }
            link = &(*link)->nextActive;
        }
    }
}

void RKPolygonRenderBase::Sweep(PolygonEdge* edges, int32_t n, void* context, const int32_t* mode,
                                const float* stepSize)
{
    if (static_cast<int32_t>(m_sections.size()) < 2 * n)
        ReserveSpans(n);
    m_active = nullptr;
    m_runCounter = 0;
    m_resort = 0;
    if (n <= 0)
        return;
    const int32_t* order = m_order.data();
    int32_t cursor = 0;
    int32_t previousKind = RK_STEP_WHOLE_ROW;

    // The rows where the inputs of different tags overlap (with the
    // whole-clip flag: the clip's rows).
    int32_t c0 = m_wholeClip ? 0 : edges[order[0]].tag;
    int32_t c1 = m_wholeClip ? 0 : edges[order[n - 1]].tag;
    float ystart = std::floor(edges[order[0]].vertexY);
    float yend = std::ceil(edges[order[0]].vertexY);
    bool foundStart = false;
    for (int32_t k = 0; k < n; ++k) {
        if (edges[order[k]].tag != c0) {
            ystart = std::floor(edges[order[k]].vertexY);
            foundStart = true;
            break;
        }
    }
    for (int32_t k = n - 1; k >= 0; --k) {
        if (edges[order[k]].tag != c1) {
            yend = std::ceil(edges[order[k]].vertexY);
            break;
        }
    }
    if (!foundStart)
        yend = std::ceil(edges[order[0]].vertexY);

    float y = ystart;
    while (y <= yend) {
        while (cursor < n && edges[order[cursor]].vertexY <= y) {
            if (edges[order[cursor]].tag != m_unsteppedTag)
                OnVertex(order[cursor], &y, m_event);
            ++cursor;
        }
        if (cursor >= n)
            break;
        float step = edges[order[cursor]].vertexY - y;
        if (!(step >= 0.0f))
            step = 0.0f;
        int32_t kind;
        bool swapDue = false;
        if (*mode == 0) {
            bool crossed = FindCrossing(&y, &step);
            m_crossed = crossed ? 1 : 0;
            if (Row(y + step) > Row(y)) {
                step = static_cast<float>(Row(y)) + 1.0f - y;
                kind = step == 1.0f ? RK_STEP_WHOLE_ROW : RK_STEP_LAST_PIECE;
            } else {
                kind = (previousKind == RK_STEP_WHOLE_ROW || previousKind == RK_STEP_LAST_PIECE)
                           ? RK_STEP_FIRST_PIECE
                           : RK_STEP_MIDDLE_PIECE;
                swapDue = crossed;
            }
            previousKind = kind;
        } else {
            // Bands end at vertices; a crossing before the next vertex is
            // stepped to and swapped without handing the band on.
            bool crossed = FindCrossing(&y, &step);
            m_crossed = crossed ? 1 : 0;
            kind = RK_STEP_WHOLE_ROW;
            if (crossed) {
                swapDue = true;
                kind = 0;
            }
            (void)stepSize;
        }
        // Far from the origin a tiny step can vanish in the float sum; the
        // scan position must still move on.
        if (!(y + step > y))
            step = std::nextafter(y, INFINITY) - y;
        m_sectionCount = 0;
        if (kind != 0) {
            StepEdges(&kind, &y, &step, context);
        } else {
            for (PolygonEdge* e = m_active; e; e = e->nextActive)
                e->x += e->slope * step;
        }
        y += step;
        m_lastY = y;
        if (*mode == 0 && kind == RK_STEP_WHOLE_ROW && !m_resort && !m_crossed) {
            // Upright edges in order do not move or cross: every whole row
            // before the next vertex is this one again.
            bool upright = true;
            for (PolygonEdge* e = m_active; e && upright; e = e->nextActive)
                upright = e->slope == 0.0f;
            const float next = edges[order[cursor]].vertexY;
            while (upright && y <= yend && std::fabs(y) < 4194304.0f && y + 1.0f <= next && next > y &&
                   RepeatRow(y, context)) {
                y += 1.0f;
                m_lastY = y;
            }
            EndRepeats(context);
        }
        if (m_resort) {
            Resort();
            m_resort = 0;
        } else if (swapDue) {
            SwapRemembered();
        }
    }
    m_active = nullptr;
}

bool RKPolygonRenderBase::StepEdges(const int32_t* kind, const float* y, const float* step, void* context)
{
    (void)y;
    int32_t rule = *static_cast<const int32_t*>(context);
    m_firstEdge = 1;
    if (rule == 0) {
        for (PolygonEdge* e = m_active; e; e = e->nextActive) {
            ProcessEdge(e, step, kind, context);
            m_firstEdge = 0;
        }
    } else if (rule == 1) {
        int32_t w = 0;
        for (PolygonEdge* e = m_active; e; e = e->nextActive) {
            if (e->tag != 0) {
                ProcessEdge(e, step, kind, context);
                m_firstEdge = 0;
            } else if (w == 0 || w + e->direction == 0) {
                ProcessEdge(e, step, kind, context);
                m_firstEdge = 0;
                w += e->direction;
            } else {
                w += e->direction;
            }
        }
    }
    for (PolygonEdge* e = m_active; e; e = e->nextActive)
        e->x += e->slope * *step;
    return true;
}
