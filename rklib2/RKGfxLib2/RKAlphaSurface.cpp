#include "rklib2/RKGfxLib2/RKAlphaSurface.h"

#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxAlphaComposite.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

RKAlphaSurface::RKAlphaSurface(IRKGfxSurface* owner, IRKGfxSession* session) : m_owner(owner), m_session(session) {}

RKAlphaSurface::~RKAlphaSurface() = default;

bool RKAlphaSurface::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKAlphaSurface))
        return Answer(static_cast<IRKAlphaSurface*>(this), out);
    if (IsEqualGUID(iid, IID_IRKDTypeAlphaSurface))
        return Answer(static_cast<IRKDTypeAlphaSurface*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxDrawTarget))
        return Answer(static_cast<IRKGfxDrawTarget*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKAlphaSurface::Close()
{
    m_owner.Release();
    m_session.Release();
}

bool RKAlphaSurface::SetRect(const RKRect& rect, bool* recreated)
{
    if (recreated)
        *recreated = false;
    if (m_fillRect.Width() != 0 && m_fillRect.Height() != 0)
        m_fillRect.Offset(rect.left - m_rect.left, rect.top - m_rect.top);
    if (rect.Width() <= m_allocatedWidth && rect.Height() <= m_allocatedHeight) {
        m_rect = rect;
        return true;
    }
    if (recreated)
        *recreated = true;
    return Init(rect);
}

bool RKAlphaSurface::Overlaps(IRKAlphaSurface* other)
{
    if (!other)
        return false;
    RKRect r;
    if (!r.Intersect(m_rect, other->GetRect()))
        return false;
    RKGfxSurfaceLock mine(static_cast<IRKAlphaSurface*>(this), r, 1, 0);
    RKGfxSurfaceLock theirs(other, r, 1, 0);
    if (!mine.GetBits() || !theirs.GetBits())
        return false;
    return RKGfxAlphaOverlaps(mine.GetBits(), theirs.GetBits(), r);
}

uint8_t RKAlphaSurface::GetAlphaAt(const RKPoint& point)
{
    Flush();
    if (!m_rect.Contains(point))
        return 0;
    RKGfxSurfaceLock lock(static_cast<IRKAlphaSurface*>(this), m_rect, 1, 0);
    if (!lock.GetBits())
        return 0;
    return *lock.GetBits()->GetPixelAddress(point.x, point.y);
}

void RKAlphaSurface::FillRegion(const RKGfxRegion& region, uint8_t value)
{
    int32_t count = 0;
    const RKRect* rects = region.GetRects(&count);
    for (int32_t i = 0; i < count; ++i)
        FillRect(rects[i], value);
}

void RKAlphaSurface::FillRect(const RKRect& rect, uint8_t value)
{
    if (!rect.Overlaps(m_rect))
        return;
    if (!FillPending()) {
        m_fillRect = rect;
        m_fillValue = value;
    } else if (rect.ContainsRect(m_fillRect)) {
        m_fillRect = rect;
        m_fillValue = value;
    } else if (m_fillRect.ContainsRect(rect) && value == m_fillValue) {
        return;
    } else {
        Flush();
        m_fillRect = rect;
        m_fillValue = value;
    }
    // Under a lock or a lent context later writes must not be overwritten by
    // this fill: do it now.
    if (InUse())
        Flush();
}

void RKAlphaSurface::Flush()
{
    if (!FillPending())
        return;
    RKRect r = m_fillRect;
    r.Intersect(m_rect);
    m_fillRect.Set(0, 0, 0, 0);
    if (r.IsEmpty())
        return;
    RKGfxSurfaceLock lock(static_cast<IRKAlphaSurface*>(this), r, 0, 0);
    if (lock.GetBits())
        RKGfxAlphaFillRect(lock.GetBits(), r, static_cast<uint8_t>(m_fillValue));
}

int32_t RKAlphaSurface::Classify(const RKRect& rect)
{
    if (!FillPending() || !m_fillRect.ContainsRect(rect))
        return RKAlphaClassUnknown;
    if (m_fillValue == 0)
        return RKAlphaClassTransparent;
    if (m_fillValue == 255)
        return RKAlphaClassOpaque;
    return RKAlphaClassUniform;
}

void RKAlphaSurface::Threshold(IRKAlphaSurface* source, const RKPoint& offset, const RKRect& rect, int32_t low,
                               int32_t high, bool invert)
{
    if (!source)
        return;
    RKRect r = rect;
    if (!r.Intersect(m_rect) || !r.Intersect(source->GetRect() + offset))
        return;
    RKGfxSurfaceLock mine(static_cast<IRKAlphaSurface*>(this), r, 0, 0);
    RKGfxSurfaceLock theirs(source, r - offset, 1, 0);
    if (!mine.GetBits() || !theirs.GetBits())
        return;
    if (RKCpuHasMMX())
        RKGfxAlphaThresholdMmx(mine.GetBits(), theirs.GetBits(), offset, r, low, high, invert);
    else
        RKGfxAlphaThreshold(mine.GetBits(), theirs.GetBits(), offset, r, low, high, invert);
}

void RKAlphaSurface::CopyRect(IRKAlphaSurface* source, const RKRect& sourceRect, const RKRect& destinationRect)
{
    if (!source)
        return;
    // Both rectangles are kept inside their planes, moving together.
    RKRect d = destinationRect;
    RKPoint shift(sourceRect.left - destinationRect.left, sourceRect.top - destinationRect.top);
    if (!d.Intersect(m_rect) || !d.Intersect(source->GetRect() - shift))
        return;
    RKRect s = d + shift;
    RKGfxSurfaceLock mine(static_cast<IRKAlphaSurface*>(this), d, 0, 0);
    RKGfxSurfaceLock theirs(source, s, 1, 0);
    if (!mine.GetBits() || !theirs.GetBits())
        return;
    for (int32_t y = 0; y < d.Height(); ++y)
        std::memmove(mine.GetBits()->GetPixelAddress(d.left, d.top + y),
                     theirs.GetBits()->GetPixelAddress(s.left, s.top + y), static_cast<size_t>(d.Width()));
}

bool RKAlphaSurface::CompareRect(IRKAlphaSurface* other, const RKRect& otherRect, const RKRect& rect)
{
    if (!other)
        return false;
    RKRect mineInside = rect, theirsInside = otherRect;
    if (rect.Width() != otherRect.Width() || rect.Height() != otherRect.Height() || !m_rect.ContainsRect(rect) ||
        !other->GetRect().ContainsRect(otherRect))
        return false;
    RKGfxSurfaceLock mine(static_cast<IRKAlphaSurface*>(this), mineInside, 1, 0);
    RKGfxSurfaceLock theirs(other, theirsInside, 1, 0);
    if (!mine.GetBits() || !theirs.GetBits())
        return false;
    for (int32_t y = 0; y < rect.Height(); ++y)
        if (std::memcmp(mine.GetBits()->GetPixelAddress(rect.left, rect.top + y),
                        theirs.GetBits()->GetPixelAddress(otherRect.left, otherRect.top + y),
                        static_cast<size_t>(rect.Width())) != 0)
            return false;
    return true;
}
