#pragma once
// Region strips wholly inside a polygon: the sweep's bands are walked with a
// grid of strips of fixed height; each inside run narrows a record per run
// until a strip is complete, which then goes into the region.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKPolygonRenderers.h"
#include "draw/RKPolygonRenderBase.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

class RKPolygonRenderStrips : public RKPolygonRenderBase, public virtual IRKPolygonRenderStrips {
public:
    struct StripRecord {
        int32_t left = 0;
        int32_t right = 0;
        int32_t leftRun = 0;
        int32_t rightRun = 0;
        uint8_t valid = 0;
        int32_t band = -2; // the band that last narrowed the record
    };

    RKPolygonRenderStrips();
    ~RKPolygonRenderStrips() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool Render(IRKPolygon* polygon, const RKGfxTransformChain* transform, RKGfxRegion* region,
                int32_t minimumWidth, int32_t stripHeight, uint8_t winding) override;

    bool StepEdges(const int32_t* kind, const float* y, const float* step, void* context) override;
    void ProcessEdge(PolygonEdge* edge, const float* step, const int32_t* kind, void* context) override;

private:
    struct Range {
        int32_t left, right, leftRun, rightRun;
    };
    Range InnerRange(const PolygonEdge* left, const PolygonEdge* right, float a, float b) const;
    StripRecord* Narrow(int32_t run, const Range& range, bool start);

    std::vector<StripRecord> m_strips;
    uint8_t m_firstBand = 1;
    uint8_t m_runFound = 0;
    uint8_t m_inShape = 0, m_inClip = 0;
    uint8_t m_inShapeBefore = 0, m_inClipBefore = 0;
    int32_t m_stripTop = 0;
    int32_t m_stripBottom = 0;
    float m_bandTop = 0.0f;
    float m_bandHeight = 0.0f;
    PolygonEdge* m_runLeft = nullptr;
    int32_t m_minimumWidth = 0;
    int32_t m_stripHeight = 0;
    // Strips added by this render; a render adds at most kMaxStrips.
    int32_t m_stripsAdded = 0;
    // Bands handed on, counted; a band the sweep steps over without handing
    // it on breaks every record, so no strip spans an unchecked band.
    int32_t m_band = 0;
    float m_bandEnd = 0.0f;
    RKGfxRegion m_clip;
};

IRKUnknown* RKCreatePolygonRenderStrips(void* argument);
