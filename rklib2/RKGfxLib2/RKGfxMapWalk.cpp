#include "rklib2/RKGfxLib2/RKGfxMapWalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxGradientParams.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/spans/RKGradientSpans.h"

namespace RKGfxMapWalkDetail {
float Reciprocal(float z)
{
    return z != 0.0f ? 1.0f / z : 1.0f;
}
} // namespace RKGfxMapWalkDetail

using RKGfxMapWalkDetail::Reciprocal;

namespace {
bool gRowRepeats = true;
}

void RKGfxMapWalk::SetRowRepeats(bool on)
{
    gRowRepeats = on;
}

RKGfxMapGradients::RKGfxMapGradients(const RKGfxMapVertex v[3], const RKFloatPoint s[3])
{
    for (int i = 0; i < 3; ++i) {
        z[i] = v[i].z;
        oneOverZ[i] = Reciprocal(v[i].z);
        uOverZ[i] = s[i].x * oneOverZ[i];
        vOverZ[i] = s[i].y * oneOverZ[i];
    }
    float d = (v[1].x - v[2].x) * (v[0].y - v[2].y) - (v[0].x - v[2].x) * (v[1].y - v[2].y);
    float gx = d != 0.0f ? 1.0f / d : 0.0f;
    float gy = -gx;
    auto dx = [&](const float c[3]) {
        return ((c[1] - c[2]) * (v[0].y - v[2].y) - (c[0] - c[2]) * (v[1].y - v[2].y)) * gx;
    };
    auto dy = [&](const float c[3]) {
        return ((c[1] - c[2]) * (v[0].x - v[2].x) - (c[0] - c[2]) * (v[1].x - v[2].x)) * gy;
    };
    dOneOverZdX = dx(oneOverZ), dOneOverZdY = dy(oneOverZ);
    dUOverZdX = dx(uOverZ), dUOverZdY = dy(uOverZ);
    dVOverZdX = dx(vOverZ), dVOverZdY = dy(vOverZ);
}

RKGfxMapEdge::RKGfxMapEdge(const RKGfxMapGradients& g, const RKGfxMapVertex v[3], int32_t t, int32_t b)
{
    const RKGfxMapVertex& top = v[t];
    const RKGfxMapVertex& bottom = v[b];
    // Rows are whole numbers the walk can count: any transform may give
    // vertices far off, infinite or NaN; such an edge is empty.
    constexpr float kRowLimit = 16777216.0f;
    const bool finite = top.y >= -kRowLimit && top.y <= kRowLimit && bottom.y >= -kRowLimit &&
                        bottom.y <= kRowLimit;
    y = finite ? static_cast<int32_t>(std::floor(top.y)) : 0;
    height = finite ? static_cast<int32_t>(std::ceil(bottom.y)) - y : 0;
    x = top.x;
    z = top.z;
    oneOverZ = g.oneOverZ[t];
    uOverZ = g.uOverZ[t];
    vOverZ = g.vOverZ[t];
    oneOverZdX = g.dOneOverZdX;
    uOverZdX = g.dUOverZdX;
    vOverZdX = g.dVOverZdX;
    float dy = bottom.y - top.y;
    if (!finite || !(dy > 0.001f)) {
        height = 0;
        return;
    }
    xStep = (bottom.x - top.x) / dy;
    zStep = (bottom.z - top.z) / dy;
    float p = float(y) - top.y;
    z = top.z + p * zStep;
    oneOverZ = g.oneOverZ[t] + p * g.dOneOverZdY;
    uOverZ = double(g.uOverZ[t]) + double(p * g.dUOverZdY);
    vOverZ = double(g.vOverZ[t]) + double(p * g.dVOverZdY);
    oneOverZStep = xStep * g.dOneOverZdX + g.dOneOverZdY;
    uOverZStep = double(xStep * g.dUOverZdX + g.dUOverZdY);
    vOverZStep = double(xStep * g.dVOverZdX + g.dVOverZdY);
}

void RKGfxMapEdge::Step()
{
    x += xStep;
    z += zStep;
    oneOverZ += oneOverZStep;
    uOverZ += uOverZStep;
    vOverZ += vOverZStep;
    ++y;
    --height;
}

void RKGfxMapEdge::Advance(int32_t n)
{
    x += float(n) * xStep;
    oneOverZ += float(n) * oneOverZStep;
    uOverZ += double(n) * uOverZStep;
    vOverZ += double(n) * vOverZStep;
    y += n;
    height -= n;
}

RKGfxMapWalk::RKGfxMapWalk(RKGfxSpanContext* context, RKGfxSpanRoutine routine)
    : m_context(context), m_routine(routine)
{
    m_count = context->points ? context->points->GetTriangleCount() : 0;
    m_chunk.reserve(16);
    // A linear gradient along u reads nothing of v, and one along v nothing
    // of u: rows of a shape's straight sides start from the same place and
    // draw the same full spans.
    // (Only a gradient routine's parameters are gradient parameters.)
    const int32_t bytes = gRowRepeats ? RKGradientSpans::OpaqueLinearBytes(routine, &m_repeatAlpha) : 0;
    const auto* params = bytes ? static_cast<const RKGfxGradientParams*>(context->params) : nullptr;
    if (params && context->mappingClass != RK_MAP_PERSPECTIVE && (params->slope == 0 || params->inverseSlope == 0) &&
        (!m_repeatAlpha || context->destAlphaBits)) {
        m_repeatBytes = bytes;
        m_repeatAxis = params->slope == 0 ? 0 : 1;
    }
}

bool RKGfxMapWalk::Fetch()
{
    for (;;) {
        if (m_index >= m_count) {
            if (m_index == m_count && m_count > 0 && m_middleBottom && m_topBottom) {
                if (m_middleIsLeft) {
                    m_left = m_middleBottom;
                    m_right = m_topBottom;
                } else {
                    m_left = m_topBottom;
                    m_right = m_middleBottom;
                }
                m_lastLine = m_middleBottom->y + m_middleBottom->height;
                ++m_index;
                return m_topBottom->height > 0;
            }
            return false;
        }
        RKGfxMapVertex v[3];
        RKFloatPoint s[3];
        if (!m_context->points->GetTriangle(m_index, v, s))
            return false;
        m_previous[0] = m_topBottom;
        m_previous[1] = m_topMiddle;
        m_previous[2] = m_middleBottom;
        m_previousMiddleIsLeft = m_middleIsLeft;
        const bool first = !m_topMiddle;

        int32_t top, middle, bottom, cm, cb;
        const float y0 = v[0].y, y1 = v[1].y, y2 = v[2].y;
        if (y0 < y1) {
            if (y2 < y0) {
                top = 2, middle = 0, bottom = 1, cm = 0, cb = 1;
            } else {
                top = 0;
                if (y1 < y2)
                    middle = 1, bottom = 2, cm = 1, cb = 2;
                else
                    middle = 2, bottom = 1, cm = 2, cb = 1;
            }
        } else {
            if (y2 < y1) {
                top = 2, middle = 1, bottom = 0, cm = 1, cb = 0;
            } else {
                top = 1;
                if (y0 < y2)
                    middle = 0, bottom = 2, cm = 3, cb = 2;
                else
                    middle = 2, bottom = 0, cm = 2, cb = 3;
            }
        }
        m_middleIsLeft = cm > cb ? 1 : 0;
        m_gradients = std::make_unique<RKGfxMapGradients>(v, s);
        m_topBottom = std::make_shared<RKGfxMapEdge>(*m_gradients, v, top, bottom);
        m_topMiddle = std::make_shared<RKGfxMapEdge>(*m_gradients, v, top, middle);
        m_middleBottom = std::make_shared<RKGfxMapEdge>(*m_gradients, v, middle, bottom);

        if (first) {
            if (m_middleIsLeft) {
                m_left = m_topMiddle;
                m_right = m_topBottom;
            } else {
                m_left = m_topBottom;
                m_right = m_topMiddle;
            }
        } else if (m_left == m_previous[1]) {
            m_left = m_middleIsLeft ? m_topMiddle : m_topBottom;
        } else {
            m_right = m_middleIsLeft ? m_topBottom : m_topMiddle;
        }
        m_lastLine = m_topMiddle->y + m_topMiddle->height;
        ++m_index;
        if (m_topMiddle->height > 0)
            return true;
    }
}

void RKGfxMapWalk::LineStep(void* user, RKGfxSpanLine* line)
{
    auto* walk = static_cast<RKGfxMapWalk*>(user);
    if (!walk->m_left && !walk->Fetch())
        return;
    if (!walk->m_left || !walk->m_right)
        return;
    if (line->y < walk->m_left->y)
        return;
    if (line->y != walk->m_left->y) {
        while (line->y > walk->m_lastLine) {
            if (!walk->Fetch())
                return;
        }
        if (line->y > walk->m_left->y)
            walk->m_left->Advance(line->y - walk->m_left->y);
        if (line->y > walk->m_right->y)
            walk->m_right->Advance(line->y - walk->m_right->y);
    }
    RKGfxSpanContext* c = walk->m_context;
    c->lineFlag = walk->m_left->y < line->y ? 1 : 0;
    if (c->destBits)
        c->destRow = c->destBits->GetPixelAddress(0, walk->m_left->y);
    if (c->destAlphaBits)
        c->destAlphaRow = c->destAlphaBits->GetPixelAddress(0, walk->m_left->y);
    try {
        walk->Emit(line);
    } catch (...) {
        // The line is lost; the walk goes on with the next one.
    }
    walk->m_left->Step();
    if (walk->m_right != walk->m_left)
        walk->m_right->Step();
}

void RKGfxMapWalk::LineRows(void* user, RKGfxSpanLine* line, int32_t rows)
{
    RKGfxSpanLine row = *line;
    for (int32_t i = 0; i < rows; ++i, ++row.y)
        LineStep(user, &row);
}

void RKGfxMapWalk::Call(RKGfxSpanLine* line, float u, float v, float du, float dv)
{
    // A row copied from the last stands for its call.
    ++m_calls;
    if (m_repeatBytes == 0) {
        m_routine(m_context, line, u, v, &du, &dv);
        return;
    }
    if (RepeatsLastRow(line, u, v, du, dv)) {
        const size_t b = size_t(m_repeatBytes);
        for (int32_t i = 0; i < line->count; ++i) {
            const RKGfxSpan& span = line->spans[i];
            const int32_t n = span.x1 - span.x0;
            if (span.kind != 1 || n <= 0)
                continue;
            std::memcpy(m_context->destRow + size_t(span.x0) * b, m_lastRow + size_t(span.x0) * b, size_t(n) * b);
            if (m_repeatAlpha)
                std::memcpy(m_context->destAlphaRow + span.x0, m_lastAlphaRow + span.x0, size_t(n));
        }
        m_lastRow = m_context->destRow;
        m_lastAlphaRow = m_context->destAlphaRow;
        return;
    }
    m_routine(m_context, line, u, v, &du, &dv);
    KeepLastRow(line, u, v, du, dv);
}

// The same spans from the same start, step and column along the gradient's
// coordinate: the routine would work out the same positions for every pixel.
bool RKGfxMapWalk::RepeatsLastRow(const RKGfxSpanLine* line, float u, float v, float du, float dv)
{
    if (line->count != m_lastCount || m_context->originX != m_lastOrigin)
        return false;
    uint32_t start, step;
    std::memcpy(&start, m_repeatAxis == 0 ? &u : &v, 4);
    std::memcpy(&step, m_repeatAxis == 0 ? &du : &dv, 4);
    if (start != m_lastStart || step != m_lastStep)
        return false;
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& a = line->spans[i];
        const RKGfxSpan& b = m_lastSpans[i];
        if (a.x0 != b.x0 || a.x1 != b.x1 || a.kind != b.kind)
            return false;
    }
    return true;
}

// Only a row of full spans is kept: a coverage span blends with what its
// row holds.
void RKGfxMapWalk::KeepLastRow(const RKGfxSpanLine* line, float u, float v, float du, float dv)
{
    m_lastCount = -1;
    if (line->count > kKeptSpans)
        return;
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& span = line->spans[i];
        if (span.kind == 2 && span.x1 > span.x0)
            return;
        m_lastSpans[i] = span;
    }
    m_lastCount = line->count;
    m_lastOrigin = m_context->originX;
    std::memcpy(&m_lastStart, m_repeatAxis == 0 ? &u : &v, 4);
    std::memcpy(&m_lastStep, m_repeatAxis == 0 ? &du : &dv, 4);
    m_lastRow = m_context->destRow;
    m_lastAlphaRow = m_context->destAlphaRow;
}

void RKGfxMapWalk::Emit(RKGfxSpanLine* line)
{
    if (!m_routine || line->count <= 0)
        return;
    const RKGfxMapEdge& A = *m_left;
    const RKGfxMapEdge& B = *m_right;
    // An edge far off (or NaN) still gives a column the routines can
    // subtract from a pixel's.
    constexpr float kColumnLimit = 1073741824.0f;
    m_context->originX =
        A.x == A.x ? static_cast<int32_t>(std::nearbyint(std::clamp(A.x, -kColumnLimit, kColumnLimit))) : 0;
    switch (m_context->mappingClass) {
    case RK_MAP_ONE_TO_ONE:
        Call(line, float(A.uOverZ), float(A.vOverZ), 1.0f, 0.0f);
        return;
    case RK_MAP_AFFINE:
    case RK_MAP_UNIFORM_DEPTH: {
        double au = A.uOverZ, av = A.vOverZ, bu = B.uOverZ, bv = B.vOverZ;
        if (m_context->mappingClass == RK_MAP_UNIFORM_DEPTH) {
            au *= A.z, av *= A.z, bu *= B.z, bv *= B.z;
        }
        float w = B.x - A.x;
        if (w == 0.0f)
            w = 0.001f;
        float du = float((bu - au) / w);
        float dv = float((bv - av) / w);
        float ax = A.x + 0.5f;
        float f = 1.0f - (ax - std::floor(ax));
        Call(line, float(au) + f * du, float(av) + f * dv, du, dv);
        return;
    }
    default:
        break;
    }

    // Perspective: exact values every 16 pixels, linear between.
    const RKGfxMapGradients& G = *m_gradients;
    const int32_t xs = line->spans[0].x0;
    const int32_t xe = line->spans[line->count - 1].x1;
    const float s = float(xs) - A.x;
    float oz = A.oneOverZ + s * G.dOneOverZdX;
    double uz = A.uOverZ + double(s * G.dUOverZdX);
    double vz = A.vOverZ + double(s * G.dVOverZdX);
    float u = float(uz / oz);
    float v = float(vz / oz);
    float noz = oz + 16.0f * G.dOneOverZdX;
    double nuz = uz + double(16.0f * G.dUOverZdX);
    double nvz = vz + double(16.0f * G.dVOverZdX);
    RKGfxSpanLine chunkLine = *line;
    int32_t next = 0;
    int32_t start = line->spans[0].x0;
    int32_t kind = line->spans[0].kind;
    const int32_t chunks = (xe > xs ? (xe - xs) / 16 : 0) + 1;
    int32_t cx = xs;
    for (int32_t k = 0; k < chunks; ++k, cx += 16) {
        const int32_t e = std::min(cx + 16, xe);
        m_chunk.clear();
        auto add = [this](int32_t a, int32_t b, int32_t kd) {
            if (b > a && m_chunk.size() < 16)
                m_chunk.push_back(RKGfxSpan{a, b, kd});
        };
        while (next < line->count) {
            const RKGfxSpan& sp = line->spans[next];
            if (sp.x1 <= e) {
                add(start, sp.x1, kind);
                ++next;
                bool exact = sp.x1 == e;
                if (next < line->count) {
                    start = line->spans[next].x0;
                    kind = line->spans[next].kind;
                }
                if (exact)
                    break;
            } else if (start < e) {
                add(start, cx + 16, kind);
                start = cx + 16;
                break;
            } else {
                break;
            }
        }
        float u2 = float(nuz / noz);
        float v2 = float(nvz / noz);
        float du = (u2 - u) * 0.0625f;
        float dv = (v2 - v) * 0.0625f;
        m_context->originX = cx;
        chunkLine.spans = m_chunk.data();
        chunkLine.count = int32_t(m_chunk.size());
        Call(&chunkLine, u, v, du, dv);
        u = u2;
        v = v2;
        noz += 16.0f * G.dOneOverZdX;
        nuz += double(16.0f * G.dUOverZdX);
        nvz += double(16.0f * G.dVOverZdX);
    }
}
