#pragma once
// The core of the scan-converting renderers: the edge table built from the
// inputs of one render (polygons and clip regions), the vertex order by y,
// the active edge list and the crossings of neighbouring active edges.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKArray2.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKGfxTransformChain;
class RKGfxRegion;
class IRKPolygon;

class IRKPolygonEdgeProcessor : public virtual IRKUnknown {
protected:
    ~IRKPolygonEdgeProcessor() = default;
};

struct PolygonRenderInput {
    int32_t kind = 0; // 0 polygon, 1 region; others add no edges
    void* object = nullptr;
    int32_t tag = 0;
};

struct PolygonEdge {
    uint8_t inactive;
    float x;
    float top;
    float bottom;
    float slope;
    int32_t next;
    int32_t tag;
    int32_t direction;
    float steepness;
    int32_t run;
    float vertexY;
    float vertexX;
    uint8_t horizontal;
    PolygonEdge* nextActive;
};

struct PolygonVertexEvent {
    int32_t kind = 0; // 0 A starts B ends, 1 A ends B starts, 2 both start, 3 both end
    PolygonEdge* ending = nullptr;
    PolygonEdge* starting = nullptr;
};

class RKPolygonEdgeProcessor : public RKUnknown, public virtual IRKPolygonEdgeProcessor {
public:
    // Coordinates are kept within this range: beyond it float steps lose
    // whole pixels and slopes overflow.
    static constexpr float kCoordinateLimit = 67108864.0f;

    RKPolygonEdgeProcessor();
    ~RKPolygonEdgeProcessor() override;

    // Builds the table and the vertex order; answers the number of edges.
    int32_t BuildEdges(RKArray2<PolygonRenderInput, 10>& inputs, const RKGfxTransformChain* transform);
    void OnVertex(int32_t index, const float* y, PolygonVertexEvent& event);

    PolygonEdge* GetEdges() { return m_edges.data(); }
    PolygonEdge* GetActiveHead() const { return m_active; }
    const int32_t* GetVertexOrder() const { return m_order.data(); }

protected:
    // The pieces of BuildEdges: one input's edges from index s on (answers
    // the new count), then the vertex order over s edges.
    int32_t AddInputEdges(const PolygonRenderInput& input, const RKGfxTransformChain* transform, int32_t s);
    void SortVertices(int32_t s);
    // The union of every point of the polygon inputs since the last reset
    // (after transform and snapping); false when none was seen.
    bool GetShapeBounds(RKFloatRect& out) const;
    void ResetShapeBounds() { m_shapeSeen = false; }

    void InsertActive(PolygonEdge* edge, bool byStartSlope);
    void UnlinkActive(PolygonEdge* edge);

    std::vector<PolygonEdge> m_edges;
    int32_t m_edgeCount = 0;
    std::vector<float> m_pointX;
    std::vector<float> m_pointY;
    std::vector<int32_t> m_order;
    std::vector<float> m_orderKeys;
    std::vector<float> m_curveX;
    std::vector<float> m_curveY;
    PolygonEdge* m_active = nullptr;
    PolygonEdge* m_crossBefore = nullptr;
    PolygonEdge* m_crossLeft = nullptr;
    PolygonEdge* m_crossRight = nullptr;
    int32_t m_runCounter = 0;
    uint8_t m_resort = 0;
    float m_lastY = 0.0f;

private:
    PolygonEdge& EdgeAt(int32_t index);
    int32_t AddPolygonEdges(IRKPolygon* polygon, int32_t tag, const RKGfxTransformChain* transform, int32_t s);
    int32_t AddRegionEdges(const RKGfxRegion* region, int32_t tag, int32_t s);
    void NoteShapePoint(float x, float y);

    RKFloatRect m_shapeBounds;
    bool m_shapeSeen = false;
};
