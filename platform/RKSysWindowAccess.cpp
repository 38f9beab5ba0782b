// The window layer's access for the rest of the platform layer: the search
// for the window to paint, the non-client drawing, damage and presenting,
// the windows' drawing contexts, and the native window's moves, sizes,
// exposures and activation. The window table is RKSysWindow.cpp's.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/RKSysColors.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "platform/RKSysWindowImpl.h"

using namespace RKSysWindowImpl;

bool RKSysWindowAccess::With(RKSysHWND hwnd, const std::function<void(RKSysWindow&)>& f)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w)
        return false;
    WinMakeStore(*w);
    if (RKSysWindow* top = WinTopOf(w))
        WinNoteStoreWrite(*top);
    f(*w);
    return true;
}

bool RKSysWindowAccess::WithState(RKSysHWND hwnd, const std::function<void(RKSysWindow&)>& f)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w)
        return false;
    f(*w);
    return true;
}

uint64_t RKSysWindowAccess::StoreWrites(RKSysHWND topLevel)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(topLevel);
    return w ? w->storeWrites : 0;
}

uint64_t RKSysWindowAccess::NoteStoreWritten(RKSysHWND topLevel)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(topLevel);
    return w ? WinNoteStoreWrite(*w) : 0;
}

bool RKSysWindowAccess::GetStoreOrigin(RKSysHWND hwnd, RKSysPoint& origin)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    RKSysPoint o;
    if (!w || !WinWindowStoreOrigin(*w, o))
        return false;
    RKSysRect c = WinClientInWindow(*w);
    origin = RKSysPoint{o.x + c.left, o.y + c.top};
    return true;
}

bool RKSysWindowAccess::GetClientScreenOrigin(RKSysHWND hwnd, RKSysPoint& origin)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    RKSysPoint o;
    if (!w || !WinWindowScreenOrigin(*w, o))
        return false;
    RKSysRect c = WinClientInWindow(*w);
    origin = RKSysPoint{o.x + c.left, o.y + c.top};
    return true;
}

bool RKSysWindowAccess::GetVisibleRegion(RKSysHWND hwnd, bool clientOnly, RKSysRegion& region)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    region.SetEmpty();
    if (!w)
        return false;
    if (!WinVisibleChain(*w))
        return true;
    RKSysPoint o;
    if (!WinWindowStoreOrigin(*w, o))
        return false;
    RKSysRect c = WinClientInWindow(*w);
    RKSysRect area = clientOnly ? WinOffset(c, o.x, o.y)
                                : RKSysRect{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    RKSysWindow* top = WinTopOf(w);
    if (!top)
        return false;
    area = WinIntersect(area, RKSysRect{0, 0, top->storeWidth, top->storeHeight});
    region.SetRectRgn(area.left, area.top, area.right, area.bottom);
    if (w->shape) {
        RKSysRegion s;
        s.CopyFrom(*w->shape);
        s.Offset(o.x, o.y);
        region.Combine(region, s, RKSysRegion::RGN_AND);
    }
    // Children of a clipping window are cut out.
    if (w->style & RK_WS_CLIPCHILDREN) {
        for (RKSysHWND h : w->children) {
            RKSysWindow* ch = WinFind(h);
            if (!ch || !(ch->style & RK_WS_VISIBLE))
                continue;
            RKSysRegion cut(WinOffset(ch->rect, o.x + c.left, o.y + c.top));
            region.Combine(region, cut, RKSysRegion::RGN_DIFF);
        }
    }
    // Up the chain: each level clipped to its parent's client, and siblings
    // above cut out where the level clips siblings.
    RKSysWindow* level = w;
    while (level->parent) {
        RKSysWindow* p = WinFind(level->parent);
        if (!p)
            break;
        RKSysPoint po;
        WinWindowStoreOrigin(*p, po);
        RKSysRect pc = WinClientInWindow(*p);
        RKSysRegion clip(WinOffset(pc, po.x, po.y));
        region.Combine(region, clip, RKSysRegion::RGN_AND);
        if (level->style & RK_WS_CLIPSIBLINGS) {
            for (RKSysHWND h : p->children) {
                if (h == level->handle)
                    break;
                RKSysWindow* sib = WinFind(h);
                if (!sib || !(sib->style & RK_WS_VISIBLE))
                    continue;
                RKSysRegion cut(WinOffset(sib->rect, po.x + pc.left, po.y + pc.top));
                region.Combine(region, cut, RKSysRegion::RGN_DIFF);
            }
        }
        level = p;
    }
    return true;
}

namespace RKSysWindowImpl {

RKSysHWND WinFindPaintIn(const std::vector<RKSysHWND>& list, uint32_t threadId)
{
    for (RKSysHWND h : list) {
        RKSysWindow* w = WinFind(h);
        if (!w || !(w->style & RK_WS_VISIBLE))
            continue;
        if (w->threadId == threadId && !w->update.IsEmpty())
            return h;
        if (RKSysHWND c = WinFindPaintIn(w->children, threadId))
            return c;
    }
    return 0;
}

void WinFillStore(RKSysWindow& top, const RKSysRect& r, uint32_t pixel)
{
    WinMakeStore(top);
    WinNoteStoreWrite(top);
    RKSysRect c = WinIntersect(r, RKSysRect{0, 0, top.storeWidth, top.storeHeight});
    for (int32_t y = c.top; y < c.bottom; ++y)
        std::fill_n(top.store.begin() + static_cast<std::ptrdiff_t>(y) * top.storeWidth + c.left, c.right - c.left, pixel);
}

void WinDrawBar(RKSysWindow& top, const RKSysWindow::ScrollBar& b, RKSysRect r, bool vertical)
{
    WinFillStore(top, r, 0x00E8E8E8u);
    int32_t length = vertical ? r.bottom - r.top : r.right - r.left;
    int32_t arrow = std::min(kWinScroll, length / 2);
    RKSysRect a1 = vertical ? RKSysRect{r.left, r.top, r.right, r.top + arrow} : RKSysRect{r.left, r.top, r.left + arrow, r.bottom};
    RKSysRect a2 = vertical ? RKSysRect{r.left, r.bottom - arrow, r.right, r.bottom} : RKSysRect{r.right - arrow, r.top, r.right, r.bottom};
    WinFillStore(top, a1, 0x00C8C8C8u);
    WinFillStore(top, a2, 0x00C8C8C8u);
    int32_t track = length - 2 * arrow;
    int32_t range = b.max - b.min + 1;
    if (track <= 8 || range <= 0)
        return;
    int32_t thumb = b.page ? std::max<int32_t>(8, static_cast<int32_t>(static_cast<int64_t>(track) * b.page / range)) : kWinScroll;
    thumb = std::min(thumb, track);
    int32_t span = range - std::max<int32_t>(static_cast<int32_t>(b.page), 1);
    int32_t pos = b.tracking ? b.trackPos : b.pos;
    int32_t off = span > 0 ? static_cast<int32_t>(static_cast<int64_t>(track - thumb) * (pos - b.min) / span) : 0;
    off = std::clamp(off, 0, track - thumb);
    RKSysRect t = vertical ? RKSysRect{r.left + 1, r.top + arrow + off, r.right - 1, r.top + arrow + off + thumb}
                           : RKSysRect{r.left + arrow + off, r.top + 1, r.left + arrow + off + thumb, r.bottom - 1};
    WinFillStore(top, t, 0x00A0A0A0u);
}

// Store pixels are 0x00RRGGBB; system colours are COLORREFs (0x00BBGGRR).
uint32_t WinPixelOf(uint32_t colorRef)
{
    return ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) | ((colorRef >> 16) & 0xFFu);
}

void WinFillVisible(RKSysWindow& top, const RKSysRect& r, const RKSysRegion& visible, uint32_t pixel)
{
    for (const RKSysRect& band : visible.GetRects())
        WinFillStore(top, WinIntersect(band, r), pixel);
}

// The caption bar of a child window, in window coordinates (empty without
// a caption).
RKSysRect WinCaptionInWindow(const RKSysWindow& w)
{
    if ((w.style & RK_WS_CAPTION) != RK_WS_CAPTION)
        return RKSysRect{0, 0, 0, 0};
    // Inside the frame, above the client edge; its last row is a line.
    int32_t ring = WinFrameInsets(w.style, w.exStyle).left - ((w.exStyle & RK_WS_EX_CLIENTEDGE) ? kWinEdge : 0);
    int32_t width = w.rect.right - w.rect.left;
    return RKSysRect{ring, ring, std::max(ring, width - ring), ring + kWinCaption - 1};
}

// The frame of a child window (the window manager draws top-level ones):
// WS_BORDER a one-pixel line, other frames the face colour inside a line,
// the client edge a sunken line; with WS_CAPTION the caption bar with the
// title, in the active colours while the focus is in the window. o is the
// window's origin in the store.
void WinDrawChildFrame(RKSysWindow& w, RKSysWindow& top, RKSysPoint o)
{
    RKSysRegion visible;
    RKSysWindowAccess::GetVisibleRegion(w.handle, false, visible);
    if (visible.IsEmpty())
        return;
    const int32_t width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    const RKSysRect outer{o.x, o.y, o.x + width, o.y + height};
    RKSysRect f = WinFrameInsets(w.style, w.exStyle);
    const int32_t edge = (w.exStyle & RK_WS_EX_CLIENTEDGE) ? kWinEdge : 0;
    const int32_t ring = f.left - edge; // the frame proper, outside the client edge
    auto frameRing = [&](RKSysRect r, int32_t thickness, uint32_t pixel) {
        WinFillVisible(top, RKSysRect{r.left, r.top, r.right, r.top + thickness}, visible, pixel);
        WinFillVisible(top, RKSysRect{r.left, r.bottom - thickness, r.right, r.bottom}, visible, pixel);
        WinFillVisible(top, RKSysRect{r.left, r.top, r.left + thickness, r.bottom}, visible, pixel);
        WinFillVisible(top, RKSysRect{r.right - thickness, r.top, r.right, r.bottom}, visible, pixel);
    };
    const uint32_t line = WinPixelOf(RKSysGetSysColor(RK_COLOR_WINDOWFRAME));
    if (ring > 0) {
        if (ring > 1)
            frameRing(outer, ring, WinPixelOf(RKSysGetSysColor(RK_COLOR_BTNFACE)));
        frameRing(outer, 1, line);
    }
    const RKSysRect caption = WinOffset(WinCaptionInWindow(w), o.x, o.y);
    if (!WinIsEmpty(caption)) {
        bool active = false;
        for (RKSysWindow* p = WinFind(g_winFocus); p; p = p->parent ? WinFind(p->parent) : nullptr)
            active = active || p == &w;
        WinFillVisible(top, caption, visible, WinPixelOf(RKSysGetSysColor(active ? RK_COLOR_ACTIVECAPTION : RK_COLOR_INACTIVECAPTION)));
        // The line between the caption and the client.
        WinFillVisible(top, RKSysRect{caption.left, caption.bottom, caption.right, caption.bottom + 1}, visible,
                       WinPixelOf(RKSysGetSysColor(RK_COLOR_BTNFACE)));
        if (!w.title.empty()) {
            WinMakeStore(top);
            WinNoteStoreWrite(top);
            RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(top.store.data()), top.storeWidth, top.storeHeight,
                                                   top.storeWidth * 4);
            if (dc) {
                RKSysRegion clip;
                clip.SetRectRgn(caption.left, caption.top, caption.right, caption.bottom);
                clip.Combine(clip, visible, RKSysRegion::RGN_AND);
                dc->SetVisibleRegion(&clip);
                dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_GUI_FONT));
                dc->SetBkMode(RKSYS_TRANSPARENT);
                dc->SetTextColor(RKSysGetSysColor(active ? RK_COLOR_CAPTIONTEXT : RK_COLOR_INACTIVECAPTIONTEXT));
                RKSysRect text{caption.left + 4, caption.top, caption.right - 2, caption.bottom};
                dc->DrawText(w.title.c_str(), static_cast<int>(w.title.size()), &text,
                             RKSYS_DT_SINGLELINE | RKSYS_DT_VCENTER | RKSYS_DT_LEFT | RKSYS_DT_NOPREFIX);
                RKSysDC::DeleteDC(dc);
            }
        }
    }
    if (edge) {
        RKSysRect inner{outer.left + ring, outer.top + ring + (WinIsEmpty(caption) ? 0 : kWinCaption), outer.right - ring,
                        outer.bottom - ring};
        frameRing(inner, 1, WinPixelOf(RKSysGetSysColor(RK_COLOR_BTNSHADOW)));
        RKSysRect inside{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
        frameRing(inside, 1, line);
    }
}

} // namespace RKSysWindowImpl

RKSysHWND RKSysWindowAccess::FindWindowToPaint(uint32_t threadId)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    return WinFindPaintIn(g_winTopLevels, threadId);
}

void RKSysWindowAccess::DrawNonClient(RKSysHWND hwnd)
{
    RKSysHWND topHandle = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        RKSysWindow* top = WinTopOf(w);
        if (!w || !top || !WinVisibleChain(*w))
            return;
        RKSysRect insets = WinFrameInsets(w->style, w->exStyle);
        const bool frame = w->parent && (insets.left || insets.top);
        if (!frame && !w->vbar.shown && !w->hbar.shown)
            return;
        RKSysPoint o;
        if (!WinWindowStoreOrigin(*w, o))
            return;
        RKSysRect c = WinOffset(WinClientInWindow(*w), o.x, o.y);
        RKSysRect all{c.left, c.top, c.right + (w->vbar.shown ? kWinScroll : 0), c.bottom + (w->hbar.shown ? kWinScroll : 0)};
        if (frame) {
            WinDrawChildFrame(*w, *top, o);
            all = RKSysRect{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
        }
        if (w->vbar.shown)
            WinDrawBar(*top, w->vbar, RKSysRect{c.right, c.top, c.right + kWinScroll, c.bottom}, true);
        if (w->hbar.shown)
            WinDrawBar(*top, w->hbar, RKSysRect{c.left, c.bottom, c.right, c.bottom + kWinScroll}, false);
        if (w->vbar.shown && w->hbar.shown)
            WinFillStore(*top, RKSysRect{c.right, c.bottom, c.right + kWinScroll, c.bottom + kWinScroll}, 0x00F0F0F0u);
        topHandle = top->handle;
        RKSysRect changed{all.left, all.top, all.right, all.bottom};
        AddDamage(topHandle, changed);
    }
    PresentIfIdle(topHandle);
}

void RKSysWindowAccess::AddDamage(RKSysHWND topLevel, const RKSysRect& storeRect)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(topLevel);
    if (!w)
        return;
    RKSysRect r = WinIntersect(storeRect, RKSysRect{0, 0, w->storeWidth, w->storeHeight});
    if (WinIsEmpty(r))
        return;
    // Many small rectangles become their bounds, so presenting stays cheap.
    constexpr size_t kMaxRects = 256;
    if (w->damage.size() >= kMaxRects) {
        RKSysRect b = w->damage.front();
        for (const auto& d : w->damage)
            b = RKSysRect{std::min(b.left, d.left), std::min(b.top, d.top), std::max(b.right, d.right), std::max(b.bottom, d.bottom)};
        w->damage.assign(1, b);
    }
    w->damage.push_back(r);
}

void RKSysWindowAccess::PresentIfIdle(RKSysHWND topLevel)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(topLevel);
    if (!w || w->parent || w->openDCs > 0 || w->damage.empty())
        return;
    if ((w->style & RK_WS_VISIBLE) && !w->minimized && w->storeWidth > 0 && w->storeHeight > 0) {
        RKSysRect c = WinClientInWindow(*w);
        RKSysSize client{c.right - c.left, c.bottom - c.top};
        WinMakeStore(*w);
        RKSysGetDisplayBackend().Present(topLevel, w->store.data(), w->storeWidth, w->storeHeight, w->storeWidth * 4,
                                         w->damage, client, w->title);
    }
    w->damage.clear();
}

void RKSysWindowAccess::OpenContext(RKSysHWND topLevel)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    if (RKSysWindow* w = WinFind(topLevel))
        ++w->openDCs;
}

bool RKSysWindowAccess::OpenContextOf(RKSysHWND hwnd, RKSysHWND topLevel, uint32_t*& pixels, int32_t& width, int32_t& height,
                                      RKSysPoint& origin, RKSysRegion& visible, bool* unfilled)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* t = WinFind(topLevel);
    if (!t)
        return false;
    ++t->openDCs;
    const bool bare = unfilled && !t->storeMade && !t->parent;
    if (unfilled)
        *unfilled = bare;
    WinMakeStore(*t, bare);
    pixels = t->store.empty() ? nullptr : t->store.data();
    width = t->storeWidth;
    height = t->storeHeight;
    GetStoreOrigin(hwnd, origin);
    GetVisibleRegion(hwnd, true, visible);
    return true;
}

void RKSysWindowAccess::CloseContext(RKSysHWND topLevel)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(topLevel);
    if (!w || w->openDCs <= 0)
        return;
    if (--w->openDCs == 0) {
        if (w->resizePending)
            WinResizeStore(*w);
        PresentIfIdle(topLevel);
    }
}

bool RKSysWindowAccess::Invalidate(RKSysHWND hwnd, const RKSysRect* clientRect, bool erase)
{
    uint32_t thread;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        if (!w)
            return false;
        WinInvalidateLocked(*w, clientRect, erase, true);
        thread = w->threadId;
    }
    WinNotifyThread(thread);
    return true;
}

void RKSysWindowAccess::NativeMoved(RKSysHWND hwnd, int32_t clientX, int32_t clientY)
{
    RKSysPoint origin{clientX, clientY};
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        if (!w || w->parent)
            return;
        RKSysRect n = WinNativeInWindow(*w);
        int32_t nx = clientX - n.left, ny = clientY - n.top;
        if (nx == w->rect.left && ny == w->rect.top)
            return;
        w->rect = WinOffset(w->rect, nx - w->rect.left, ny - w->rect.top);
    }
    RKSysPostMessage(hwnd, RK_WM_MOVE, 0, RKSysMakePointParam(origin.x, origin.y));
}

void RKSysWindowAccess::NativeResized(RKSysHWND hwnd, int32_t clientWidth, int32_t clientHeight)
{
    RKSysRect c;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        if (!w || w->parent)
            return;
        RKSysRect n = WinNativeInWindow(*w);
        int32_t dw = clientWidth - (n.right - n.left), dh = clientHeight - (n.bottom - n.top);
        if (dw == 0 && dh == 0)
            return;
        w->rect.right += dw;
        w->rect.bottom += dh;
        WinResizeStore(*w);
        WinInvalidateLocked(*w, nullptr, true, true);
        c = WinClientInWindow(*w);
    }
    RKSysPostMessage(hwnd, RK_WM_SIZE, RK_SIZE_RESTORED, RKSysMakePointParam(c.right - c.left, c.bottom - c.top));
}

void RKSysWindowAccess::NativeExposed(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w)
        return;
    w->damage.assign(1, RKSysRect{0, 0, w->storeWidth, w->storeHeight});
    PresentIfIdle(hwnd);
}

void RKSysWindowAccess::NativeActivated(RKSysHWND hwnd, bool active)
{
    if (active) {
        RKSysSetActiveWindow(hwnd);
        return;
    }
    // Another program took the keyboard: the active window goes inactive,
    // the focus goes (kept for the way back) and every top-level window
    // hears that the program left the front.
    RKSysHWND old, focus;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        if (!g_winAppActive)
            return;
        g_winAppActive = false;
        old = WinFind(g_winActive) ? g_winActive : 0;
        focus = WinFind(g_winFocus) ? g_winFocus : 0;
        g_winActive = 0;
        g_winAppFocus = focus;
    }
    (void)hwnd;
    if (old)
        RKSysSendMessage(old, RK_WM_ACTIVATE, RK_WA_INACTIVE, 0);
    if (focus)
        RKSysSetFocus(0);
    for (RKSysHWND top : RKSysGetTopLevelWindows())
        RKSysSendMessage(top, RK_WM_ACTIVATEAPP, 0, 0);
}

void RKSysWindowAccess::ResetForTests()
{
    std::vector<RKSysHWND> natives;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        for (auto& [h, w] : g_winWindows)
            if (w && w->native)
                natives.push_back(h);
        for (RKSysHWND h : natives)
            RKSysGetDisplayBackend().DestroyNative(h);
        g_winWindows.clear();
        g_winTopLevels.clear();
        g_winFocus = g_winCapture = g_winActive = g_winMain = 0;
        g_winAppActive = false;
        g_winAppFocus = 0;
        g_winRequests.clear();
    }
}
