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
    // The same over rows one after another of one line, each as LineStep
    // takes it.
    static void LineRows(void* walk, RKGfxSpanLine* line, int32_t rows);
    static RKGfxLineRowsCallback RowsFormOf(RKGfxLineCallback routine)
    {
        return routine == &LineStep ? &LineRows : nullptr;
    }

    int32_t GetRoutineCalls() const { return m_calls; }
    // Whether a row that repeats the last one copies its bytes (the same
    // bytes either way; off only to compare the two).
    static void SetRowRepeats(bool on);

private:
    using Edge = std::shared_ptr<RKGfxMapEdge>;
    bool Fetch();
    void Emit(RKGfxSpanLine* line);
    void Call(RKGfxSpanLine* line, float u, float v, float du, float dv);
    // The last row of an opaque linear gradient: where its full spans start
    // along the gradient, and where its bytes are.
    bool RepeatsLastRow(const RKGfxSpanLine* line, float u, float v, float du, float dv);
    void KeepLastRow(const RKGfxSpanLine* line, float u, float v, float du, float dv);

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
    // Bytes a pixel of an opaque linear gradient's rows (0: none), the
    // coordinate it follows (0 u, 1 v), and whether it writes a plane.
    int32_t m_repeatBytes = 0;
    int32_t m_repeatAxis = 0;
    bool m_repeatAlpha = false;
    static constexpr int32_t kKeptSpans = 8;
    int32_t m_lastCount = -1; // -1: no row kept
    RKGfxSpan m_lastSpans[kKeptSpans];
    int32_t m_lastOrigin = 0;
    uint32_t m_lastStart = 0, m_lastStep = 0;
    uint8_t* m_lastRow = nullptr;
    uint8_t* m_lastAlphaRow = nullptr;
};
