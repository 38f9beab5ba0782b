#pragma once
// One walk of a map brush's triangle strip: per scan line from the
// renderer, the edges of the current triangle give (u, v) at a reference
// column and their per-pixel steps for the span routine.
#include <cstdint>
#include <memory>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxMapPointData.h"
#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"

struct RKGfxMapGradients {
    float z[3];
    float oneOverZ[3];
    float uOverZ[3];
    float vOverZ[3];
    float dOneOverZdX, dOneOverZdY;
    float dUOverZdX, dUOverZdY;
    float dVOverZdX, dVOverZdY;

    RKGfxMapGradients(const RKGfxMapVertex v[3], const RKFloatPoint s[3]);
};

struct RKGfxMapEdge {
    float z = 0, zStep = 0;
    float oneOverZ = 0, oneOverZStep = 0, oneOverZdX = 0;
    double uOverZ = 0, uOverZStep = 0;
    float uOverZdX = 0;
    double vOverZ = 0, vOverZStep = 0;
    float vOverZdX = 0;
    float x = 0, xStep = 0;
    int32_t y = 0;
    int32_t height = 0;

    RKGfxMapEdge(const RKGfxMapGradients& g, const RKGfxMapVertex v[3], int32_t top, int32_t bottom);
    void Step();
    void Advance(int32_t n);
};

class RKGfxMapWalk {
public:
    RKGfxMapWalk(RKGfxSpanContext* context, RKGfxSpanRoutine routine);

    // The renderer's line callback over a walk.
    static void LineStep(void* walk, RKGfxSpanLine* line);

    int32_t GetRoutineCalls() const { return m_calls; }

private:
    using Edge = std::shared_ptr<RKGfxMapEdge>;
    bool Fetch();
    void Emit(RKGfxSpanLine* line);
    void Call(RKGfxSpanLine* line, float u, float v, float du, float dv);

    RKGfxSpanContext* m_context;
    RKGfxSpanRoutine m_routine;
    uint8_t m_middleIsLeft = 0;
    uint8_t m_previousMiddleIsLeft = 0;
    int32_t m_index = 0;
    int32_t m_count = 0;
    int32_t m_lastLine = -99999;
    // Edges stay alive while a side still uses them, however many triangles
    // the strip has.
    Edge m_topBottom, m_topMiddle, m_middleBottom;
    Edge m_previous[3];
    Edge m_left, m_right;
    std::unique_ptr<RKGfxMapGradients> m_gradients;
    // The pieces of one 16-pixel chunk: per walk, never more than the
    // chunk's 16 pixels can hold.
    std::vector<RKGfxSpan> m_chunk;
    int32_t m_calls = 0;
};
