#include "rklib2/RKGfxLib2/RKGfxBrushTexture.h"

#include <algorithm>

#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxFillTexture.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxLib2/RKGfxTextureMapper2.h"

bool RKGfxBrushTexture::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxBrushTexture)
        return Answer(static_cast<IRKGfxBrushTexture*>(this), out);
    return RKGfxBrushMapTexBase::QueryInterface(iid, out);
}

void RKGfxBrushTexture::SetFill(RKInterfacePtr<IRKGfxFill>& fill)
{
    m_fill = fill;
    m_textureFill = dynamic_cast<RKGfxFillTexture*>(fill.Get());
}

bool RKGfxBrushTexture::Fill(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, uint8_t option)
{
    RKGfxFillTexture* fill = m_textureFill;
    if (!target || !fill || !fill->GetTexture())
        return false;
    IRKGfxSurface* texture = fill->GetTexture();
    auto* sourceOwner = dynamic_cast<IRKGfxSurfaceDibOwner*>(texture);
    if (!sourceOwner)
        return false;
    RKRect dest = request ? request->updateRegion.GetBounds() : target->GetRect();

    RKDibLockScope sourceLock(sourceOwner, m_sourceRect, 0);
    RKInterfacePtr<IRKAlphaSurface> sourcePlane;
    if (auto* sourceTarget = dynamic_cast<IRKGfxDrawTarget*>(texture))
        sourceTarget->GetAlphaSurface(sourcePlane);
    RKGfxSurfaceLock sourceAlphaLock;
    if (sourcePlane)
        sourceAlphaLock.Lock(sourcePlane.Get(), m_sourceRect, 1, 0);
    RKDibLockScope destLock(target, dest, 0);
    RKInterfacePtr<IRKAlphaSurface> destPlane;
    target->GetAlphaSurface(destPlane);
    RKGfxSurfaceLock destAlphaLock;
    if (destPlane)
        destAlphaLock.Lock(destPlane.Get(), dest, 0, 0);

    m_context.sourceBits = sourceLock.GetBuffer();
    m_context.sourceAlphaBits = sourceAlphaLock.GetBits();
    m_context.destBits = destLock.GetBuffer();
    m_context.destAlphaBits = destAlphaLock.GetBits();
    auto clear = [this] {
        m_context.sourceBits = nullptr;
        m_context.sourceAlphaBits = nullptr;
        m_context.destBits = nullptr;
        m_context.destAlphaBits = nullptr;
        m_context.request = nullptr;
    };
    // The routines read the texture in the target's pixel size: a texture of
    // another size has no routine and would be read past its rows.
    if (!m_context.destBits || !m_context.sourceBits ||
        m_context.destBits->BitsPerPixel() != m_context.sourceBits->BitsPerPixel()) {
        clear();
        return false;
    }
    if (!ClampToTexels(m_context.sourceBits, m_context.sourceAlphaBits)) {
        clear();
        return true;
    }
    RKGfxDrawRequest clipped = ClipRequest(request, dest, m_context.destBits, m_context.destAlphaBits);
    m_context.request = &clipped;
    uint32_t transparency = 255u - fill->GetOpacity();
    const int32_t requestOpacity = request ? std::clamp(request->opacity, 0, 255) : 255;
    if (requestOpacity != 255)
        transparency = 255u - (((255u - transparency) * uint32_t(requestOpacity)) >> 8);
    m_context.transparency = uint8_t(transparency);
    m_context.option = option;

    const int32_t depth = m_context.destBits->format.GetDepth();
    const uint8_t oneToOne = m_points.GetMappingClass() == RK_MAP_ONE_TO_ONE ? 1 : 0;
    const uint8_t large =
        (m_sourceRect.Width() > kLargeSource || m_sourceRect.Height() > kLargeSource) ? 1 : 0;
    RKGfxSpanRoutine routine =
        m_textureMapper ? m_textureMapper->SelectTextureRoutine(depth, m_context.sourceAlphaBits ? 1 : 0,
                                                                m_context.destAlphaBits ? 1 : 0, 0,
                                                                m_context.transparency, oneToOne, m_mappingMode, large)
                        : nullptr;
    if (routine)
        m_textureMapper->Run(&m_context, routine, true);
    clear();
    return true;
}

IRKUnknown* RKCreateGfxBrushTexture(void*)
{
    return static_cast<IRKGfxBrush*>(new RKGfxBrushTexture());
}
