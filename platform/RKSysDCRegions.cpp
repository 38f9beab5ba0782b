#include "platform/RKSysDCImpl.h"

using namespace RKSysDCImpl;

// ---------------------------------------------------------------- clipping

const std::vector<RKSysRect>& RKSysDC::ClipRects() const
{
    if (m_clipValid)
        return m_clipRects;
    m_clipValid = true;
    m_clipRects.clear();
    if (!m_bitmap)
        return m_clipRects;
    // A visible area and a clip of at most one rectangle each (what nearly
    // every drawing call sees) meet as one intersection, without regions.
    const std::vector<RKSysRect>* visible = m_visible ? &m_visible->GetRects() : nullptr;
    const std::vector<RKSysRect>* clip = m_state.clip ? &m_state.clip->GetRects() : nullptr;
    if ((!visible || visible->size() <= 1) && (!clip || clip->size() <= 1)) {
        RKSysRect r{0, 0, m_bitmap->GetWidth(), m_bitmap->GetHeight()};
        if (visible)
            r = visible->empty() ? RKSysRect{0, 0, 0, 0} : DcIntersect(r, visible->front());
        if (clip) {
            auto moved = [](int32_t v, int32_t d) {
                return static_cast<int32_t>(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
            };
            const RKSysRect& c = clip->empty() ? RKSysRect{0, 0, 0, 0} : clip->front();
            RKSysRect m{moved(c.left, m_deviceOrigin.x), moved(c.top, m_deviceOrigin.y),
                        moved(c.right, m_deviceOrigin.x), moved(c.bottom, m_deviceOrigin.y)};
            r = clip->empty() ? RKSysRect{0, 0, 0, 0} : DcIntersect(r, m);
        }
        if (!DcEmpty(r))
            m_clipRects.push_back(r);
        return m_clipRects;
    }
    RKSysRegion area(0, 0, m_bitmap->GetWidth(), m_bitmap->GetHeight());
    if (m_visible)
        area.Combine(area, *m_visible, RKSysRegion::RGN_AND);
    if (m_state.clip) {
        RKSysRegion clip;
        clip.CopyFrom(*m_state.clip);
        clip.Offset(m_deviceOrigin.x, m_deviceOrigin.y);
        area.Combine(area, clip, RKSysRegion::RGN_AND);
    }
    m_clipRects = area.GetRects();
    return m_clipRects;
}

int RKSysDC::SelectClipRgn(const RKSysRegion* region)
{
    return ExtSelectClipRgn(region, RKSysRegion::RGN_COPY);
}

int RKSysDC::ExtSelectClipRgn(const RKSysRegion* region, int mode)
{
    if (!region) {
        if (mode != RKSysRegion::RGN_COPY)
            return RKSysRegion::ERROR_REGION;
        m_state.clip.reset();
    } else if (mode == RKSysRegion::RGN_COPY || !m_state.clip) {
        RKSysRegion next;
        if (mode == RKSysRegion::RGN_COPY || mode == RKSysRegion::RGN_AND || mode == RKSysRegion::RGN_OR ||
            mode == RKSysRegion::RGN_XOR) {
            // The region may be the clip itself: copy before replacing.
            if (m_state.clip && region != &*m_state.clip) {
                m_state.clip->CopyFrom(*region);
                InvalidateClip();
                RKSysRect box;
                return GetClipBox(&box);
            }
            next.CopyFrom(*region);
        } else if (mode == RKSysRegion::RGN_DIFF) {
            // Without a clip, the whole surface minus the region.
            int32_t w = m_bitmap ? m_bitmap->GetWidth() : 0, h = m_bitmap ? m_bitmap->GetHeight() : 0;
            RKSysRegion all(-m_deviceOrigin.x, -m_deviceOrigin.y, w - m_deviceOrigin.x, h - m_deviceOrigin.y);
            next.Combine(all, *region, RKSysRegion::RGN_DIFF);
        } else {
            return RKSysRegion::ERROR_REGION;
        }
        m_state.clip.emplace();
        m_state.clip->CopyFrom(next);
    } else {
        if (mode < RKSysRegion::RGN_AND || mode > RKSysRegion::RGN_COPY)
            return RKSysRegion::ERROR_REGION;
        m_state.clip->Combine(*m_state.clip, *region, mode);
    }
    InvalidateClip();
    RKSysRect box;
    return GetClipBox(&box);
}

int RKSysDC::IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_recorder)
        m_recorder->Record(0x0416, {bottom, right, top, left});
    RKSysRect r = ToDevice(RKSysRect{left, top, right, bottom});
    RKSysRegion rect(r.left - m_deviceOrigin.x, r.top - m_deviceOrigin.y, r.right - m_deviceOrigin.x,
                     r.bottom - m_deviceOrigin.y);
    return ExtSelectClipRgn(&rect, RKSysRegion::RGN_AND);
}

int RKSysDC::ExcludeClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    RKSysRect r = ToDevice(RKSysRect{left, top, right, bottom});
    RKSysRegion rect(r.left - m_deviceOrigin.x, r.top - m_deviceOrigin.y, r.right - m_deviceOrigin.x,
                     r.bottom - m_deviceOrigin.y);
    return ExtSelectClipRgn(&rect, RKSysRegion::RGN_DIFF);
}

int RKSysDC::OffsetClipRgn(int32_t dx, int32_t dy)
{
    if (m_state.clip) {
        RKSysPoint a = ToDevice(0, 0), b = ToDevice(dx, dy);
        m_state.clip->Offset(b.x - a.x, b.y - a.y);
        InvalidateClip();
    }
    RKSysRect box;
    return GetClipBox(&box);
}

int RKSysDC::GetClipBox(RKSysRect* box) const
{
    if (!box)
        return RKSysRegion::ERROR_REGION;
    const auto& rects = ClipRects();
    if (rects.empty()) {
        *box = {0, 0, 0, 0};
        return RKSysRegion::NULLREGION;
    }
    RKSysRect b = rects.front();
    for (const RKSysRect& r : rects) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
        b.top = std::min(b.top, r.top);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    RKSysPoint p[2] = {{b.left - m_deviceOrigin.x, b.top - m_deviceOrigin.y},
                       {b.right - m_deviceOrigin.x, b.bottom - m_deviceOrigin.y}};
    DPtoLP(p, 2);
    *box = {std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
    return rects.size() == 1 ? RKSysRegion::SIMPLEREGION : RKSysRegion::COMPLEXREGION;
}

int RKSysDC::GetClipRgn(RKSysRegion* region) const
{
    if (!region)
        return -1;
    if (!m_state.clip)
        return 0;
    region->CopyFrom(*m_state.clip);
    return 1;
}

bool RKSysDC::PtVisible(int32_t x, int32_t y) const
{
    RKSysPoint p = ToDevice(x, y);
    for (const RKSysRect& r : ClipRects()) {
        if (p.y >= r.top && p.y < r.bottom && p.x >= r.left && p.x < r.right)
            return true;
    }
    return false;
}

void RKSysDC::Touched(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (x0 >= x1 || y0 >= y1)
        return;
    if (DcEmpty(m_dirty)) {
        m_dirty = {x0, y0, x1, y1};
        return;
    }
    m_dirty.left = std::min(m_dirty.left, x0);
    m_dirty.top = std::min(m_dirty.top, y0);
    m_dirty.right = std::max(m_dirty.right, x1);
    m_dirty.bottom = std::max(m_dirty.bottom, y1);
}
