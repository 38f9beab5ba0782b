#include "draw/RKPolygonRenderStrips.h"

#include <algorithm>
#include <cmath>

#include "rklib2/RKVector/RKSaturate.h"

namespace RKPolygonRenderStripsDetail {

// A render adds at most this many strips: huge or degenerate shapes
// cannot ask for an unbounded region.
constexpr int32_t kMaxStrips = 4096;

struct Context {
    int32_t fillRule; // first, as the base reads it
    RKGfxRegion* region;
};

} // namespace RKPolygonRenderStripsDetail

using namespace RKPolygonRenderStripsDetail;

RKPolygonRenderStrips::RKPolygonRenderStrips() : m_strips(100) {}

RKPolygonRenderStrips::~RKPolygonRenderStrips() = default;

bool RKPolygonRenderStrips::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKPolygonRenderStrips))
        return Answer(static_cast<IRKPolygonRenderStrips*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

bool RKPolygonRenderStrips::Render(IRKPolygon* polygon, const RKGfxTransformChain* transform, RKGfxRegion* region,
                                   int32_t minimumWidth, int32_t stripHeight, uint8_t winding)
{
    if (!region)
        return false;
    if (!polygon || stripHeight <= 0)
        return !region->IsEmpty();
    m_clip.SetInfinite();
    RKArray2<PolygonRenderInput, 10> inputs;
    inputs.SetSize(2);
    inputs[0] = {0, polygon, 0};
    inputs[1] = {1, &m_clip, 1};
    const int32_t count = BuildEdges(inputs, transform);
    const size_t need = 2 * static_cast<size_t>(count) + 1;
    if (m_strips.size() < need)
        m_strips.resize(need);
    for (StripRecord& r : m_strips)
        r = StripRecord();
    Context context{winding ? 1 : 0, region};
    m_minimumWidth = minimumWidth;
    m_stripHeight = stripHeight;
    m_stripsAdded = 0;
    m_firstBand = 1;
    m_runFound = 0;
    m_band = 0;
    m_bandEnd = -INFINITY;
    const int32_t mode = 1;
    const float stepSize = 1.0f;
    Sweep(GetEdges(), count, &context, &mode, &stepSize);
    return !region->IsEmpty();
}

bool RKPolygonRenderStrips::StepEdges(const int32_t* kind, const float* y, const float* step, void* context)
{
    m_inShape = m_inClip = m_inShapeBefore = m_inClipBefore = 0;
    const int32_t h = m_stripHeight;
    if (m_firstBand) {
        m_stripTop = RKSaturate(std::ceil(static_cast<double>(*y))) + (h >> 2);
        m_stripBottom = m_stripTop + h;
    } else {
        while (m_stripBottom <= *y && m_stripBottom < INT32_MAX - h)
            m_stripBottom += h;
        m_stripTop = m_stripBottom - h;
    }
    // A band the sweep stepped over (where edges cross) was never looked at.
    m_band += *y > m_bandEnd && m_bandEnd != -INFINITY ? 2 : 1;
    m_bandTop = *y;
    m_bandHeight = *step;
    m_bandEnd = *y + *step;
    m_runFound = 0;
    RKPolygonRenderBase::StepEdges(kind, y, step, context);
    if (m_runFound)
        m_firstBand = 0;
    return true;
}

RKPolygonRenderStrips::Range RKPolygonRenderStrips::InnerRange(const PolygonEdge* left, const PolygonEdge* right,
                                                               float a, float b) const
{
    double xl = static_cast<double>(left->x) + a * static_cast<double>(left->slope);
    double xr = static_cast<double>(right->x) + a * static_cast<double>(right->slope);
    const double n = static_cast<double>(b) - a + 1.0;
    // The range holds over the rows down to one below b.
    if (left->slope > 0)
        xl += left->slope * n;
    if (right->slope < 0)
        xr += right->slope * n;
    return {RKSaturate(xl, RKRounding::Ceiling), RKSaturate(xr, RKRounding::Floor), left->run, right->run};
}

RKPolygonRenderStrips::StripRecord* RKPolygonRenderStrips::Narrow(int32_t run, const Range& range, bool start)
{
    if (run < 0 || static_cast<size_t>(run) >= m_strips.size())
        return nullptr;
    StripRecord& r = m_strips[static_cast<size_t>(run)];
    const int64_t minimum = m_minimumWidth;
    if (start) {
        r.left = range.left;
        r.right = range.right;
        r.leftRun = range.leftRun;
        r.rightRun = range.rightRun;
        r.valid = int64_t(r.right) - r.left >= minimum ? 1 : 0;
    } else if (r.valid) {
        // Continuity: the record must have been narrowed in this band or the
        // one just before, between the same two runs.
        if ((r.band != m_band && r.band != m_band - 1) || r.rightRun != range.rightRun) {
            r.valid = 0;
        } else {
            r.left = std::max(r.left, range.left);
            r.right = std::min(r.right, range.right);
            r.valid = int64_t(r.right) - r.left >= minimum ? 1 : 0;
        }
    }
    r.band = m_band;
    return r.valid ? &r : nullptr;
}

void RKPolygonRenderStrips::ProcessEdge(PolygonEdge* edge, const float*, const int32_t*, void* context)
{
    auto* ctx = static_cast<Context*>(context);
    if (edge->tag == 0)
        m_inShape ^= 1;
    else
        m_inClip ^= 1;
    if (m_inShape && m_inClip) {
        m_runLeft = edge;
    } else if (m_inShapeBefore && m_inClipBefore && m_runLeft) {
        m_runFound = 1;
        const int32_t h = m_stripHeight;
        int64_t s0 = m_stripTop, s1 = m_stripBottom;
        bool start = m_firstBand != 0;
        const double top = m_bandTop, height = m_bandHeight;
        const int32_t run = m_runLeft->run;
        for (int guard = 0; guard < 1 << 20 && m_stripsAdded < kMaxStrips; ++guard) {
            // Each strip of the walk starts where the last one ended.
            const float off = static_cast<float>(std::max(0.0, static_cast<double>(s0) - top));
            if (!(height > off))
                break;
            {
                if (static_cast<double>(s1) <= top + height) {
                    const float t = static_cast<float>(static_cast<double>(s1) - top);
                    if (StripRecord* r = Narrow(run, InnerRange(m_runLeft, edge, off, t), start)) {
                        ctx->region->UnionRect(RKRect(r->left, static_cast<int32_t>(s0), r->right,
                                                      static_cast<int32_t>(s1)));
                        ++m_stripsAdded;
                        r->valid = 0;
                    }
                    Narrow(run, InnerRange(m_runLeft, edge, t, t), true);
                    s0 = s1;
                    s1 += h;
                    start = false;
                } else {
                    Narrow(run, InnerRange(m_runLeft, edge, off, static_cast<float>(height)), start);
                    break;
                }
            }
        }
    }
    m_inShapeBefore = m_inShape;
    m_inClipBefore = m_inClip;
}

IRKUnknown* RKCreatePolygonRenderStrips(void*)
{
    return static_cast<IRKPolygonRenderStrips*>(new RKPolygonRenderStrips());
}
