#include "rklib2/RKGfxLib2/RKGfxBrushBumpMap.h"

#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxEffectSpans.h"
#include "rklib2/RKGfxLib2/RKGfxFillBumpMap.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxTextureMapper2.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKTrace.h"

bool RKGfxBrushBumpMap::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxBrushBumpMap)
        return Answer(static_cast<IRKGfxBrushBumpMap*>(this), out);
    return RKGfxBrushMapTexBase::QueryInterface(iid, out);
}

void RKGfxBrushBumpMap::SetFill(RKInterfacePtr<IRKGfxFill>& fill)
{
    m_fill = fill;
    m_bumpFill = dynamic_cast<RKGfxFillBumpMap*>(fill.Get());
}

bool RKGfxBrushBumpMap::Fill(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, uint8_t option)
{
    RKGfxFillBumpMap* fill = m_bumpFill;
    if (!target || !fill || !fill->GetTexture())
        return false;
    auto* mapOwner = dynamic_cast<IRKGfxSurfaceDibOwner*>(fill->GetTexture());
    if (!mapOwner)
        return false;
    RKRect bounds = request ? request->updateRegion.GetBounds() : target->GetRect();
    if (bounds.IsEmpty())
        return true;
    RKDibLockScope mapLock(mapOwner, m_sourceRect, 0);
    RKDibLockScope targetLock(target, bounds, 0);
    RKGfxPixelBuffer* heights = mapLock.GetBuffer();
    RKGfxPixelBuffer* pixels = targetLock.GetBuffer();
    if (!heights || !pixels || heights->BitsPerPixel() != 8)
        return false;
    float strength = RKGfxEffectSpans::ClampStrength(fill->GetStrength());

    if (m_transformed) {
        if (!ClampToTexels(heights, nullptr))
            return true;
        RKGfxDrawRequest clipped = ClipRequest(request, bounds, pixels, nullptr);
        m_context.sourceBits = nullptr;
        m_context.sourceAlphaBits = heights;
        m_context.destBits = pixels;
        m_context.destAlphaBits = nullptr;
        m_context.request = &clipped;
        m_context.transparency = uint8_t(255 - fill->GetOpacity());
        m_context.params = &strength;
        m_context.option = option;
        const int32_t kind = 2;
        RKGfxSpanRoutine routine =
            m_textureMapper ? m_textureMapper->SelectEffectRoutine(&m_context, &kind) : nullptr;
        if (!routine)
            routine = RKGfxEffectSpans::SelectBumpSpan(pixels);
        if (routine && m_textureMapper)
            m_textureMapper->Run(&m_context, routine, false);
        m_context.sourceAlphaBits = nullptr;
        m_context.destBits = nullptr;
        m_context.request = nullptr;
        m_context.params = nullptr;
        return routine != nullptr;
    }

    RKGfxBumpPassRoutine routine = RKGfxEffectSpans::SelectBumpPass(pixels->format.GetDepth(), RKCpuHasMMX() != 0);
    if (!routine)
        return false;
    const RKRect& dest = m_destRect;
    // Pixels whose height texel lies in the locked map.
    RKRect reach = heights->rect;
    reach.Offset(dest.left - m_sourceRect.left, dest.top - m_sourceRect.top);
    RKGfxRegion whole(dest);
    const RKGfxRegion& region = request ? request->updateRegion : whole;
    int32_t count = 0;
    const RKRect* rects = region.GetRects(&count);
    for (int32_t i = 0; i < count; ++i) {
        RKRect a = dest;
        if (!a.Intersect(rects[i]) || !a.Intersect(pixels->rect) || !a.Intersect(reach))
            continue;
        RKGfxBumpPass pass;
        pass.source = heights;
        pass.destination = pixels;
        pass.source_position = RKRect(m_sourceRect.left + a.left - dest.left, m_sourceRect.top + a.top - dest.top,
                                      0, 0);
        pass.area = a;
        pass.strength = strength;
        try {
            routine(pass);
        } catch (...) {
            // One rectangle's failure leaves the others to be drawn.
            RKTRACE("bump pass failed\n");
        }
    }
    return true;
}

IRKUnknown* RKCreateGfxBrushBumpMap(void*)
{
    return static_cast<IRKGfxBrush*>(new RKGfxBrushBumpMap());
}
