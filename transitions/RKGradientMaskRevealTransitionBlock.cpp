#include "transitions/RKGradientMaskRevealTransitionBlock.h"

#include <algorithm>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKText/RKGDITextItem.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

IRKUnknown* RKCreateGradientMaskRevealTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKGradientMaskRevealTransitionBlock);
}

RKGradientMaskRevealTransitionBlock::~RKGradientMaskRevealTransitionBlock()
{
    if (m_gradientSurface) {
        RKInterfacePtr<IRKAlphaSurface> surface = std::move(m_gradientSurface);
        surface->Close();
    }
}

bool RKGradientMaskRevealTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKGradientMaskRevealTransitionBlock))
        return Answer(static_cast<IRKGradientMaskRevealTransitionBlock*>(this), out);
    return RKMaskedRevealTransitionBlock::QueryInterface(iid, out);
}

void RKGradientMaskRevealTransitionBlock::SetRects(const RKRect& oldRect, const RKRect& newRect)
{
    RKMaskedRevealTransitionBlock::SetRects(oldRect, newRect);
    DrawGradient();
}

void RKGradientMaskRevealTransitionBlock::Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind)
{
    RKMaskedRevealTransitionBlock::Begin(oldRect, newRect, kind);
    DrawGradient();
}

void RKGradientMaskRevealTransitionBlock::DrawGradient()
{
    // The plane covers what the mask covers: the part of the area that can show.
    if (m_maskRect.IsEmpty() || !m_mask) {
        if (m_gradientSurface) {
            RKInterfacePtr<IRKAlphaSurface> surface = std::move(m_gradientSurface);
            surface->Close();
        }
        return;
    }
    if (!m_gradientSurface) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKAlphaSurface> surface;
        if (!app || !app->CreateInstance(CLSID_RKDIBAlphaSurface, IID_IRKAlphaSurface, surface) || !surface ||
            !surface->Init(m_maskRect))
            return;
        m_gradientSurface = surface;
    } else {
        bool recreated = false;
        m_gradientSurface->SetRect(m_maskRect, &recreated);
    }
    // Without a picture the plane stays as it is (cleared when made): the
    // whole area counts as darkest and is revealed first.
    if (!m_gradient)
        return;
    // The picture is stretched over the area; the plane's grey palette
    // takes each colour to its nearest grey.
    RKSurfaceDCScope dc(m_gradientSurface.Get(), 0);
    const RKRect& plane = m_gradientSurface->GetRect();
    // Stretched over the whole area; the plane holds the part it covers.
    const int32_t x = int32_t(int64_t(m_newArea.left) - plane.left), y = int32_t(int64_t(m_newArea.top) - plane.top);
    if (dc.Get())
        m_gradient->DrawToDC(dc.Get(), m_gradient->GetRect(),
                             RKRect(x, y, x + m_newArea.Width(), y + m_newArea.Height()));
}

RKGradientMaskRevealTransitionBlock::Thresholds
RKGradientMaskRevealTransitionBlock::ComputeThresholds(int32_t feather, uint32_t e, uint32_t span, bool reversed,
                                                        bool mmx)
{
    // Wide enough for any feather the publication stores; the results are
    // kept where the ramp can still tell them apart (a low below -65536
    // ramps to 0 as that bound does, and any high below 0 reveals nothing).
    auto sweep = [span](int64_t f, int64_t at) -> Thresholds {
        const int64_t q = int64_t((__int128(f) + 256) * at / span);
        return {int32_t(std::clamp<int64_t>(q - f, -65536, 0x7FFFFFFF)),
                int32_t(std::clamp<int64_t>(q, -1, 0x7FFFFFFF))};
    };
    Thresholds t;
    if (feather == -1) {
        t = sweep(mmx ? 10 : 0, e);
        t.low = std::clamp(t.low, 0, 255);
        t.high = std::clamp(t.high, 0, 255);
        if (reversed) {
            t.low = 256 - t.low;
            t.high = 256 - t.high;
        }
        return t;
    }
    t = sweep(feather, reversed ? span - e : e);
    t.low = std::min(t.low, 255);
    t.high = std::min(t.high, 255);
    return t;
}

bool RKGradientMaskRevealTransitionBlock::Update(uint32_t time)
{
    uint32_t t = 0;
    if (const StepOpening opening = OpenStep(time, t, false); opening != kStep)
        return opening == kBeforeStart;
    const uint32_t start = uint32_t(m_startTime), end = uint32_t(m_endTime);
    uint32_t e = t - start, span = end - start;
    // A block of no duration shows its end state at once.
    if (span == 0)
        e = span = 1;
    const Thresholds th = ComputeThresholds(m_feather, e, span, m_reversed, RKCpuHasMMX() != 0);
    m_low = th.low;
    m_high = th.high;
    InvalidateThroughSession(m_newArea);
    if (m_mask && m_gradientSurface) {
        const RKRect& g = m_gradientSurface->GetRect();
        const RKPoint offset(m_maskRect.left - g.left, m_maskRect.top - g.top);
        m_mask->Threshold(m_gradientSurface.Get(), offset, m_maskRect, m_low, m_high, false);
    }
    return true;
}

void RKGradientMaskRevealTransitionBlock::Draw(IRKGfxSurface* picture, IRKGfxSurface*, IRKGfxDrawTarget* target,
                                               const RKGfxRegion& region, bool behind)
{
    if (!picture || !target)
        return;
    RKGfxRegion clip(region);
    clip.ClipToRect(m_newArea);
    if (m_maskRect != m_newArea)
        clip.ClipToRect(m_maskRect);
    const RKPoint offset(m_newArea.left - m_oldArea.left, m_newArea.top - m_oldArea.top);
    const int32_t opacity = SessionOpacity(), kind = SessionKind();
    const bool invert = (kind & 8) != 0;
    if (behind && kind != 16) {
        picture->DrawAt(target, m_oldArea, offset, clip, opacity, 0);
        return;
    }
    if (!m_mask)
        return;
    const bool inverted = behind ? !invert : invert;
    picture->PaintShape(target, m_oldArea, &offset, clip, m_mask.Get(), inverted ? 1 : 0, uint8_t(opacity));
}
