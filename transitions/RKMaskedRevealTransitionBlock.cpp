#include "transitions/RKMaskedRevealTransitionBlock.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

RKMaskedRevealTransitionBlock::RKMaskedRevealTransitionBlock()
{
    m_maskRect.SetInvalid();
}

RKMaskedRevealTransitionBlock::~RKMaskedRevealTransitionBlock()
{
    if (m_mask) {
        RKInterfacePtr<IRKAlphaSurface> mask = std::move(m_mask);
        mask->Close();
    }
}

RKRect RKMaskedRevealTransitionBlock::MaskPlaneRect(const RKRect&, const RKRect&) const
{
    return m_newArea;
}

RKRect RKMaskedRevealTransitionBlock::ShownPart(const RKRect& oldRect, const RKRect& newRect) const
{
    // Per-mille placements past 1000 put the area outside the rects, where
    // no picture has pixels.
    RKRect pictures = newRect;
    if (pictures.IsEmpty())
        pictures = oldRect;
    else if (!oldRect.IsEmpty())
        pictures.Union(oldRect);
    RKRect shown = m_newArea;
    if (!shown.Intersect(pictures))
        return RKRect(m_newArea.left, m_newArea.top, m_newArea.left, m_newArea.top);
    return shown;
}

void RKMaskedRevealTransitionBlock::SetRects(const RKRect& oldRect, const RKRect& newRect)
{
    RKTransitionBlock::SetRects(oldRect, newRect);
    const RKRect plane = MaskPlaneRect(oldRect, newRect);
    if (plane.IsEmpty() && plane != m_newArea) {
        // Nothing of the area can show: no mask, and the block reveals nothing.
        if (m_mask) {
            RKInterfacePtr<IRKAlphaSurface> mask = std::move(m_mask);
            mask->Close();
        }
    } else if (!m_mask) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKAlphaSurface> mask;
        if (app && app->CreateInstance(CLSID_RKDIBAlphaSurface, IID_IRKAlphaSurface, mask) && mask &&
            mask->Init(plane))
            m_mask = mask;
    } else {
        bool recreated = false;
        m_mask->SetRect(plane, &recreated);
    }
    m_maskRect = plane;
}

void RKMaskedRevealTransitionBlock::Draw(IRKGfxSurface* picture, IRKGfxSurface*, IRKGfxDrawTarget* target,
                                         const RKGfxRegion& region, bool behind)
{
    if (!picture || !target || !m_mask)
        return;
    RKGfxRegion clip(region);
    clip.ClipToRect(m_newArea);
    // A mask kept to the shown part draws nothing past it.
    if (m_maskRect != m_newArea)
        clip.ClipToRect(m_maskRect);
    const RKPoint offset(m_newArea.left - m_oldArea.left, m_newArea.top - m_oldArea.top);
    const bool reversed = (SessionKind() & 0x12) != 0;
    const bool inverted = behind ? !reversed : reversed;
    // Only the part of the old area the picture has pixels for is read.
    RKRect source = m_oldArea;
    if (!source.Intersect(picture->GetRect()))
        return;
    picture->PaintShape(target, source, &offset, clip, m_mask.Get(), inverted ? 1 : 0, uint8_t(SessionOpacity()));
}
