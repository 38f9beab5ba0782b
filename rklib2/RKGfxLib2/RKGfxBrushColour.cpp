#include "rklib2/RKGfxLib2/RKGfxBrushColour.h"

#include <algorithm>

#include "rklib2/RKGfxLib2/IRKPolygonRenderer.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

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

    if (forPolygon) {
        m_renderer->RenderPolygon(routine, &m_context, polygon, transform, &clipped, option, fill->GetInvert(), 0,
                                  mask, offset);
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
