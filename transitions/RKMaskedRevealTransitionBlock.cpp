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

void RKMaskedRevealTransitionBlock::SetRects(const RKRect& oldRect, const RKRect& newRect)
{
    RKTransitionBlock::SetRects(oldRect, newRect);
    if (!m_mask) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKAlphaSurface> mask;
        if (app && app->CreateInstance(CLSID_RKDIBAlphaSurface, IID_IRKAlphaSurface, mask) && mask &&
            mask->Init(m_newArea))
            m_mask = mask;
    } else {
        bool recreated = false;
        m_mask->SetRect(m_newArea, &recreated);
    }
    m_maskRect = m_newArea;
}

void RKMaskedRevealTransitionBlock::Draw(IRKGfxSurface* picture, IRKGfxSurface*, IRKGfxDrawTarget* target,
                                         const RKGfxRegion& region, bool behind)
{
    if (!picture || !target || !m_mask)
        return;
    RKGfxRegion clip(region);
    clip.ClipToRect(m_newArea);
    const RKPoint offset(m_newArea.left - m_oldArea.left, m_newArea.top - m_oldArea.top);
    const bool reversed = (SessionKind() & 0x12) != 0;
    const bool inverted = behind ? !reversed : reversed;
    // Only the part of the old area the picture has pixels for is read.
    RKRect source = m_oldArea;
    if (!source.Intersect(picture->GetRect()))
        return;
    picture->PaintShape(target, source, &offset, clip, m_mask.Get(), inverted ? 1 : 0, uint8_t(SessionOpacity()));
}
