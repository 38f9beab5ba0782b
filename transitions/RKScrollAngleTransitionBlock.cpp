#include "transitions/RKScrollAngleTransitionBlock.h"

#include <algorithm>
#include <cmath>

#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextParent.h"
#include "rklib2/RKGfxLib2/IRKGfxSurfaceOwner.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace {

// Truncated toward zero and held inside 32 bits: a tangent near a right
// angle is huge, and a NaN lands on the centre line.
int32_t Saturate(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

template <class T>
RKInterfacePtr<T> As(IRKUnknown* o, const RKGUID& iid)
{
    RKInterfacePtr<T> out;
    if (o)
        o->QueryInterface(iid, out.GetVoidAddressOf());
    return out;
}

} // namespace

IRKUnknown* RKCreateScrollAngleTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKScrollAngleTransitionBlock);
}

bool RKScrollAngleTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKScrollAngleTransitionBlock))
        return Answer(static_cast<IRKScrollAngleTransitionBlock*>(this), out);
    return RKTransitionBlock::QueryInterface(iid, out);
}

RKPoint RKScrollAngleTransitionBlock::ExitPoint(const RKPoint& c, int32_t angle, const RKRect& r)
{
    // Angles past a turn take the branch of the same direction.
    const int32_t a = ((angle % 360) + 360) % 360;
    constexpr double k = 3.141592653 / 180.0;
    const double cx = c.x, cy = c.y;
    if (a == 90)
        return RKPoint(r.right, c.y);
    if (a == 270)
        return RKPoint(r.left, c.y);
    if (a > 90 && a < 270) {
        const int32_t x = Saturate(cx + std::tan(a * k) * (cy - r.bottom));
        if (r.left <= x && x < r.right)
            return RKPoint(x, r.bottom);
    } else {
        const int32_t x = Saturate(cx - std::tan(a * k) * (r.top - cy));
        if (r.left <= x && x < r.right)
            return RKPoint(x, r.top);
    }
    if (a < 180)
        return RKPoint(r.right, Saturate(cy + std::tan((a - 90) * k) * (r.right - cx)));
    return RKPoint(r.left, Saturate(cy + std::tan((270 - a) * k) * (cx - r.left)));
}

RKRect RKScrollAngleTransitionBlock::SurfaceBounds()
{
    // The first draw context up from the host's that owns a surface.
    RKInterfacePtr<IRKGfxDrawContext> context;
    if (m_session)
        if (IRKGfxDrawContextHost* host = m_session->GetDrawContextHost())
            context = As<IRKGfxDrawContext>(host, IID_IRKGfxDrawContext);
    for (int32_t depth = 0; context && depth < 256; ++depth) {
        if (auto owner = As<IRKGfxSurfaceOwner>(context.Get(), IID_IRKGfxSurfaceOwner)) {
            RKInterfacePtr<IRKGfxSurface> surface;
            owner->GetSurface(surface);
            if (surface)
                return surface->GetRect();
        }
        RKInterfacePtr<IRKGfxDrawContextParent> parent;
        context->GetParent(parent);
        context = As<IRKGfxDrawContext>(parent.Get(), IID_IRKGfxDrawContext);
    }
    return m_oldArea;
}

void RKScrollAngleTransitionBlock::SetRects(const RKRect& oldRect, const RKRect& newRect)
{
    RKTransitionBlock::SetRects(oldRect, newRect);
    RKRect b = SurfaceBounds();
    const int64_t hw = int64_t(m_oldArea.Width()) >> 1, hh = int64_t(m_oldArea.Height()) >> 1;
    b = RKRect(Clamp32(b.left - hw), Clamp32(b.top - hh), Clamp32(b.right + hw), Clamp32(b.bottom + hh));
    const RKPoint c = m_oldArea.GetCentre();
    const RKPoint e = ExitPoint(c, m_angle, b);
    m_distance = RKPoint(Clamp32(int64_t(e.x) - c.x), Clamp32(int64_t(e.y) - c.y));
    m_scroll = m_reversed ? RKPoint(0, 0) : m_distance;
}

bool RKScrollAngleTransitionBlock::Update(uint32_t time)
{
    uint32_t t = 0;
    if (const StepOpening opening = OpenStep(time, t); opening != kStep) {
        if (opening == kPastEnd)
            InvalidateThroughSession(m_newArea + m_scroll); // where the picture was
        return opening == kBeforeStart;
    }
    const uint32_t start = uint32_t(m_startTime), end = uint32_t(m_endTime);
    InvalidateThroughSession(m_newArea + m_scroll);
    // In 64 bits: publications give any blur and fade. No duration: the end
    // state at once.
    int64_t diff = int64_t(t - start), total = int64_t(end - start), rest = int64_t(end - t);
    if (total == 0)
        diff = total = 1, rest = 0;
    const int64_t q = m_reversed ? diff : rest;
    m_scroll = RKPoint(Clamp32(m_distance.x * q / total), Clamp32(m_distance.y * q / total));
    const int64_t p = m_reversed ? rest : diff;
    m_blurX = Clamp32((int64_t(m_blurEndX) - m_blurStartX) * p / total + m_blurStartX);
    m_blurY = Clamp32((int64_t(m_blurEndY) - m_blurStartY) * p / total + m_blurStartY);
    m_currentFade = Clamp32(-int64_t(m_fade) * p / total + m_fade);
    InvalidateThroughSession(m_newArea + m_scroll);
    return true;
}

void RKScrollAngleTransitionBlock::Draw(IRKGfxSurface* picture, IRKGfxSurface*, IRKGfxDrawTarget* target,
                                        const RKGfxRegion& region, bool behind)
{
    if (!picture || region.IsEmpty())
        return;
    const int64_t ox = int64_t(m_newArea.left) - m_oldArea.left, oy = int64_t(m_newArea.top) - m_oldArea.top;
    auto draw = [&](IRKGfxSurface* source, int64_t dx, int64_t dy, int32_t opacity) {
        RKGfxTransform m;
        m.Offset(float(dx), float(dy), 0.0f);
        RKGfxTransformChain chain;
        m.GetChain(chain);
        source->DrawTransformed(target, m_oldArea, chain, region, opacity, 0);
    };
    if (behind) {
        draw(picture, ox, oy, 255);
        return;
    }
    IRKGfxSurface* source = picture;
    if (m_blurX != 0 || m_blurY != 0) {
        if (!m_workSurface || m_blurX != m_lastBlurX || m_blurY != m_lastBlurY) {
            Blur(picture, m_blurX, m_blurY, 1);
            m_lastBlurX = m_blurX, m_lastBlurY = m_blurY;
        }
        if (m_workSurface)
            source = m_workSurface.Get();
    }
    int32_t opacity = SessionOpacity();
    if (m_currentFade != 0)
        opacity = int32_t((int64_t(256) - m_currentFade) * opacity >> 8);
    // A fade past its ends draws nothing or the picture whole.
    opacity = std::clamp(opacity, 0, 255);
    draw(source, ox + m_scroll.x, oy + m_scroll.y, opacity);
}
