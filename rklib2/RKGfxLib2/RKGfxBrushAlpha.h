#pragma once
// The alpha brush: locks the target's alpha plane (and a mask) and lets the
// renderer call one of the per-line plane routines for every scan line. The
// colour pixels are never touched.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxBrush.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSpanLine.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxFillAlpha;
class RKGfxPixelBuffer;

// What the line routines work on; valid during one fill operation.
struct RKGfxAlphaContext {
    RKGfxPixelBuffer* maskBits = nullptr;
    RKGfxPixelBuffer* alphaBits = nullptr;
    // The locked area: every routine stays inside it.
    RKRect area;
    int32_t areaHeight = 0;
    // The plane stores 255 - alpha.
    uint8_t invertedPlane = 0;
    RKGfxFillAlpha* fill = nullptr;
    // 1: the processor has the SSE2 set, runs go sixteen bytes a step; 2: it
    // has AVX2 too, and long adds go thirty-two; the same results either way.
    uint8_t vector = 0;
};

// The widest of those steps this processor runs.
uint8_t RKGfxAlphaVectorLevel();

class IRKGfxBrushAlpha : public virtual IRKGfxBrush {
protected:
    ~IRKGfxBrushAlpha() = default;
};

class RKGfxBrushAlpha : public RKGfxBrush, public virtual IRKGfxBrushAlpha {
public:
    RKGfxBrushAlpha() = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Answer false and draw nothing without a plane, a fill of this kind or,
    // for the mask-reading forms, a mask.
    bool FillTransformed(IRKGfxDrawTarget* target, IRKPolygon* polygon, uint8_t option,
                         const RKGfxTransformChain* transform, const RKGfxDrawRequest* request, IRKAlphaSurface* mask,
                         const RKPoint* maskOffset) override;
    bool FillAt(IRKGfxDrawTarget* target, IRKAlphaSurface* mask, const RKPoint* offset,
                const RKGfxDrawRequest* request) override;
    void SetFill(RKInterfacePtr<IRKGfxFill>& fill) override;
    RKInterfacePtr<IRKGfxFill>& GetFill() override { return m_fill; }

    // By mode and sub-mode; null for other values.
    static RKGfxLineCallback SelectAlphaRoutine(const RKGfxFillAlpha* fill, bool mmx);

    // The line routines; the user value is an RKGfxAlphaContext.
    static void AddLine(void* user, RKGfxSpanLine* line);
    static void ReplaceLine(void* user, RKGfxSpanLine* line);
    static void IntersectLine(void* user, RKGfxSpanLine* line);
    static void IntersectLineMmx(void* user, RKGfxSpanLine* line);
    // Their forms for one line on many rows.
    static void IntersectRows(void* user, RKGfxSpanLine* line, int32_t rows);
    static void IntersectRowsMmx(void* user, RKGfxSpanLine* line, int32_t rows);
    // The rows form of a line routine above; null when it has none.
    static RKGfxLineRowsCallback RowsFormOf(RKGfxLineCallback routine);
    // The window form of a line routine (null when it has none): the add
    // as a window of coverage, the intersect as one of 16-bit weights.
    static const RKGfxLineWindowForm* WindowFormOf(RKGfxLineCallback routine);
    static void ThresholdLine(void* user, RKGfxSpanLine* line);

    const RKGfxAlphaContext& GetContext() const { return m_context; }

private:
    // Locks the plane and sets the area and the inverted flag; false
    // without a plane or with nothing of it to draw. self: the target cast
    // to a plane (null when it is not one).
    bool Begin(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, RKGfxPixelBuffer* alpha,
               RKGfxPixelBuffer* mask, RKGfxRegion& area,
               IRKAlphaSurface* self);

    RKGfxAlphaContext m_context;
};

IRKUnknown* RKCreateGfxBrushAlpha(void* argument);
