#include "transitions/RK3DTransitionBlock.h"

#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace {

constexpr float k3DPi = 3.1415927f;
constexpr float k3DHalfPi = 1.5707964f;
constexpr float k3DInversePi = 0.31830987f;

// Whether an angle shows the card's back: the half-turns it has made,
// rounded (ties to even) from a quarter turn on, is odd.
bool ShowsBack(float a)
{
    const double n = std::nearbyint(double((a + k3DHalfPi) * k3DInversePi - 0.499f));
    return std::isfinite(n) && std::fmod(n, 2.0) != 0.0;
}

} // namespace

IRKUnknown* RKCreate3DTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RK3DTransitionBlock);
}

RK3DTransitionBlock::RK3DTransitionBlock()
{
    m_lastBounds.SetInvalid();
}

bool RK3DTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRK3DTransitionBlock))
        return Answer(static_cast<IRK3DTransitionBlock*>(this), out);
    return RKSimpleTransitionBlock::QueryInterface(iid, out);
}

void RK3DTransitionBlock::SetZoom(const float* start, const float* middle, const float* end)
{
    if (start)
        m_startZoom = *start;
    if (middle)
        m_middleZoom = *middle;
    if (end)
        m_endZoom = *end;
}

void RK3DTransitionBlock::SetAngles(const float* x, const float* y, const float* z)
{
    constexpr double kTurn = 3.141592653589793;
    if (x)
        m_maxX = float(double(*x) * kTurn);
    if (y)
        m_maxY = float(double(*y) * kTurn);
    if (z)
        m_maxZ = float(double(*z) * kTurn);
}

void RK3DTransitionBlock::Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind)
{
    m_endShown = false;
    RKSimpleTransitionBlock::Begin(oldRect, newRect, kind);
    static_cast<IRKTransitionBlock*>(this)->Update(0);
}

void RK3DTransitionBlock::Pose(uint32_t elapsed, uint32_t span, bool firstHalf)
{
    const uint32_t r = span - elapsed;
    const uint32_t d = m_reversed ? elapsed : r;
    // A block of no duration is posed at its end at once.
    const float part = span ? float(d) / float(span) : (m_reversed ? 1.0f : 0.0f);
    m_angleX = m_maxX * part;
    m_angleY = m_maxY * part;
    m_angleZ = m_maxZ * part;
    if (m_flipMode == 0)
        m_flipped = false;
    else if (m_flipMode == 1)
        m_flipped = firstHalf;
    else if (m_flipMode == 2)
        m_flipped = ShowsBack(m_angleX) || ShowsBack(m_angleY) || ShowsBack(m_angleZ);
    if (m_flipped) {
        if (m_angleX != 0.0f)
            m_angleX += k3DPi;
        if (m_angleY != 0.0f)
            m_angleY += k3DPi;
    }
    if (m_middleZoom != 0.0f) {
        const uint32_t h = span / 2;
        if (r > elapsed)
            m_zoom = m_startZoom + (h ? (m_middleZoom - m_startZoom) * float(elapsed) / float(h) : 0.0f);
        else
            m_zoom = m_endZoom + (h ? (m_middleZoom - m_endZoom) * float(r) / float(h) : 0.0f);
    } else if (!m_reversed) {
        m_zoom = (span ? (m_startZoom - m_endZoom) * float(r) / float(span) : 0.0f) + 1.0f;
    } else {
        m_zoom = (span ? (m_endZoom - m_startZoom) * float(elapsed) / float(span) : m_endZoom - m_startZoom) + 1.0f;
    }
}

bool RK3DTransitionBlock::Update(uint32_t time)
{
    RKSimpleTransitionBlock::Update(time);
    const uint32_t start = uint32_t(m_startTime), end = uint32_t(m_endTime);
    const uint32_t span = end - start;
    uint32_t elapsed = time - start;
    const uint32_t remaining = span - elapsed;
    if (time < start)
        return true;
    m_currentTime = int32_t(time);
    if (elapsed > span)
        elapsed = span;
    Pose(elapsed, span, int32_t(elapsed) < int32_t(remaining));
    RKGfxObjectRect area;
    area.SetRect(m_newArea);
    RKGfxTransformChain chain;
    m_transform.GetChain(chain);
    area.Transform(chain);
    const RKRect bounds = area.GetOuterRect();
    RKRect dirty = bounds;
    dirty.Union(m_lastBounds);
    InvalidateThroughSession(dirty);
    m_lastBounds = bounds;
    // A block of no duration shows its end once before it finishes.
    if (time < end || (span == 0 && !m_endShown)) {
        m_endShown = span == 0;
        return true;
    }
    m_finished = true;
    return false;
}

bool RK3DTransitionBlock::BuildTransform()
{
    const float z = m_zoom * 1000.0f - 999.0f;
    // At or behind the viewing point: no picture to project.
    if (!(z + 1000.0f >= 1.0f))
        return false;
    const RKPoint offset(m_newArea.left - m_oldArea.left, m_newArea.top - m_oldArea.top);
    m_transform.Reset();
    const float cx = float(m_oldArea.left) + float(m_oldArea.Width()) * m_centre.x;
    const float cy = float(m_oldArea.top) + float(m_oldArea.Height()) * m_centre.y;
    m_transform.TranslateMatrix(-cx, -cy, 0.0f);
    m_transform.Rotate(m_angleX, m_angleY, m_angleZ, false);
    m_transform.TranslateMatrix(0.0f, 0.0f, z);
    m_transform.Offset(float(offset.x) + cx, float(offset.y) + cy, 0.0f);
    return true;
}

void RK3DTransitionBlock::Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target,
                               const RKGfxRegion& region, bool behind)
{
    if (behind) {
        if (m_flipMode != 0 || !picture || !target)
            return;
        const RKPoint offset(m_newArea.left - m_oldArea.left, m_newArea.top - m_oldArea.top);
        picture->DrawAt(target, m_oldArea, offset, region, 255, 0);
        return;
    }
    if (!BuildTransform())
        return;
    IRKGfxSurface* card = m_flipped ? other : picture;
    if (!card)
        return;
    RKRect source = card->GetRect();
    if (!source.Intersect(m_oldArea))
        return;
    RKGfxTransformChain chain;
    m_transform.GetChain(chain);
    card->DrawTransformed(target, source, chain, region, SessionOpacity(), 0);
}
