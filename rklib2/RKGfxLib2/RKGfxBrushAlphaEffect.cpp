#include "rklib2/RKGfxLib2/RKGfxBrushAlphaEffect.h"

#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxEffectSpans.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxLib2/RKGfxTextureMapper2.h"

namespace RKGfxBrushAlphaEffectDetail {

// One row: the plane and the mask never overlap.
void ScaleRow(uint8_t* __restrict alpha, const uint8_t* __restrict mask, int32_t n)
{
    for (int32_t x = 0; x < n; ++x)
        alpha[x] = uint8_t((uint32_t(mask[x]) * alpha[x]) >> 8);
}

} // namespace RKGfxBrushAlphaEffectDetail

bool RKGfxBrushAlphaEffect::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxBrushAlphaEffect)
        return Answer(static_cast<IRKGfxBrushAlphaEffect*>(this), out);
    return RKGfxBrushMapTexBase::QueryInterface(iid, out);
}

void RKGfxBrushAlphaEffect::SetFill(RKInterfacePtr<IRKGfxFill>& fill)
{
    m_fill = fill;
    m_effectFill = dynamic_cast<RKGfxFillAlphaEffect*>(fill.Get());
}

bool RKGfxBrushAlphaEffect::Fill(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, uint8_t option)
{
    RKGfxFillAlphaEffect* fill = m_effectFill;
    if (!target || !fill || !fill->GetTexture())
        return false;
    auto* maskOwner = dynamic_cast<IRKGfxSurfaceDibOwner*>(fill->GetTexture());
    RKInterfacePtr<IRKAlphaSurface> plane;
    target->GetAlphaSurface(plane);
    if (!plane || !maskOwner)
        return false;

    if (m_transformed) {
        RKRect area = plane->GetRect();
        if (request && !area.Intersect(request->updateRegion.GetBounds()))
            return true;
        RKDibLockScope maskLock(maskOwner, m_sourceRect, 0);
        RKGfxSurfaceLock planeLock(plane.Get(), area, 0, 0);
        RKGfxPixelBuffer* maskBits = maskLock.GetBuffer();
        RKGfxPixelBuffer* alphaBits = planeLock.GetBits();
        if (!maskBits || !alphaBits || maskBits->BitsPerPixel() != 8 || alphaBits->BitsPerPixel() != 8)
            return false;
        if (!ClampToTexels(maskBits, nullptr))
            return true;
        RKGfxDrawRequest clipped = ClipRequest(request, area, alphaBits, nullptr);
        m_context.sourceBits = nullptr;
        m_context.sourceAlphaBits = maskBits;
        m_context.destBits = nullptr;
        m_context.destAlphaBits = alphaBits;
        m_context.request = &clipped;
        m_context.transparency = uint8_t(255 - fill->GetOpacity());
        m_context.option = option;
        const int32_t kind = 1;
        RKGfxSpanRoutine routine =
            m_textureMapper ? m_textureMapper->SelectEffectRoutine(&m_context, &kind) : nullptr;
        if (!routine)
            routine = RKGfxEffectSpans::AlphaEffectSpan;
        if (m_textureMapper)
            m_textureMapper->Run(&m_context, routine, true);
        m_context.sourceAlphaBits = nullptr;
        m_context.destAlphaBits = nullptr;
        m_context.request = nullptr;
        return true;
    }

    // Offset way: the rectangles are cut back to the plane (moving the mask
    // rectangle with them) as local copies, so the brush keeps what its
    // owner set.
    RKRect dest = m_destRect;
    RKRect source = m_sourceRect;
    const RKRect& bounds = plane->GetRect();
    if (dest.left < bounds.left) {
        source.left += bounds.left - dest.left;
        dest.left = bounds.left;
    }
    if (dest.right > bounds.right) {
        source.right += bounds.right - dest.right;
        dest.right = bounds.right;
    }
    if (dest.top < bounds.top) {
        source.top += bounds.top - dest.top;
        dest.top = bounds.top;
    }
    if (dest.bottom > bounds.bottom) {
        source.bottom += bounds.bottom - dest.bottom;
        dest.bottom = bounds.bottom;
    }
    if (dest.IsEmpty())
        return true;
    RKDibLockScope maskLock(maskOwner, source, 0);
    RKGfxSurfaceLock planeLock(plane.Get(), dest, 0, 0);
    RKGfxPixelBuffer* maskBits = maskLock.GetBuffer();
    RKGfxPixelBuffer* alphaBits = planeLock.GetBits();
    if (!maskBits || !alphaBits || maskBits->BitsPerPixel() != 8 || alphaBits->BitsPerPixel() != 8)
        return false;
    // Only pixels with a mask texel and a plane byte behind them.
    const int32_t dx = source.left - dest.left, dy = source.top - dest.top;
    RKRect reach = maskBits->rect;
    reach.Offset(-dx, -dy);
    if (!dest.Intersect(reach) || !dest.Intersect(alphaBits->rect))
        return true;

    RKGfxRegion whole(dest);
    const RKGfxRegion& region = request ? request->updateRegion : whole;
    int32_t count = 0;
    const RKRect* rects = region.GetRects(&count);
    for (int32_t i = 0; i < count; ++i) {
        RKRect r = rects[i];
        if (!r.Intersect(dest))
            continue;
        for (int32_t y = r.top; y < r.bottom; ++y)
            RKGfxBrushAlphaEffectDetail::ScaleRow(alphaBits->GetPixelAddress(r.left, y),
                                                  maskBits->GetPixelAddress(r.left + dx, y + dy), r.Width());
    }
    return true;
}

IRKUnknown* RKCreateGfxBrushAlphaEffect(void*)
{
    return static_cast<IRKGfxBrush*>(new RKGfxBrushAlphaEffect());
}
