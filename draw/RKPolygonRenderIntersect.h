#pragma once
// The crossover renderer, left unfinished: it can be made and its steps
// collect run points, but none of its operations starts a sweep.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKPolygonRenderers.h"
#include "draw/RKPolygonRenderBase.h"

class RKPolygonRenderIntersect : public RKPolygonRenderBase, public virtual IRKPolygonRenderIntersect {
public:
    struct CrossoverItem {
        int32_t first = 0, second = 0;
        float x = 0, y = 0;
    };
    struct RunRecord {
        int32_t partner = 0;
        int32_t joined = 0;
        std::vector<int32_t> x;
        std::vector<int32_t> y;
        int32_t count = 0;
    };

    RKPolygonRenderIntersect();
    ~RKPolygonRenderIntersect() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Reserve(int32_t a, int32_t b, int32_t c, int32_t d) override;
    void ReserveSpans(int32_t edgeCount) override;
    bool StepEdges(const int32_t* kind, const float* y, const float* step, void* context) override;
    void ProcessEdge(PolygonEdge* edge, const float* step, const int32_t* kind, void* context) override;
    void OnCrossing() override;

    const RunRecord* GetRun(int32_t run) const;
    size_t GetByteTableSize() const { return m_bytes.size(); }
    int32_t GetLastTag() const { return m_lastTag; }

private:
    RunRecord& Run(int32_t run);
    void AppendPoint(int32_t run, float x, float y);

    std::vector<CrossoverItem> m_crossovers; // nothing fills it
    std::vector<RunRecord> m_runs;
    std::vector<uint8_t> m_bytes;
    size_t m_bytesNeeded = 0;
    int32_t m_lastTag = 0;
    float m_scanY = 0.0f;
};

IRKUnknown* RKCreatePolygonRenderIntersect(void* argument);
