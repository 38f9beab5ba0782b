#include "platform/RKSysWindowDC.h"

#include <algorithm>
#include <cstring>

#include "platform/RKSysDC.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysThread.h"
#include "platform/RKSysWindow.h"

namespace RKSysWindowDCImpl {

RKSysRect Clamp(const RKSysRect& a, const RKSysRect& b)
{
    RKSysRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return RKSysRect{0, 0, 0, 0};
    return r;
}

// The device-context layer's context drawing into the store, placed and
// clipped as the window context says, its changes reported as damage.
RKSysDC* CreateDeviceContext(RKSysWindowDC& wdc)
{
    if (!wdc.GetPixels() || wdc.GetStoreWidth() <= 0 || wdc.GetStoreHeight() <= 0)
        return nullptr;
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(wdc.GetPixels()), wdc.GetStoreWidth(), wdc.GetStoreHeight(),
                                           wdc.GetPitch(), [&wdc](const RKSysRect& r) { wdc.MarkChanged(r); });
    if (!dc)
        return nullptr;
    dc->SetDeviceOrigin(wdc.GetOrigin().x, wdc.GetOrigin().y);
    dc->SetVisibleRegion(&wdc.GetClipRegion());
    return dc;
}

} // namespace RKSysWindowDCImpl

RKSysWindowDC::RKSysWindowDC(RKSysHWND hwnd, RKSysHWND topLevel, bool paint) : m_hwnd(hwnd), m_top(topLevel), m_paint(paint)
{
    RKSysWindowAccess::OpenContextOf(hwnd, m_top, m_pixels, m_width, m_height, m_origin, m_clip);
}

uint32_t* RKSysWindowDC::GetPixels() const
{
    if (m_pixels)
        RKSysWindowAccess::NoteStoreWritten(m_top);
    return m_pixels;
}

RKSysDC* RKSysWindowDC::GetDC()
{
    if (!m_dcMade) {
        m_dcMade = true;
        m_dc = RKSysWindowDCImpl::CreateDeviceContext(*this);
    }
    return m_dc;
}

RKSysWindowDC::~RKSysWindowDC()
{
    if (m_dc)
        RKSysDC::DeleteDC(m_dc);
    RKSysWindowAccess::CloseContext(m_top);
}

RKSysRect RKSysWindowDC::GetClipBox() const
{
    RKSysRect box;
    m_clip.GetBox(&box);
    if (m_clip.IsEmpty())
        return RKSysRect{0, 0, 0, 0};
    return RKSysRect{box.left - m_origin.x, box.top - m_origin.y, box.right - m_origin.x, box.bottom - m_origin.y};
}

void RKSysWindowDC::FillSolid(const RKSysRect& clientRect, uint32_t colorRef)
{
    uint32_t pixel = PixelOf(colorRef);
    RKSysRect target{clientRect.left + m_origin.x, clientRect.top + m_origin.y, clientRect.right + m_origin.x,
                     clientRect.bottom + m_origin.y};
    RKSysWindowAccess::With(m_top, [&](RKSysWindow& t) {
        RKSysRect bounds{0, 0, t.storeWidth, t.storeHeight};
        for (const RKSysRect& band : m_clip.GetRects()) {
            RKSysRect r = RKSysWindowDCImpl::Clamp(RKSysWindowDCImpl::Clamp(band, target), bounds);
            for (int32_t y = r.top; y < r.bottom; ++y)
                std::fill_n(t.store.begin() + static_cast<std::ptrdiff_t>(y) * t.storeWidth + r.left, r.right - r.left, pixel);
        }
    });
    MarkChanged(target);
}

void RKSysWindowDC::MarkChanged(const RKSysRect& storeRect)
{
    RKSysRect box;
    if (m_clip.GetBox(&box) == RKSysRegion::NULLREGION)
        return;
    RKSysRect r = RKSysWindowDCImpl::Clamp(storeRect, box);
    if (r.right > r.left)
        RKSysWindowAccess::AddDamage(m_top, r);
}

void RKSysWindowDC::IntersectClip(const RKSysRegion& storeRegion)
{
    m_clip.Combine(m_clip, storeRegion, RKSysRegion::RGN_AND);
    if (m_dc)
        m_dc->SetVisibleRegion(&m_clip);
}

RKSysWindowDC* RKSysGetDC(RKSysHWND hwnd)
{
    RKSysHWND top = RKSysGetTopLevel(hwnd);
    if (!top)
        return nullptr;
    return new RKSysWindowDC(hwnd, top, false);
}

bool RKSysReleaseDC(RKSysHWND, RKSysWindowDC* dc)
{
    if (!dc)
        return false;
    delete dc;
    return true;
}

RKSysWindowDC* RKSysBeginPaint(RKSysHWND hwnd, RKSysPaintStruct& ps)
{
    ps = RKSysPaintStruct{};
    RKSysRegion update;
    bool erase = false;
    RKSysPoint origin{};
    if (!RKSysWindowAccess::WithState(hwnd, [&](RKSysWindow& w) {
            update.CopyFrom(w.update);
            erase = w.erase;
            w.update.SetEmpty();
            w.erase = false;
        }))
        return nullptr;
    RKSysHWND top = RKSysGetTopLevel(hwnd);
    if (!top)
        return nullptr;
    // The paint context opens first, so that nothing is presented before it ends.
    auto* dc = new RKSysWindowDC(hwnd, top, true);
    RKSysWindowAccess::DrawNonClient(hwnd);
    RKSysWindowAccess::GetStoreOrigin(hwnd, origin);
    RKSysRegion storeUpdate;
    storeUpdate.CopyFrom(update);
    storeUpdate.Offset(origin.x, origin.y);
    if (erase) {
        // The background is erased within the update region only.
        RKSysWindowDC* eraser = RKSysGetDC(hwnd);
        if (eraser) {
            eraser->IntersectClip(storeUpdate);
            bool erased = RKSysSendMessage(hwnd, RK_WM_ERASEBKGND, reinterpret_cast<RKSysWPARAM>(eraser), 0) != 0;
            ps.fErase = !erased;
            RKSysReleaseDC(hwnd, eraser);
        }
    }
    dc->IntersectClip(storeUpdate);
    ps.hdc = dc;
    ps.rcPaint = dc->GetClipBox();
    return dc;
}

bool RKSysEndPaint(RKSysHWND hwnd, const RKSysPaintStruct& ps)
{
    return RKSysReleaseDC(hwnd, ps.hdc);
}

bool RKSysInvalidateRect(RKSysHWND hwnd, const RKSysRect* rect, bool erase)
{
    if (!hwnd) {
        // The whole screen: every top-level window.
        for (RKSysHWND h : RKSysGetTopLevelWindows())
            RKSysWindowAccess::Invalidate(h, nullptr, erase);
        return true;
    }
    return RKSysWindowAccess::Invalidate(hwnd, rect, erase);
}

bool RKSysInvalidateRgn(RKSysHWND hwnd, const RKSysRegion* region, bool erase)
{
    if (!region)
        return RKSysInvalidateRect(hwnd, nullptr, erase);
    bool ok = RKSysIsWindow(hwnd);
    for (const RKSysRect& r : region->GetRects())
        ok = RKSysWindowAccess::Invalidate(hwnd, &r, erase) && ok;
    return ok;
}

bool RKSysValidateRect(RKSysHWND hwnd, const RKSysRect* rect)
{
    return RKSysWindowAccess::WithState(hwnd, [&](RKSysWindow& w) {
        if (!rect) {
            w.update.SetEmpty();
            w.erase = false;
            return;
        }
        RKSysRegion cut(*rect);
        w.update.Combine(w.update, cut, RKSysRegion::RGN_DIFF);
    });
}

bool RKSysGetUpdateRect(RKSysHWND hwnd, RKSysRect* rect, bool)
{
    bool any = false;
    RKSysWindowAccess::WithState(hwnd, [&](RKSysWindow& w) {
        any = !w.update.IsEmpty();
        if (rect) {
            w.update.GetBox(rect);
        }
    });
    return any;
}

bool RKSysUpdateWindow(RKSysHWND hwnd)
{
    if (!RKSysIsWindow(hwnd))
        return false;
    if (RKSysGetUpdateRect(hwnd, nullptr, false))
        RKSysSendMessage(hwnd, RK_WM_PAINT, 0, 0);
    return true;
}

bool RKSysRedrawWindow(RKSysHWND hwnd, const RKSysRect* rect, const RKSysRegion* region, uint32_t flags)
{
    if (!RKSysIsWindow(hwnd))
        return false;
    if (flags & RK_RDW_INVALIDATE) {
        if (region)
            RKSysInvalidateRgn(hwnd, region, (flags & RK_RDW_ERASE) != 0);
        else
            RKSysInvalidateRect(hwnd, rect, (flags & RK_RDW_ERASE) != 0);
    }
    if (flags & RK_RDW_VALIDATE)
        RKSysValidateRect(hwnd, rect);
    if (flags & RK_RDW_UPDATENOW) {
        RKSysUpdateWindow(hwnd);
        if (flags & RK_RDW_ALLCHILDREN) {
            for (RKSysHWND c = RKSysGetWindow(hwnd, RK_GW_CHILD); c; c = RKSysGetWindow(c, RK_GW_HWNDNEXT))
                RKSysRedrawWindow(c, nullptr, nullptr, RK_RDW_UPDATENOW | RK_RDW_ALLCHILDREN);
        }
    }
    return true;
}

int32_t RKSysScrollWindowEx(RKSysHWND hwnd, int32_t dx, int32_t dy, const RKSysRect* scroll, const RKSysRect* clip,
                            RKSysRegion* updateRegion, RKSysRect* updateRect, uint32_t flags)
{
    RKSysRect client;
    if (!RKSysGetClientRect(hwnd, client))
        return RKSysRegion::ERROR_REGION;
    RKSysRect area = scroll ? RKSysWindowDCImpl::Clamp(*scroll, client) : client;
    if (clip)
        area = RKSysWindowDCImpl::Clamp(area, *clip);
    RKSysRegion uncovered(area);
    {
        RKSysWindowDC dc(hwnd, RKSysGetTopLevel(hwnd), false);
        RKSysPoint o = dc.GetOrigin();
        RKSysRegion visible;
        visible.CopyFrom(dc.GetClipRegion());
        RKSysRegion areaStore(RKSysRect{area.left + o.x, area.top + o.y, area.right + o.x, area.bottom + o.y});
        visible.Combine(visible, areaStore, RKSysRegion::RGN_AND);
        // Pixels come only from what is visible and land inside the area.
        RKSysRegion source;
        source.CopyFrom(visible);
        source.Offset(dx, dy);
        source.Combine(source, visible, RKSysRegion::RGN_AND);
        RKSysHWND top = RKSysGetTopLevel(hwnd);
        RKSysWindowAccess::With(top, [&](RKSysWindow& t) {
            if (t.store.empty())
                return;
            std::vector<RKSysRect> rects = source.GetRects();
            // Copy in the order that never reads an already moved pixel.
            if (dy > 0 || (dy == 0 && dx > 0))
                std::reverse(rects.begin(), rects.end());
            for (const RKSysRect& r : rects) {
                size_t bytes = static_cast<size_t>(r.right - r.left) * 4;
                auto row = [&](int32_t y) {
                    uint32_t* to = t.store.data() + static_cast<std::ptrdiff_t>(y) * t.storeWidth + r.left;
                    const uint32_t* from = t.store.data() + static_cast<std::ptrdiff_t>(y - dy) * t.storeWidth + (r.left - dx);
                    std::memmove(to, from, bytes);
                };
                if (dy > 0) {
                    for (int32_t y = r.bottom - 1; y >= r.top; --y)
                        row(y);
                } else {
                    for (int32_t y = r.top; y < r.bottom; ++y)
                        row(y);
                }
            }
        });
        RKSysRegion moved;
        moved.CopyFrom(source);
        moved.Offset(-o.x, -o.y);
        uncovered.Combine(uncovered, moved, RKSysRegion::RGN_DIFF);
        RKSysRect box;
        visible.GetBox(&box);
        dc.MarkChanged(box);
        // What was invalid moves with the pixels.
        RKSysWindowAccess::With(hwnd, [&](RKSysWindow& w) {
            if (!w.update.IsEmpty()) {
                RKSysRegion inArea(area), movedUpdate;
                movedUpdate.Combine(w.update, inArea, RKSysRegion::RGN_AND);
                movedUpdate.Offset(dx, dy);
                movedUpdate.Combine(movedUpdate, inArea, RKSysRegion::RGN_AND);
                w.update.Combine(w.update, inArea, RKSysRegion::RGN_DIFF);
                w.update.Combine(w.update, movedUpdate, RKSysRegion::RGN_OR);
            }
        });
    }
    if (flags & RK_SW_SCROLLCHILDREN) {
        for (RKSysHWND c = RKSysGetWindow(hwnd, RK_GW_CHILD); c; c = RKSysGetWindow(c, RK_GW_HWNDNEXT)) {
            RKSysRect r;
            RKSysWindowAccess::With(c, [&](RKSysWindow& w) { r = w.rect; });
            if (!scroll || (r.left < area.right && r.right > area.left && r.top < area.bottom && r.bottom > area.top))
                RKSysSetWindowPos(c, 0, r.left + dx, r.top + dy, 0, 0, RK_SWP_NOSIZE | RK_SWP_NOZORDER | RK_SWP_NOREDRAW);
        }
    }
    if (flags & RK_SW_INVALIDATE)
        RKSysInvalidateRgn(hwnd, &uncovered, (flags & RK_SW_ERASE) != 0);
    if (updateRegion)
        updateRegion->CopyFrom(uncovered);
    if (updateRect)
        uncovered.GetBox(updateRect);
    return uncovered.GetComplexity();
}

void RKSysPresentWindow(RKSysHWND hwnd)
{
    RKSysWindowAccess::PresentIfIdle(RKSysGetTopLevel(hwnd));
}
