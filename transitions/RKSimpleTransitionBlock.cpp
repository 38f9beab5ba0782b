#include "transitions/RKSimpleTransitionBlock.h"

#include <algorithm>
#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

RKSimpleTransitionBlock::RKSimpleTransitionBlock()
{
    m_startRect.SetInvalid();
    m_sourceStartRect.SetInvalid();
    m_sourceEndRect.SetInvalid();
    m_currentRect.SetInvalid();
    m_currentSourceRect.SetInvalid();
    m_lastDrawnRect.SetInvalid();
}

bool RKSimpleTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKSimpleTransitionBlock))
        return Answer(static_cast<IRKSimpleTransitionBlock*>(this), out);
    return RKTransitionBlock::QueryInterface(iid, out);
}

void RKSimpleTransitionBlock::SetOpacity(int32_t from, int32_t to, int32_t curve)
{
    m_opacityFrom = from, m_opacityTo = to, m_opacityCurve = curve;
}
void RKSimpleTransitionBlock::SetBlurX(int32_t from, int32_t to, int32_t curve)
{
    m_blurXFrom = from, m_blurXTo = to, m_blurXCurve = curve;
}
void RKSimpleTransitionBlock::SetBlurY(int32_t from, int32_t to, int32_t curve)
{
    m_blurYFrom = from, m_blurYTo = to, m_blurYCurve = curve;
}
void RKSimpleTransitionBlock::SetBlurPasses(int32_t from, int32_t to, int32_t curve)
{
    m_passesFrom = from, m_passesTo = to, m_passesCurve = curve;
}
void RKSimpleTransitionBlock::SetMix(int32_t from, int32_t to, int32_t curve)
{
    m_mixFrom = from, m_mixTo = to, m_mixCurve = curve;
}

int32_t RKSimpleTransitionBlock::Ramp(int32_t from, int32_t to, int32_t t, int32_t span, int32_t curve)
{
    if (span <= 0)
        return from;
    if (curve == -1 || curve == 1) {
        const double x = double(t) / double(span);
        t = int32_t(double(span) * (curve == -1 ? std::sqrt(x) : x * x));
    }
    return int32_t(from + (int64_t(to) - from) * t / span);
}

RKRect RKSimpleTransitionBlock::Interpolate(const RKRect& a, const RKRect& b, int32_t t, int32_t span)
{
    auto edge = [&](int32_t x, int32_t y) { return int32_t((int64_t(y) - x) * t / span + x); };
    return RKRect(edge(a.left, b.left), edge(a.top, b.top), edge(a.right, b.right), edge(a.bottom, b.bottom));
}

void RKSimpleTransitionBlock::Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind)
{
    RKTransitionBlock::Begin(oldRect, newRect, kind);
    m_reversed = kind == 2 || kind == 16;
    m_opacity = m_opacityFrom;
    m_blurX = m_reversed ? m_blurXTo : m_blurXFrom;
    m_blurY = m_reversed ? m_blurYTo : m_blurYFrom;
    m_mix = m_reversed ? m_mixTo : m_mixFrom;
    m_lastDrawnRect.SetInvalid();
    static_cast<IRKSimpleTransitionBlock*>(this)->Prepare();
}

void RKSimpleTransitionBlock::SetKind(int32_t kind)
{
    RKTransitionBlock::SetKind(kind);
    m_reversed = kind == 2 || kind == 16;
    static_cast<IRKSimpleTransitionBlock*>(this)->Prepare();
    InvalidateThroughSession(m_newArea);
}

void RKSimpleTransitionBlock::Prepare()
{
    PrepareSimple();
}

void RKSimpleTransitionBlock::PrepareSimple()
{
    if (m_finished)
        m_reversed = !m_reversed;
    if (m_opacityFrom != 0 && !m_reversed) {
        m_currentRect = m_newArea;
        m_currentSourceRect = m_oldArea;
        return;
    }
    if (m_reversed) {
        m_currentRect = m_newArea;
        m_currentSourceRect = m_oldArea;
        m_opacity = 0;
        return;
    }
    m_currentRect.SetInvalid();
    m_currentSourceRect.SetInvalid();
    if (m_kind != 4)
        m_opacity = 256;
}

bool RKSimpleTransitionBlock::Update(uint32_t elapsed)
{
    // Times are compared as the unsigned values the session passes.
    if (elapsed < uint32_t(m_startTime)) {
        if (m_kind == 4 || m_reversed)
            InvalidateThroughSession(m_newArea);
        return true;
    }
    if (uint32_t(m_endTime) < uint32_t(m_currentTime)) {
        m_finished = true;
        InvalidateThroughSession(m_newArea);
        return false;
    }
    m_currentTime = int32_t(elapsed);
    int32_t t = int32_t(std::min(elapsed, uint32_t(m_endTime)) - uint32_t(m_startTime));
    const int32_t span = int32_t(uint32_t(m_endTime) - uint32_t(m_startTime));
    if (span == 0)
        return false;
    if (m_kind == 8)
        t = span - t;
    m_currentRect = PlacePerMille(Interpolate(m_startRect, m_endRect, t, span), m_newArea);
    m_currentSourceRect = PlacePerMille(Interpolate(m_sourceStartRect, m_sourceEndRect, t, span), m_oldArea);
    if (m_reversed && m_kind != 8)
        t = span - t;
    m_opacity = Ramp(m_opacityFrom, m_opacityTo, t, span, m_opacityCurve);
    m_blurX = Ramp(m_blurXFrom, m_blurXTo, t, span, m_blurXCurve);
    m_blurY = Ramp(m_blurYFrom, m_blurYTo, t, span, m_blurYCurve);
    m_passes = Ramp(m_passesFrom, m_passesTo, t, span, m_passesCurve);
    m_mix = Ramp(m_mixFrom, m_mixTo, t, span, m_mixCurve);
    if (SessionKind() == 4) {
        InvalidateThroughSession(m_newArea);
        return true;
    }
    if (m_kind == 8) {
        RKRect q = m_newArea;
        if (q.left != m_currentRect.left)
            q.right = m_currentRect.left;
        if (q.right != m_currentRect.right)
            q.left = m_currentRect.right;
        if (q.top != m_currentRect.top)
            q.bottom = m_currentRect.top;
        if (q.bottom != m_currentRect.bottom)
            q.top = m_currentRect.bottom;
        InvalidateThroughSession(q);
        InvalidateThroughSession(m_lastDrawnRect);
    } else {
        InvalidateThroughSession(m_currentRect);
        InvalidateThroughSession(m_lastDrawnRect);
    }
    m_lastDrawnRect = m_currentRect;
    return true;
}

void RKSimpleTransitionBlock::Draw(IRKGfxSurface* picture, IRKGfxSurface*, IRKGfxDrawTarget* target,
                                   const RKGfxRegion& region, bool behind)
{
    if (!picture)
        return;
    if (!behind && (m_blurX != 0 || m_blurY != 0)) {
        if (!m_workSurface || m_blurX != m_blurredX || m_blurY != m_blurredY || m_passes != m_blurredPasses) {
            Blur(picture, m_blurX, m_blurY, m_passes);
            m_blurredX = m_blurX, m_blurredY = m_blurY, m_blurredPasses = m_passes;
        }
    }
    RKGfxRegion clip(region);
    if (m_clipToArea)
        clip.ClipToRect(m_newArea);
    const int32_t s = SessionOpacity();
    bool transformed = !behind;
    if (m_kind == 8)
        transformed = behind;
    if (transformed) {
        if (m_currentRect.IsUnset() || clip.IsEmpty() || m_opacity == 255)
            return;
        const RKRect& src = m_currentSourceRect;
        const RKRect& dst = m_currentRect;
        // In 64 bits: placed rectangles may lie anywhere a publication puts them.
        const int64_t dx = int64_t(dst.left) - src.left, dy = int64_t(dst.top) - src.top;
        RKGfxTransform m;
        if (dst.Width() != src.Width() || dst.Height() != src.Height()) {
            if (src.Width() <= 0 || src.Height() <= 0 || dst.Width() <= 0 || dst.Height() <= 0)
                return; // nothing to scale from, or to
            // src's image is dst: nothing lands outside it.
            clip.ClipToRect(dst);
            if (clip.IsEmpty())
                return;
            m.TranslateMatrix(float(-m_oldArea.left), float(-m_oldArea.top), 0.0f);
            m.Scale(float(dst.Width()) / float(src.Width()), float(dst.Height()) / float(src.Height()), 1.0f);
            m.Offset(float(m_oldArea.left + dx), float(m_oldArea.top + dy), 0.0f);
        } else {
            // A plain move stays a translation, which copies rather than samples.
            m.Offset(float(dx), float(dy), 0.0f);
        }
        RKGfxTransformChain chain;
        m.GetChain(chain);
        // Ramps run between the values a publication gives: opacity and mix
        // count only from 0 to 256.
        int32_t a = 255 - std::clamp(m_opacity, 0, 255);
        if (s != 255)
            a = (a * s) >> 8;
        const int32_t mix = std::clamp(m_mix, 0, 256);
        if (mix != 0 && m_workSurface) {
            m_workSurface->DrawTransformed(target, src, chain, clip, std::min(255, (a * mix) >> 8), 0);
            a = std::min(255, (a * (256 - mix)) >> 8);
            picture->DrawTransformed(target, src, chain, clip, a, 0);
        } else {
            picture->DrawTransformed(target, src, chain, clip, a, 0);
        }
        return;
    }
    RKGfxTransform m;
    m.Offset(float(int64_t(m_newArea.left) - m_oldArea.left), float(int64_t(m_newArea.top) - m_oldArea.top), 0.0f);
    RKGfxTransformChain chain;
    m.GetChain(chain);
    RKRect meets = m_oldArea;
    if (!meets.Intersect(picture->GetRect()))
        return;
    if (m_opacityFrom != 0) {
        int32_t alpha = s;
        if (picture->GetTextureMode() == 1 && m_kind != 8) {
            alpha = std::clamp(m_opacity, 0, 255);
            if (s != 255)
                alpha = (alpha * s) >> 8;
        }
        picture->DrawTransformed(target, m_currentRect, chain, clip, alpha, 0);
        return;
    }
    RKRect pieces[4];
    if (!meets.SplitAround(m_currentRect, pieces[1], pieces[0], pieces[2], pieces[3]))
        return;
    for (const RKRect& piece : pieces)
        if (piece.Width() > 0 && piece.Height() > 0)
            picture->DrawTransformed(target, piece, chain, clip, s, 0);
}
