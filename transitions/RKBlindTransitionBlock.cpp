#include "transitions/RKBlindTransitionBlock.h"

#include <algorithm>

#include "rklib2/RKGfxUtil/RKGfxRegion.h"

IRKUnknown* RKCreateBlindTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKBlindTransitionBlock);
}

bool RKBlindTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKBlindTransitionBlock))
        return Answer(static_cast<IRKBlindTransitionBlock*>(this), out);
    return RKSimpleTransitionBlock::QueryInterface(iid, out);
}

void RKBlindTransitionBlock::Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind)
{
    RKSimpleTransitionBlock::Begin(oldRect, newRect, kind);
}

bool RKBlindTransitionBlock::Update(uint32_t t)
{
    uint32_t clamped = 0;
    if (const StepOpening opening = OpenStep(t, clamped); opening != kStep)
        return opening == kBeforeStart;
    const uint32_t start = uint32_t(m_startTime), end = uint32_t(m_endTime);
    // A block of no duration shows its end state at once.
    int64_t c = int64_t(end - start), b = int64_t(clamped - start);
    if (c == 0)
        c = b = 1;
    if (m_reversed || m_kind == 8)
        b = c - b;
    const int64_t extent = m_across ? int64_t(m_newArea.right) - m_newArea.left
                                    : int64_t(m_newArea.bottom) - m_newArea.top;
    // Between one slat and one a pixel line: no division by zero, and no
    // arrays larger than the area has lines; nor more than 4,096 slats (a
    // screen's lines), as the arrays grow a step at a time.
    const int64_t most = std::min<int64_t>(std::max<int64_t>(extent, 1), int64_t(1) << 12);
    const int32_t slats = int32_t(std::clamp<int64_t>(m_slatCount, 1, most));
    m_strips = (m_style == 2 || m_style == 3) ? 2 * slats : slats;
    for (int32_t i = 0; i < m_strips; ++i)
        PlaceStrip(i, slats, b, c);
    InvalidateThroughSession(m_newArea);
    return true;
}

void RKBlindTransitionBlock::PlaceStrip(int32_t i, int32_t slats, int64_t b, int64_t c)
{
    const bool x = m_across != 0;
    const int64_t a0 = x ? m_newArea.left : m_newArea.top, a1 = x ? m_newArea.right : m_newArea.bottom;
    const bool halves = m_style == 2 || m_style == 3;
    const int64_t d = halves ? i / 2 : i;
    const int64_t s0 = a0 + d * (a1 - a0) / slats, s1 = a0 + (d + 1) * (a1 - a0) / slats;
    const int64_t w = s1 - s0, m = (s0 + s1) >> 1;
    const bool inPlace = m_inPlace != 0;
    int64_t in0 = s0, in1 = s0, out0 = s0, out1 = s1, shift = 0;
    if (halves) {
        const int64_t h = (w >> 1) * b / c;
        const bool even = (i & 1) == 0;
        if (m_style == 2) {
            // Across, the even strip is the half towards s1; along y the odd one.
            if (even == x) {
                in0 = m, in1 = m + h;
                if (inPlace)
                    out0 = m + h, out1 = s1;
                else
                    shift = s1 - (m + h), out0 = m, out1 = s1 - h;
            } else {
                in0 = m - h, in1 = m;
                if (inPlace)
                    out0 = s0, out1 = m - h;
                else
                    shift = s0 + h - m, out0 = s0 + h, out1 = m;
            }
        } else if (even) {
            in0 = s0, in1 = s0 + h;
            if (inPlace)
                out0 = s0 + h, out1 = m;
            else
                shift = m - (s0 + h), out0 = s0, out1 = m - h;
        } else {
            in0 = s1 - h, in1 = s1;
            if (inPlace)
                out0 = m, out1 = s1 - h;
            else
                shift = m + h - s1, out0 = m + h, out1 = s1;
        }
    } else {
        const int64_t k = w * b / c;
        if (m_style == 1) {
            in0 = s1 - k, in1 = s1;
            if (inPlace)
                out0 = s0, out1 = s1 - k;
            else
                shift = -(w - k), out0 = s0 + k, out1 = s1;
        } else {
            // Style 0, and any style without a rule of its own.
            in0 = s0, in1 = s0 + k;
            if (inPlace)
                out0 = s0 + k, out1 = s1;
            else
                shift = w - k, out0 = s0, out1 = s0 + (w - k);
        }
    }
    auto along = [&](int64_t lo, int64_t hi) {
        RKRect r = m_newArea;
        if (x)
            r.left = int32_t(lo), r.right = int32_t(hi);
        else
            r.top = int32_t(lo), r.bottom = int32_t(hi);
        return r;
    };
    m_incoming[i] = along(in0, in1);
    m_outgoing[i] = along(out0, out1);
    m_shifts[i] = x ? RKPoint(int32_t(shift), 0) : RKPoint(0, int32_t(shift));
}

void RKBlindTransitionBlock::Draw(IRKGfxSurface* picture, IRKGfxSurface*, IRKGfxDrawTarget* target,
                                  const RKGfxRegion& region, bool behind)
{
    if (!picture || !target)
        return;
    RKGfxRegion clip(region);
    clip.ClipToRect(m_newArea);
    if (clip.IsEmpty())
        return;
    const RKPoint offset(m_newArea.left - m_oldArea.left, m_newArea.top - m_oldArea.top);
    const int32_t opacity = SessionOpacity();
    const bool outgoingPass = m_kind == 8 ? !behind : behind;
    const int32_t strips = std::min(m_strips, m_incoming.GetSize());
    for (int32_t i = 0; i < strips; ++i) {
        if (outgoingPass) {
            const RKRect& part = m_outgoing.GetAt(i);
            if (part.Width() > 0 && part.Height() > 0)
                picture->DrawAt(target, part, offset, clip, opacity, 0);
        } else {
            const RKRect& part = m_incoming.GetAt(i);
            const RKPoint& shift = m_shifts.GetAt(i);
            if (part.Width() > 0 && part.Height() > 0)
                picture->DrawAt(target, part + shift, RKPoint(offset.x - shift.x, offset.y - shift.y), clip,
                                opacity, 0);
        }
    }
}
