#pragma once
// The sweep shared by the scan-converting renderers: moves a scan position
// down through vertices, crossings and (in mode 0) pixel rows, and hands
// each step's active edges in x order, filtered by the fill rule, to the
// derived renderer.
#include <cstdint>
#include <vector>

#include "draw/RKPolygonEdgeProcessor.h"
#include "rklib2/RKGfxLib2/RKGfxSpanLine.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKPolygonRenderBase : public virtual IRKUnknown {
protected:
    ~IRKPolygonRenderBase() = default;
};

// Step kinds of mode 0.
enum : int32_t {
    RK_STEP_FIRST_PIECE = 1,
    RK_STEP_LAST_PIECE = 2,
    RK_STEP_WHOLE_ROW = 4,
    RK_STEP_MIDDLE_PIECE = 8,
};

class RKPolygonRenderBase : public RKPolygonEdgeProcessor, public virtual IRKPolygonRenderBase {
public:
    using Section = RKGfxSpan;

    RKPolygonRenderBase();
    ~RKPolygonRenderBase() override;

    // The context's first field is the fill rule: 0 even-odd, 1 nonzero.
    virtual bool FindCrossing(const float* y, float* step);
    virtual void Sweep(PolygonEdge* edges, int32_t count, void* context, const int32_t* mode, const float* stepSize);
    virtual bool StepEdges(const int32_t* kind, const float* y, const float* step, void* context);
    virtual void ProcessEdge(PolygonEdge* edge, const float* step, const int32_t* kind, void* context) = 0;
    virtual void OnCrossing() {}
    // Hands on once more, as row y, the whole row just stepped: the sweep asks
    // this for rows it knows to be the same (every active edge upright, no
    // vertex before the row's end). False when the renderer cannot.
    virtual bool RepeatRow(float y, void* context);
    // After the last row of a run of repeats, before anything moves on.
    virtual void EndRepeats(void* context) { (void)context; }
    virtual void ReserveSpans(int32_t edgeCount);

    void SetWholeClip(bool wholeClip) { m_wholeClip = wholeClip ? 1 : 0; }

protected:
    RKRect m_bounds;
    uint8_t m_firstEdge = 0;
    uint8_t m_wholeClip = 0;
    uint8_t m_crossed = 0;
    std::vector<Section> m_sections;
    int32_t m_sectionCount = 0;
    PolygonVertexEvent m_event;
    // Edges of this tag are never made active: the derived renderer steps
    // them itself (-1: every edge is stepped).
    int32_t m_unsteppedTag = -1;

private:
    void SwapRemembered();
    void Resort();
};
