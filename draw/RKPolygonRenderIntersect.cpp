#include "draw/RKPolygonRenderIntersect.h"

#include <utility>

#include "rklib2/RKVector/RKSaturate.h"

RKPolygonRenderIntersect::RKPolygonRenderIntersect() = default;

RKPolygonRenderIntersect::~RKPolygonRenderIntersect() = default;

bool RKPolygonRenderIntersect::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKPolygonRenderIntersect))
        return Answer(static_cast<IRKPolygonRenderIntersect*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKPolygonRenderIntersect::Reserve(int32_t, int32_t, int32_t, int32_t)
{
    if (m_bytesNeeded > m_bytes.size())
        m_bytes.assign(m_bytesNeeded + 1, 0);
}

void RKPolygonRenderIntersect::ReserveSpans(int32_t edgeCount)
{
    RKPolygonRenderBase::ReserveSpans(edgeCount);
    m_bytesNeeded = edgeCount > 0 ? static_cast<size_t>(edgeCount) : 0;
    m_bytes.assign(m_bytesNeeded, 0);
}

bool RKPolygonRenderIntersect::StepEdges(const int32_t* kind, const float* y, const float* step, void* context)
{
    m_scanY = *y;
    return RKPolygonRenderBase::StepEdges(kind, y, step, context);
}

RKPolygonRenderIntersect::RunRecord& RKPolygonRenderIntersect::Run(int32_t run)
{
    const size_t index = run < 0 ? 0 : static_cast<size_t>(run);
    if (index >= m_runs.size())
        m_runs.resize(index + 1);
    return m_runs[index];
}

const RKPolygonRenderIntersect::RunRecord* RKPolygonRenderIntersect::GetRun(int32_t run) const
{
    if (run < 0 || static_cast<size_t>(run) >= m_runs.size())
        return nullptr;
    return &m_runs[static_cast<size_t>(run)];
}

void RKPolygonRenderIntersect::AppendPoint(int32_t run, float x, float y)
{
    RunRecord& r = Run(run);
    r.x.push_back(RKSaturate(x));
    r.y.push_back(RKSaturate(y));
    ++r.count;
}

void RKPolygonRenderIntersect::ProcessEdge(PolygonEdge* edge, const float*, const int32_t*, void*)
{
    const PolygonVertexEvent& e = m_event;
    PolygonEdge* a = e.ending;
    PolygonEdge* b = e.starting;
    switch (e.kind) {
    case 2:
        if (a && b) {
            RunRecord& first = Run(a->run);
            RunRecord& second = Run(b->run);
            first.partner = b->run;
            second.partner = a->run;
            first.joined = second.joined = 0;
            first.count = second.count = 0;
            first.x.clear();
            first.y.clear();
            AppendPoint(a->run, edge->vertexX, m_scanY);
        }
        break;
    case 3:
        if (a && b) {
            AppendPoint(a->run, edge->vertexX, m_scanY);
            Run(a->run).joined = b->run;
            Run(b->run).joined = a->run;
        }
        break;
    default:
        AppendPoint(edge->run, edge->vertexX, m_scanY);
        break;
    }
    m_lastTag = edge->tag;
}

void RKPolygonRenderIntersect::OnCrossing()
{
    if (m_crossLeft && m_crossRight && m_crossLeft->tag != m_crossRight->tag)
        std::swap(m_crossLeft->run, m_crossRight->run);
}

IRKUnknown* RKCreatePolygonRenderIntersect(void*)
{
    return static_cast<IRKPolygonRenderIntersect*>(new RKPolygonRenderIntersect());
}
