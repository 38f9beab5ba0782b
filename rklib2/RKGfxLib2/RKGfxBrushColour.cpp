#include "rklib2/RKGfxLib2/RKGfxBrushColour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKPolygonRenderer.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxMaskPaint32.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/IRKPolygon.h"

namespace RKGfxBrushColourDetail {

struct Table {
    RKGfxColourSpanRoutine entries[RKGfxBrushColour::kTableSize];
    Table()
    {
        for (int h = 0; h < 2; ++h)
            for (int p = 0; p < 2; ++p)
                for (int m = 0; m < 6; ++m)
                    for (int d = 0; d < 4; ++d)
                        entries[h * 48 + p * 24 + m * 4 + d] = RKGfxGetColourSpanRoutine(m, d, p);
    }
};

const Table& TheTable()
{
    static const Table table;
    return table;
}

// The renderer keeps its work this far from the origin.
constexpr float kRectangleReach = 262144.0f;

bool WholePixel(float v)
{
    return std::fabs(v) <= kRectangleReach && v == std::floor(v); // NaN fails both
}

// One closed contour of four line points that, after the transform, is an
// axis-aligned rectangle on whole pixels. The renderer gives such a shape
// full coverage on exactly its pixels and nothing beside them, so its rows
// can go to the span routine without the sweep.
bool WholePixelRectangle(IRKPolygon* polygon, const RKGfxTransformChain* transform, RKRect& out)
{
    RKPolygonPosition position = polygon->GetHeadPosition();
    if (!position)
        return false;
    RKInterfacePtr<IRKContour> contour;
    polygon->GetNext(contour, &position);
    if (position || !contour)
        return false;
    float* xs = nullptr;
    float* ys = nullptr;
    uint8_t* types = nullptr;
    int32_t count = 0;
    contour->GetArrays(&xs, &ys, &types, &count);
    if (count != 4 || !xs || !ys || !types)
        return false;
    if (types[0] != RK_POINT_CLOSED_START && types[0] != RK_POINT_OPEN_START)
        return false;
    for (int32_t i = 1; i < 4; ++i)
        if (types[i] != RK_POINT_LINE)
            return false;
    float x[4], y[4];
    for (int32_t i = 0; i < 4; ++i) {
        x[i] = xs[i];
        y[i] = ys[i];
    }
    if (transform)
        transform->TransformPointArrays(x, y, 4);
    for (int32_t i = 0; i < 4; ++i)
        if (!WholePixel(x[i]) || !WholePixel(y[i]))
            return false;
    const bool acrossFirst = y[0] == y[1];
    const bool sides = acrossFirst ? (x[1] == x[2] && y[2] == y[3] && x[3] == x[0])
                                   : (x[0] == x[1] && y[1] == y[2] && x[2] == x[3] && y[3] == y[0]);
    if (!sides)
        return false;
    out = RKRect(static_cast<int32_t>(std::min(x[0], x[2])), static_cast<int32_t>(std::min(y[0], y[2])),
                 static_cast<int32_t>(std::max(x[0], x[2])), static_cast<int32_t>(std::max(y[0], y[2])));
    return true;
}

// Whether rows left..right of the buffer follow one another with no gap, so
// that rows of a rectangle are one run.
bool RowsAreOneRun(const RKGfxPixelBuffer* b, const RKRect& part)
{
    if (!b)
        return true;
    return part.left == b->rect.left && part.right == b->rect.right && b->format.bitsPerPixel % 8 == 0 &&
           static_cast<int64_t>(b->pitch) == static_cast<int64_t>(b->rect.Width()) * (b->format.bitsPerPixel / 8);
}

// The shape's pixels inside the area as kind-1 spans, one row at a time, or
// as a single run where whole rows lie end to end in both buffers.
void FillRectangleRows(RKGfxColourSpanRoutine routine, RKGfxColourSpanContext* context, const RKGfxRegion& area,
                       const RKRect& shape)
{
    static uint8_t noCoverage = 0;
    int32_t count = 0;
    const RKRect* rects = area.GetRects(&count);
    for (int32_t i = 0; i < count && rects; ++i) {
        RKRect part = rects[i];
        if (!part.Intersect(shape))
            continue;
        const int64_t total = static_cast<int64_t>(part.Width()) * part.Height();
        if (part.Height() > 1 && total <= INT32_MAX - static_cast<int64_t>(part.left) &&
            RowsAreOneRun(context->destBits, part) && RowsAreOneRun(context->alphaBits, part)) {
            RKGfxSpan span{part.left, part.left + static_cast<int32_t>(total), 1};
            RKGfxSpanLine line{&noCoverage, part.top, &span, 1, part.left};
            routine(context, &line);
            continue;
        }
        for (int32_t y = part.top; y < part.bottom; ++y) {
            RKGfxSpan span{part.left, part.right, 1};
            RKGfxSpanLine line{&noCoverage, y, &span, 1, part.left};
            routine(context, &line);
        }
    }
}

} // namespace RKGfxBrushColourDetail

const RKGfxColourSpanRoutine* RKGfxBrushColour::GetTable()
{
    return RKGfxBrushColourDetail::TheTable().entries;
}

bool RKGfxBrushColour::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxBrushColour)
        return Answer(static_cast<IRKGfxBrushColour*>(this), out);
    return RKGfxBrush::QueryInterface(iid, out);
}

void RKGfxBrushColour::SetFill(RKInterfacePtr<IRKGfxFill>& fill)
{
    m_fill = fill;
    m_context.fill = dynamic_cast<RKGfxFillColour*>(fill.Get());
}

RKGfxColourSpanRoutine RKGfxBrushColour::SelectColourRoutine(const RKGfxPixelBuffer* destination, bool alphaPlane,
                                                             bool writeAlpha, bool translucent,
                                                             const int32_t* modeValue)
{
    if (!destination)
        return nullptr;
    int32_t depth;
    switch (destination->format.GetDepth()) {
    case 15:
        depth = 0;
        break;
    case 16:
        depth = 1;
        break;
    case 24:
        depth = 2;
        break;
    case 32:
        depth = 3;
        break;
    default:
        return nullptr; // no routine writes other layouts
    }
    int32_t path = RKCpuHasMMX() ? 1 : 0;
    int32_t mode = translucent ? 3 : 0;
    if (alphaPlane)
        mode += writeAlpha ? 2 : 1;
    int32_t half = (modeValue && *modeValue == 3) ? 1 : 0;
    return GetTable()[half * 48 + path * 24 + mode * 4 + depth];
}

bool RKGfxBrushColour::Paint(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, bool forPolygon,
                             IRKPolygon* polygon, uint8_t option, const RKGfxTransformChain* transform,
                             IRKAlphaSurface* mask, const RKPoint* offset)
{
    RKGfxFillColour* fill = m_context.fill;
    if (!target || !fill || !m_renderer)
        return false;
    RKRect clip;
    const RKGfxRegion* update = request ? &request->updateRegion : nullptr;
    if (update)
        clip = update->GetBounds();
    else
        clip = target->GetRect();
    if (clip.IsEmpty())
        return true;

    RKDibLockScope colourLock(target, clip, 0);
    RKGfxPixelBuffer* bits = colourLock.GetBuffer();
    if (!bits)
        return false;
    RKInterfacePtr<IRKAlphaSurface> plane;
    target->GetAlphaSurface(plane);
    RKGfxSurfaceLock alphaLock;
    RKGfxPixelBuffer* alpha = nullptr;
    if (plane && fill->GetAlphaPolicy() != RK_ALPHA_POLICY_IGNORE) {
        alphaLock.Lock(plane.Get(), clip, 0, 0);
        alpha = alphaLock.GetBits();
    }

    int32_t requestOpacity = request ? std::clamp(request->opacity, 0, 255) : 255;
    uint32_t opacity = fill->GetOpacity();
    if (requestOpacity != 255)
        opacity = (opacity * uint32_t(requestOpacity)) >> 8;
    if (opacity == 0)
        return true;

    // The routines write without clipping: the area is cut to what was
    // locked, the colour pixels and the alpha plane alike.
    RKRect locked = clip;
    if (!locked.Intersect(bits->rect))
        return true;
    if (alpha && !locked.Intersect(alpha->rect))
        return true;
    RKGfxRegion area;
    if (update)
        area = *update;
    else
        area.SetToRect(locked);
    area.ClipToRect(locked);
    if (area.IsEmpty())
        return true;
    RKGfxDrawRequest clipped(area, requestOpacity);

    m_context.destBits = bits;
    m_context.alphaBits = alpha;
    m_context.colourPixel = bits->format.ColourToPixel(fill->GetColour());
    m_context.opacity = static_cast<uint8_t>(opacity);
    int32_t modeValue = fill->GetModeValue();
    bool writeAlpha = forPolygon && modeValue == 1 && fill->GetAlphaPolicy() == RK_ALPHA_POLICY_WRITE;
    RKGfxColourSpanRoutine routine =
        SelectColourRoutine(bits, alpha != nullptr, writeAlpha, opacity != 255, &modeValue);
    if (!routine)
        return false;

    RKRect shape;
    if (forPolygon && !mask && RKGfxBrushColourDetail::WholePixelRectangle(polygon, transform, shape)) {
        RKGfxBrushColourDetail::FillRectangleRows(routine, &m_context, area, shape);
    } else if (forPolygon) {
        m_renderer->RenderPolygon(routine, &m_context, polygon, transform, &clipped, option, fill->GetInvert(), 0,
                                  mask, offset);
    } else if (routine == RKGfxGetColourSpanRoutine(RK_COLOUR_MODE_OPAQUE, 3, 1) && RKGfxMaskPaint32Enabled()) {
        static const RKPoint kNoOffset;
        RKGfxPaintMask32(bits, mask, offset ? *offset : kNoOffset, area, m_context.colourPixel,
                         fill->GetInvert() != 0);
    } else {
        m_renderer->RenderMask(routine, &m_context, mask, offset, &clipped, fill->GetInvert());
    }
    m_context.destBits = nullptr;
    m_context.alphaBits = nullptr;
    return true;
}

bool RKGfxBrushColour::FillTransformed(IRKGfxDrawTarget* target, IRKPolygon* polygon, uint8_t option,
                                       const RKGfxTransformChain* transform, const RKGfxDrawRequest* request,
                                       IRKAlphaSurface* mask, const RKPoint* maskOffset)
{
    // Without a polygon the mask's area is filled.
    if (!polygon)
        return mask && FillAt(target, mask, maskOffset, request);
    return Paint(target, request, true, polygon, option, transform, mask, maskOffset);
}

bool RKGfxBrushColour::FillAt(IRKGfxDrawTarget* target, IRKAlphaSurface* mask, const RKPoint* offset,
                              const RKGfxDrawRequest* request)
{
    if (!mask)
        return false;
    // An inverted mask inverts the fill, and it stays so.
    if (m_context.fill && mask->IsInverted())
        m_context.fill->SetInvert(1);
    return Paint(target, request, false, nullptr, 0, nullptr, mask, offset);
}

IRKUnknown* RKCreateGfxBrushColour(void*)
{
    return static_cast<IRKGfxBrush*>(new RKGfxBrushColour());
}
