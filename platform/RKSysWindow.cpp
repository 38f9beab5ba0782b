#include "platform/RKSysWindow.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysColors.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysMessageQueue.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysThread.h"
#include "platform/RKSysWindowDC.h"
#include "platform/RKSysWindowImpl.h"

namespace RKSysWindowImpl {

std::recursive_mutex g_winLock;
std::unordered_map<RKSysHWND, std::unique_ptr<RKSysWindow>> g_winWindows;
std::map<std::string, RKSysWndClass> g_winClasses; // keyed by upper-case name
std::vector<RKSysHWND> g_winTopLevels;              // z-order, top first
RKSysHWND g_winNextHandle = 0x00010000;
RKSysHWND g_winFocus = 0, g_winCapture = 0, g_winActive = 0, g_winMain = 0;
// Whether the program is the one the user works with (WM_ACTIVATEAPP), and
// the focus it had when it lost that, given back when it comes back.
bool g_winAppActive = false;
RKSysHWND g_winAppFocus = 0;
std::vector<std::string> g_winRequests;

std::string WinClassKey(const char* name)
{
    std::string key = name ? name : "";
    for (auto& c : key)
        c = RKSysAsciiUpper(c);
    return key;
}

RKSysWindow* WinFind(RKSysHWND hwnd)
{
    auto it = g_winWindows.find(hwnd);
    return it == g_winWindows.end() || !it->second ? nullptr : it->second.get();
}

bool WinIsChildStyle(uint32_t style) { return (style & RK_WS_CHILD) != 0; }

// The frame around the client: drawn by the window manager for top-level
// windows, reserved inside the rectangle for children.
RKSysRect WinFrameInsets(uint32_t style, uint32_t exStyle)
{
    int32_t f = 0, top = 0;
    if ((style & RK_WS_CAPTION) == RK_WS_CAPTION) {
        f = (style & RK_WS_THICKFRAME) ? kWinSizeFrame : kWinDlgFrame;
        top = kWinCaption;
    } else if (style & RK_WS_THICKFRAME) {
        f = kWinSizeFrame;
    } else if (style & RK_WS_DLGFRAME) {
        f = kWinDlgFrame;
    } else if (style & RK_WS_BORDER) {
        f = kWinBorder;
    } else if (exStyle & RK_WS_EX_DLGMODALFRAME) {
        f = kWinDlgFrame;
    }
    if (exStyle & RK_WS_EX_CLIENTEDGE)
        f += kWinEdge;
    return RKSysRect{f, f + top, f, f};
}

RKSysRect WinScrollInsets(const RKSysWindow& w)
{
    return RKSysRect{0, 0, w.vbar.shown ? kWinScroll : 0, w.hbar.shown ? kWinScroll : 0};
}

// Client rectangle in window coordinates.
RKSysRect WinClientInWindow(const RKSysWindow& w)
{
    RKSysRect f = WinFrameInsets(w.style, w.exStyle), s = WinScrollInsets(w);
    int32_t width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    RKSysRect c{f.left, f.top, width - f.right - s.right, height - f.bottom - s.bottom};
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

// The native area of a top-level window (client with its scroll bars), in
// window coordinates; the store covers it.
RKSysRect WinNativeInWindow(const RKSysWindow& w)
{
    RKSysRect c = WinClientInWindow(w), s = WinScrollInsets(w);
    return RKSysRect{c.left, c.top, c.right + s.right, c.bottom + s.bottom};
}

RKSysRect WinOffset(RKSysRect r, int32_t dx, int32_t dy) { return RKSysRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

RKSysRect WinIntersect(const RKSysRect& a, const RKSysRect& b)
{
    RKSysRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return RKSysRect{0, 0, 0, 0};
    return r;
}

bool WinIsEmpty(const RKSysRect& r) { return r.right <= r.left || r.bottom <= r.top; }

RKSysWindow* WinTopOf(RKSysWindow* w)
{
    while (w && w->parent)
        w = WinFind(w->parent);
    return w;
}

// Window origin (its rectangle's top-left) in store coordinates.
bool WinWindowStoreOrigin(const RKSysWindow& w, RKSysPoint& p)
{
    if (!w.parent) {
        RKSysRect n = WinNativeInWindow(w);
        p = RKSysPoint{-n.left, -n.top};
        return true;
    }
    RKSysWindow* parent = WinFind(w.parent);
    if (!parent)
        return false;
    RKSysPoint po;
    if (!WinWindowStoreOrigin(*parent, po))
        return false;
    RKSysRect pc = WinClientInWindow(*parent);
    p = RKSysPoint{po.x + pc.left + w.rect.left, po.y + pc.top + w.rect.top};
    return true;
}

// Window origin on the screen.
bool WinWindowScreenOrigin(const RKSysWindow& w, RKSysPoint& p)
{
    if (!w.parent) {
        p = RKSysPoint{w.rect.left, w.rect.top};
        return true;
    }
    RKSysWindow* parent = WinFind(w.parent);
    if (!parent)
        return false;
    RKSysPoint po;
    if (!WinWindowScreenOrigin(*parent, po))
        return false;
    RKSysRect pc = WinClientInWindow(*parent);
    p = RKSysPoint{po.x + pc.left + w.rect.left, po.y + pc.top + w.rect.top};
    return true;
}

bool WinVisibleChain(const RKSysWindow& w)
{
    const RKSysWindow* p = &w;
    while (p) {
        if (!(p->style & RK_WS_VISIBLE) || (!p->parent && p->minimized))
            return false;
        p = p->parent ? WinFind(p->parent) : nullptr;
    }
    return true;
}

std::vector<RKSysHWND>* WinSiblingList(const RKSysWindow& w)
{
    if (!w.parent)
        return &g_winTopLevels;
    RKSysWindow* p = WinFind(w.parent);
    return p ? &p->children : nullptr;
}

void WinUnlink(RKSysWindow& w)
{
    if (auto* list = WinSiblingList(w))
        std::erase(*list, w.handle);
}

// Places a window in its sibling list: top-most top-level windows stay above
// the others.
void WinLinkAt(RKSysWindow& w, RKSysHWND after)
{
    auto* list = WinSiblingList(w);
    if (!list)
        return;
    std::erase(*list, w.handle);
    auto isTopMost = [](RKSysHWND h) {
        RKSysWindow* x = WinFind(h);
        return x && !x->parent && (x->exStyle & RK_WS_EX_TOPMOST);
    };
    size_t pos = 0;
    if (after == RK_HWND_BOTTOM) {
        pos = list->size();
    } else if (after == RK_HWND_TOP || after == RK_HWND_TOPMOST || after == RK_HWND_NOTOPMOST) {
        pos = 0;
    } else {
        auto it = std::find(list->begin(), list->end(), after);
        pos = it == list->end() ? 0 : static_cast<size_t>(it - list->begin()) + 1;
    }
    if (!w.parent) {
        // Keep the band: top-most windows first.
        size_t firstNormal = 0;
        while (firstNormal < list->size() && isTopMost((*list)[firstNormal]))
            ++firstNormal;
        if (w.exStyle & RK_WS_EX_TOPMOST)
            pos = std::min(pos, firstNormal);
        else
            pos = std::max(pos, firstNormal);
    }
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(std::min(pos, list->size())), w.handle);
}

// A window is at most this many pixels on a side (larger sizes asked are
// cut to it), so that no size a caller passes makes a backing store past 1 GB.
constexpr int32_t kMaxWindowSide = 16384;

int32_t WinSide(int32_t asked)
{
    return std::clamp(asked, 0, kMaxWindowSide);
}

// Far enough for any screen, near enough that a corner plus a side stays in 32 bits.
int32_t WinPlace(int32_t asked)
{
    return std::clamp(asked, -(1 << 24), 1 << 24);
}

void WinResizeStore(RKSysWindow& w)
{
    if (w.parent)
        return;
    if (w.openDCs > 0) {
        w.resizePending = true;
        return;
    }
    w.resizePending = false;
    RKSysRect n = WinNativeInWindow(w);
    int32_t width = std::max(0, n.right - n.left), height = std::max(0, n.bottom - n.top);
    if (width == w.storeWidth && height == w.storeHeight)
        return;
    WinNoteStoreWrite(w);
    if (!w.storeMade) {
        w.storeWidth = width;
        w.storeHeight = height;
        w.damage.assign(1, RKSysRect{0, 0, width, height});
        return;
    }
    decltype(w.store) store(static_cast<size_t>(width) * static_cast<size_t>(height), 0x00FFFFFFu);
    for (int32_t y = 0; y < std::min(height, w.storeHeight); ++y)
        std::copy_n(w.store.begin() + static_cast<std::ptrdiff_t>(y) * w.storeWidth, std::min(width, w.storeWidth),
                    store.begin() + static_cast<std::ptrdiff_t>(y) * width);
    w.store = std::move(store);
    w.storeWidth = width;
    w.storeHeight = height;
    w.damage.clear();
    w.damage.push_back(RKSysRect{0, 0, width, height});
}

uint64_t WinNoteStoreWrite(RKSysWindow& top)
{
    static std::atomic<uint64_t> serial{0};
    top.storeWrites = ++serial;
    return top.storeWrites;
}

void WinMakeStore(RKSysWindow& w, bool unfilled)
{
    if (w.storeMade || w.parent)
        return;
    const size_t pixels = static_cast<size_t>(w.storeWidth) * static_cast<size_t>(w.storeHeight);
    if (unfilled) {
        w.store.clear();
        w.store.resize(pixels);
    } else {
        w.store.assign(pixels, 0x00FFFFFFu);
    }
    w.storeMade = true;
    WinNoteStoreWrite(w);
}

RKSysNativeWindowLook WinNativeLook(const RKSysWindow& w)
{
    RKSysRect n = WinNativeInWindow(w);
    RKSysNativeWindowLook look;
    look.client = WinOffset(n, w.rect.left, w.rect.top);
    look.style = w.style;
    look.exStyle = w.exStyle;
    look.titleUtf8 = RKSysAnsiToUtf8(w.title);
    return look;
}

void WinInvalidateChildren(RKSysWindow& w, const RKSysRect& area)
{
    for (RKSysHWND ch : w.children) {
        RKSysWindow* c = WinFind(ch);
        if (!c)
            continue;
        RKSysRect cc = WinClientInWindow(*c);
        RKSysRect local = WinOffset(area, -(c->rect.left + cc.left), -(c->rect.top + cc.top));
        RKSysRect full{0, 0, cc.right - cc.left, cc.bottom - cc.top};
        RKSysRect part = WinIntersect(local, full);
        if (!WinIsEmpty(part))
            WinInvalidateLocked(*c, &part, true, true);
    }
}

void WinInvalidateLocked(RKSysWindow& w, const RKSysRect* clientRect, bool erase, bool children)
{
    RKSysRect c = WinClientInWindow(w);
    RKSysRect full{0, 0, c.right - c.left, c.bottom - c.top};
    RKSysRect r = clientRect ? WinIntersect(*clientRect, full) : full;
    if (WinIsEmpty(r))
        return;
    RKSysRegion add(r);
    w.update.Combine(w.update, add, RKSysRegion::RGN_OR);
    w.erase = w.erase || erase;
    // A parent that does not clip its children paints over them.
    if (children && !(w.style & RK_WS_CLIPCHILDREN))
        WinInvalidateChildren(w, r);
}

void WinRequest(const std::string& what)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    g_winRequests.push_back(what);
}

void WinNotifyThread(uint32_t threadId)
{
    if (auto q = RKSysMessageQueue::ForThread(threadId))
        q->Wake();
    RKSysGetDisplayBackend().Wake();
}

} // namespace RKSysWindowImpl

using namespace RKSysWindowImpl;

bool RKSysRegisterClass(const RKSysWndClass& wc)
{
    if (wc.className.empty() || !wc.proc || wc.cbWndExtra < 0 || wc.cbWndExtra > 4096)
        return false;
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    return g_winClasses.emplace(WinClassKey(wc.className.c_str()), wc).second;
}

bool RKSysUnregisterClass(const char* className)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    std::string key = WinClassKey(className);
    for (auto& [h, w] : g_winWindows)
        if (w && WinClassKey(w->className.c_str()) == key)
            return false;
    return g_winClasses.erase(key) != 0;
}

bool RKSysGetClassInfo(const char* className, RKSysWndClass& wc)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    auto it = g_winClasses.find(WinClassKey(className));
    if (it == g_winClasses.end())
        return false;
    wc = it->second;
    return true;
}

RKSysHWND RKSysCreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int32_t x,
                              int32_t y, int32_t width, int32_t height, RKSysHWND parent, int32_t id, void* createParam)
{
    RKSysHWND handle;
    bool child = WinIsChildStyle(style);
    // A thread's first window gives it its message queue: input for the
    // window comes in before the thread has asked for a message.
    RKSysMessageQueue::ForCurrentThread();
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        auto cls = g_winClasses.find(WinClassKey(className));
        if (cls == g_winClasses.end())
            return 0;
        RKSysWindow* p = parent ? WinFind(parent) : nullptr;
        if (parent && !p)
            return 0;
        if (child && !p)
            return 0;
        auto w = std::make_unique<RKSysWindow>();
        w->className = cls->second.className;
        w->classStyle = cls->second.style;
        w->proc = cls->second.proc;
        w->cursor = cls->second.cursor;
        w->background = cls->second.background;
        w->extra.assign(static_cast<size_t>(cls->second.cbWndExtra + 3) / 4, 0);
        w->style = style & ~RK_WS_VISIBLE;
        w->exStyle = exStyle;
        w->id = child ? id : 0;
        w->title = title ? title : "";
        w->threadId = RKSysGetCurrentThreadId();
        if (child) {
            w->parent = parent;
        } else {
            w->owner = parent ? RKSysGetTopLevel(parent) : 0;
        }
        if (x == RK_CW_USEDEFAULT) {
            x = child ? 0 : 64;
            y = child ? 0 : 64;
        }
        if (width == RK_CW_USEDEFAULT) {
            width = child ? 0 : 640;
            height = child ? 0 : 480;
        }
        x = WinPlace(x);
        y = WinPlace(y);
        w->rect = RKSysRect{x, y, x + WinSide(width), y + WinSide(height)};
        w->vbar.shown = (style & RK_WS_VSCROLL) != 0;
        w->hbar.shown = (style & RK_WS_HSCROLL) != 0;
        handle = g_winNextHandle++;
        w->handle = handle;
        RKSysWindow* raw = w.get();
        g_winWindows.emplace(handle, std::move(w));
        WinLinkAt(*raw, RK_HWND_TOP);
        if (!child) {
            WinResizeStore(*raw);
            raw->native = RKSysGetDisplayBackend().CreateNative(handle, WinNativeLook(*raw));
            if (!g_winMain)
                g_winMain = handle;
        }
    }
    if (!RKSysSendMessage(handle, RK_WM_NCCREATE, 0, reinterpret_cast<RKSysLPARAM>(createParam)) ||
        RKSysSendMessage(handle, RK_WM_CREATE, 0, reinterpret_cast<RKSysLPARAM>(createParam)) == -1) {
        RKSysDestroyWindow(handle);
        return 0;
    }
    if (!RKSysIsWindow(handle))
        return 0;
    RKSysRect client;
    RKSysGetClientRect(handle, client);
    RKSysSendMessage(handle, RK_WM_SIZE, RK_SIZE_RESTORED, RKSysMakePointParam(client.right, client.bottom));
    // WM_MOVE names the client's origin: on the screen, or in the parent's client.
    RKSysPoint origin{0, 0};
    RKSysWindowAccess::GetClientScreenOrigin(handle, origin);
    if (child)
        RKSysScreenToClient(parent, origin);
    RKSysSendMessage(handle, RK_WM_MOVE, 0, RKSysMakePointParam(origin.x, origin.y));
    if (style & RK_WS_VISIBLE)
        RKSysShowWindow(handle, RK_SW_SHOW);
    return handle;
}

bool RKSysDestroyWindow(RKSysHWND hwnd)
{
    std::vector<RKSysHWND> children, owned;
    uint32_t threadId;
    bool topLevel;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        if (!w || w->destroying)
            return false;
        w->destroying = true;
        children = w->children;
        threadId = w->threadId;
        topLevel = !w->parent;
        for (auto& [h, x] : g_winWindows)
            if (x && x->owner == hwnd)
                owned.push_back(h);
        if (topLevel && (w->style & RK_WS_VISIBLE)) {
            w->style &= ~RK_WS_VISIBLE;
            RKSysGetDisplayBackend().ShowNative(hwnd, false, RK_SW_HIDE);
        }
    }
    for (RKSysHWND h : owned)
        RKSysDestroyWindow(h);
    RKSysSendMessage(hwnd, RK_WM_DESTROY, 0, 0);
    for (RKSysHWND h : children)
        RKSysDestroyWindow(h);
    RKSysSendMessage(hwnd, RK_WM_NCDESTROY, 0, 0);
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        if (!w)
            return true;
        RKSysHWND parent = w->parent;
        if (w->native)
            RKSysGetDisplayBackend().DestroyNative(hwnd);
        if (g_winFocus == hwnd)
            g_winFocus = 0;
        if (g_winCapture == hwnd) {
            g_winCapture = 0;
            RKSysGetDisplayBackend().CaptureMouse(false);
        }
        if (g_winActive == hwnd)
            g_winActive = 0;
        if (g_winMain == hwnd)
            g_winMain = 0;
        WinUnlink(*w);
        if (parent) {
            // The parent shows what was under the child.
            if (RKSysWindow* p = WinFind(parent)) {
                RKSysRect area = w->rect;
                WinInvalidateLocked(*p, &area, true, false);
            }
        }
        g_winWindows.erase(hwnd);
    }
    if (auto q = RKSysMessageQueue::ForThread(threadId)) {
        q->KillTimersOf(hwnd);
        q->RemovePostedFor(hwnd);
    }
    return true;
}

bool RKSysIsWindow(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    return WinFind(hwnd) != nullptr;
}

bool RKSysIsWindowVisible(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    return w && WinVisibleChain(*w);
}

bool RKSysIsWindowEnabled(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    return w && !(w->style & RK_WS_DISABLED);
}

bool RKSysIsChild(RKSysHWND parent, RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    while (w && w->parent) {
        if (w->parent == parent)
            return true;
        w = WinFind(w->parent);
    }
    return false;
}

bool RKSysIsIconic(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    return w && w->minimized;
}

bool RKSysIsZoomed(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    return w && w->maximized;
}

bool RKSysEnableWindow(RKSysHWND hwnd, bool enable)
{
    bool wasDisabled;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        if (!w)
            return false;
        wasDisabled = (w->style & RK_WS_DISABLED) != 0;
        if (wasDisabled == !enable)
            return wasDisabled;
        if (enable)
            w->style &= ~RK_WS_DISABLED;
        else
            w->style |= RK_WS_DISABLED;
        if (!enable && g_winFocus == hwnd)
            g_winFocus = 0;
        if (!enable && g_winCapture == hwnd)
            g_winCapture = 0;
    }
    RKSysSendMessage(hwnd, RK_WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool RKSysShowWindow(RKSysHWND hwnd, int32_t command)
{
    bool wasVisible, show = command != RK_SW_HIDE, topLevel, sizeChanged = false, activate = false;
    uint32_t sizeCode = RK_SIZE_RESTORED;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        if (!w)
            return false;
        wasVisible = (w->style & RK_WS_VISIBLE) != 0;
        topLevel = !w->parent;
        if (show)
            w->style |= RK_WS_VISIBLE;
        else
            w->style &= ~RK_WS_VISIBLE;
        if (topLevel) {
            if (command == RK_SW_SHOWMINIMIZED || command == RK_SW_MINIMIZE) {
                w->minimized = true;
                sizeCode = RK_SIZE_MINIMIZED;
            } else if (command == RK_SW_SHOWMAXIMIZED && !w->maximized) {
                // Maximised: the work area of the window's monitor.
                w->restoreRect = w->rect;
                w->maximized = true;
                w->minimized = false;
                RKSysMonitorInfo info;
                RKSysPoint centre{(w->rect.left + w->rect.right) / 2, (w->rect.top + w->rect.bottom) / 2};
                if (RKSysGetMonitorInfo(RKSysMonitorFromPoint(centre.x, centre.y), info)) {
                    RKSysRect f = WinFrameInsets(w->style, w->exStyle);
                    w->rect = RKSysRect{info.work.left - f.left, info.work.top - f.top, info.work.right + f.right,
                                        info.work.bottom + f.bottom};
                }
                sizeChanged = true;
                sizeCode = RK_SIZE_MAXIMIZED;
            } else if ((command == RK_SW_RESTORE || command == RK_SW_SHOWNORMAL) && (w->maximized || w->minimized)) {
                if (w->maximized) {
                    w->rect = w->restoreRect;
                    sizeChanged = true;
                }
                w->maximized = w->minimized = false;
            }
            if (sizeChanged) {
                WinResizeStore(*w);
                RKSysGetDisplayBackend().MoveNative(hwnd, WinNativeLook(*w).client);
            }
            RKSysGetDisplayBackend().ShowNative(hwnd, show, command);
            activate = show && command != RK_SW_SHOWNOACTIVATE && command != RK_SW_SHOWNA && !w->minimized;
        }
        if (show && !wasVisible)
            WinInvalidateLocked(*w, nullptr, true, true);
        if (!show && wasVisible && w->parent) {
            if (RKSysWindow* p = WinFind(w->parent)) {
                RKSysRect area = w->rect;
                WinInvalidateLocked(*p, &area, true, false);
            }
        }
        if (!show && (g_winFocus == hwnd || RKSysIsChild(hwnd, g_winFocus)))
            g_winFocus = 0;
    }
    if (show != wasVisible)
        RKSysSendMessage(hwnd, RK_WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (sizeChanged || sizeCode != RK_SIZE_RESTORED) {
        RKSysRect c;
        RKSysGetClientRect(hwnd, c);
        RKSysSendMessage(hwnd, RK_WM_SIZE, sizeCode, RKSysMakePointParam(c.right, c.bottom));
    }
    if (activate)
        RKSysSetActiveWindow(hwnd);
    return wasVisible;
}

bool RKSysMoveWindow(RKSysHWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint)
{
    return RKSysSetWindowPos(hwnd, 0, x, y, width, height, RK_SWP_NOZORDER | RK_SWP_NOACTIVATE | (repaint ? 0u : RK_SWP_NOREDRAW));
}

bool RKSysSetWindowPos(RKSysHWND hwnd, RKSysHWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags)
{
    bool moved = false, sized = false;
    RKSysPoint clientOrigin{};
    RKSysRect client{};
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        if (!w)
            return false;
        RKSysRect old = w->rect;
        // A full-screen window keeps covering its monitor: what is asked
        // changes the place it goes back to when full screen ends.
        const bool fullScreen = !w->parent && w->fullScreen;
        RKSysRect r = fullScreen ? w->restoreRect : old;
        if (!(flags & RK_SWP_NOMOVE)) {
            x = WinPlace(x);
            y = WinPlace(y);
            r.right = x + (r.right - r.left);
            r.bottom = y + (r.bottom - r.top);
            r.left = x;
            r.top = y;
        }
        if (!(flags & RK_SWP_NOSIZE)) {
            r.right = r.left + WinSide(cx);
            r.bottom = r.top + WinSide(cy);
        }
        if (fullScreen) {
            w->restoreRect = r;
            r = old;
        }
        moved = r.left != old.left || r.top != old.top;
        sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
        w->rect = r;
        if (!(flags & RK_SWP_NOZORDER)) {
            if (!w->parent && insertAfter == RK_HWND_TOPMOST) {
                w->exStyle |= RK_WS_EX_TOPMOST;
                RKSysGetDisplayBackend().SetNativeTopMost(hwnd, true);
            } else if (!w->parent && insertAfter == RK_HWND_NOTOPMOST) {
                w->exStyle &= ~RK_WS_EX_TOPMOST;
                RKSysGetDisplayBackend().SetNativeTopMost(hwnd, false);
            }
            WinLinkAt(*w, insertAfter);
        }
        if (!w->parent) {
            if (sized)
                WinResizeStore(*w);
            if (moved || sized)
                RKSysGetDisplayBackend().MoveNative(hwnd, WinNativeLook(*w).client);
        } else if ((moved || sized) && !(flags & RK_SWP_NOREDRAW)) {
            if (RKSysWindow* p = WinFind(w->parent)) {
                WinInvalidateLocked(*p, &old, true, false);
                WinInvalidateLocked(*p, &r, true, false);
            }
        }
        if (sized && !(flags & RK_SWP_NOREDRAW))
            WinInvalidateLocked(*w, nullptr, true, true);
        RKSysRect c = WinClientInWindow(*w);
        clientOrigin = RKSysPoint{r.left + c.left, r.top + c.top};
        if (!w->parent) {
            RKSysRect n = WinNativeInWindow(*w);
            clientOrigin = RKSysPoint{r.left + n.left, r.top + n.top};
        }
        client = RKSysRect{0, 0, c.right - c.left, c.bottom - c.top};
    }
    if (flags & RK_SWP_SHOWWINDOW)
        RKSysShowWindow(hwnd, (flags & RK_SWP_NOACTIVATE) ? RK_SW_SHOWNA : RK_SW_SHOW);
    if (flags & RK_SWP_HIDEWINDOW)
        RKSysShowWindow(hwnd, RK_SW_HIDE);
    if (moved)
        RKSysSendMessage(hwnd, RK_WM_MOVE, 0, RKSysMakePointParam(clientOrigin.x, clientOrigin.y));
    if (sized)
        RKSysSendMessage(hwnd, RK_WM_SIZE, RK_SIZE_RESTORED, RKSysMakePointParam(client.right, client.bottom));
    return true;
}

bool RKSysBringWindowToTop(RKSysHWND hwnd)
{
    return RKSysSetWindowPos(hwnd, RK_HWND_TOP, 0, 0, 0, 0, RK_SWP_NOMOVE | RK_SWP_NOSIZE);
}

bool RKSysGetWindowRect(RKSysHWND hwnd, RKSysRect& rect)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    RKSysPoint o;
    if (!w || !WinWindowScreenOrigin(*w, o))
        return false;
    rect = RKSysRect{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return true;
}

bool RKSysGetClientRect(RKSysHWND hwnd, RKSysRect& rect)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w)
        return false;
    RKSysRect c = WinClientInWindow(*w);
    rect = RKSysRect{0, 0, c.right - c.left, c.bottom - c.top};
    return true;
}

bool RKSysClientToScreen(RKSysHWND hwnd, RKSysPoint& point)
{
    RKSysPoint o;
    if (!RKSysWindowAccess::GetClientScreenOrigin(hwnd, o))
        return false;
    point.x += o.x;
    point.y += o.y;
    return true;
}

bool RKSysScreenToClient(RKSysHWND hwnd, RKSysPoint& point)
{
    RKSysPoint o;
    if (!RKSysWindowAccess::GetClientScreenOrigin(hwnd, o))
        return false;
    point.x -= o.x;
    point.y -= o.y;
    return true;
}

int32_t RKSysMapWindowPoints(RKSysHWND from, RKSysHWND to, RKSysPoint* points, uint32_t count)
{
    RKSysPoint a{0, 0}, b{0, 0};
    if (from && !RKSysWindowAccess::GetClientScreenOrigin(from, a))
        return 0;
    if (to && !RKSysWindowAccess::GetClientScreenOrigin(to, b))
        return 0;
    int32_t dx = a.x - b.x, dy = a.y - b.y;
    for (uint32_t i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int32_t>(RKSysMakeLong(static_cast<uint32_t>(dx), static_cast<uint32_t>(dy)));
}

RKSysHWND RKSysGetParent(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w)
        return 0;
    return w->parent ? w->parent : w->owner;
}

RKSysHWND RKSysSetParent(RKSysHWND hwnd, RKSysHWND parent)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    RKSysWindow* p = WinFind(parent);
    // Only children move between parents here; a top-level window keeps its native window.
    if (!w || !w->parent || !p || parent == hwnd || RKSysIsChild(hwnd, parent))
        return 0;
    RKSysHWND old = w->parent;
    WinUnlink(*w);
    w->parent = parent;
    WinLinkAt(*w, RK_HWND_TOP);
    if (RKSysWindow* o = WinFind(old))
        WinInvalidateLocked(*o, nullptr, true, false);
    WinInvalidateLocked(*w, nullptr, true, true);
    return old;
}

RKSysHWND RKSysGetWindow(RKSysHWND hwnd, uint32_t command)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w)
        return 0;
    if (command == RK_GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    if (command == RK_GW_OWNER)
        return w->owner;
    auto* list = WinSiblingList(*w);
    if (!list || list->empty())
        return 0;
    auto it = std::find(list->begin(), list->end(), hwnd);
    switch (command) {
    case RK_GW_HWNDFIRST:
        return list->front();
    case RK_GW_HWNDLAST:
        return list->back();
    case RK_GW_HWNDNEXT:
        return it == list->end() || it + 1 == list->end() ? 0 : *(it + 1);
    case RK_GW_HWNDPREV:
        return it == list->end() || it == list->begin() ? 0 : *(it - 1);
    default:
        return 0;
    }
}

RKSysHWND RKSysGetTopLevel(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* t = WinTopOf(WinFind(hwnd));
    return t ? t->handle : 0;
}

RKSysHWND RKSysGetDlgItem(RKSysHWND parent, int32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* p = WinFind(parent);
    if (!p)
        return 0;
    for (RKSysHWND h : p->children)
        if (RKSysWindow* c = WinFind(h); c && c->id == id)
            return h;
    return 0;
}

uint32_t RKSysGetWindowThreadId(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    return w ? w->threadId : 0;
}

std::vector<RKSysHWND> RKSysGetTopLevelWindows()
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    return g_winTopLevels;
}

int32_t RKSysGetWindowLong(RKSysHWND hwnd, int32_t index)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case RK_GWL_STYLE:
        return static_cast<int32_t>(w->style);
    case RK_GWL_EXSTYLE:
        return static_cast<int32_t>(w->exStyle);
    case RK_GWL_ID:
        return w->id;
    case RK_GWL_USERDATA:
        return w->userData;
    default:
        if (index >= 0 && index % 4 == 0 && static_cast<size_t>(index / 4) < w->extra.size())
            return w->extra[static_cast<size_t>(index / 4)];
        return 0; // GWL_WNDPROC has no 32-bit form: RKSysGetWindowProc
    }
}

int32_t RKSysSetWindowLong(RKSysHWND hwnd, int32_t index, int32_t value)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w)
        return 0;
    int32_t old = 0;
    switch (index) {
    case RK_GWL_STYLE: {
        old = static_cast<int32_t>(w->style);
        // Visibility goes through ShowWindow; the other bits are taken.
        uint32_t keep = w->style & RK_WS_VISIBLE;
        w->style = (static_cast<uint32_t>(value) & ~RK_WS_VISIBLE) | keep;
        w->vbar.shown = (w->style & RK_WS_VSCROLL) != 0;
        w->hbar.shown = (w->style & RK_WS_HSCROLL) != 0;
        WinResizeStore(*w);
        return old;
    }
    case RK_GWL_EXSTYLE:
        old = static_cast<int32_t>(w->exStyle);
        w->exStyle = static_cast<uint32_t>(value);
        return old;
    case RK_GWL_ID:
        old = w->id;
        w->id = value;
        return old;
    case RK_GWL_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    default:
        if (index >= 0 && index % 4 == 0 && static_cast<size_t>(index / 4) < w->extra.size()) {
            old = w->extra[static_cast<size_t>(index / 4)];
            w->extra[static_cast<size_t>(index / 4)] = value;
        }
        return old;
    }
}

RKSysWndProc RKSysGetWindowProc(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    return w ? w->proc : nullptr;
}

RKSysWndProc RKSysSetWindowProc(RKSysHWND hwnd, RKSysWndProc proc)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w || !proc)
        return nullptr;
    RKSysWndProc old = w->proc;
    w->proc = proc;
    return old;
}

RKSysLRESULT RKSysCallWindowProc(RKSysWndProc proc, RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

bool RKSysSetWindowText(RKSysHWND hwnd, const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w)
        return false;
    w->title = text ? text : "";
    if (w->native)
        RKSysGetDisplayBackend().SetNativeTitle(hwnd, RKSysAnsiToUtf8(w->title));
    else if (w->parent && (w->style & RK_WS_CAPTION) == RK_WS_CAPTION)
        RKSysWindowAccess::DrawNonClient(hwnd); // the layer draws the caption
    return true;
}

std::string RKSysGetWindowText(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    return w ? w->title : std::string();
}

namespace RKSysWindowImpl {

bool WinShapeContains(const RKSysWindow& w, int32_t wx, int32_t wy)
{
    return !w.shape || w.shape->PtInRegion(wx, wy);
}

// p in the window's parent client coordinates (screen for top-level).
RKSysHWND WinDeepestAt(const RKSysWindow& w, RKSysPoint p, bool skipDisabled)
{
    if (!(w.style & RK_WS_VISIBLE))
        return 0;
    if (p.x < w.rect.left || p.x >= w.rect.right || p.y < w.rect.top || p.y >= w.rect.bottom)
        return 0;
    if (!WinShapeContains(w, p.x - w.rect.left, p.y - w.rect.top))
        return 0;
    RKSysRect c = WinClientInWindow(w);
    RKSysPoint local{p.x - w.rect.left - c.left, p.y - w.rect.top - c.top};
    if (local.x >= 0 && local.y >= 0 && local.x < c.right - c.left && local.y < c.bottom - c.top) {
        for (RKSysHWND h : w.children) {
            RKSysWindow* ch = WinFind(h);
            if (!ch || (skipDisabled && (ch->style & RK_WS_DISABLED)) || (ch->exStyle & RK_WS_EX_TRANSPARENT))
                continue;
            if (RKSysHWND hit = WinDeepestAt(*ch, local, skipDisabled))
                return hit;
        }
    }
    return w.handle;
}

} // namespace RKSysWindowImpl

RKSysHWND RKSysWindowFromPoint(RKSysPoint screen)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    for (RKSysHWND h : g_winTopLevels) {
        RKSysWindow* w = WinFind(h);
        if (!w || w->minimized)
            continue;
        if (RKSysHWND hit = WinDeepestAt(*w, screen, false))
            return hit;
    }
    return 0;
}

RKSysHWND RKSysChildWindowFromPoint(RKSysHWND parent, RKSysPoint client)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* p = WinFind(parent);
    if (!p)
        return 0;
    RKSysRect c = WinClientInWindow(*p);
    if (client.x < 0 || client.y < 0 || client.x >= c.right - c.left || client.y >= c.bottom - c.top)
        return 0;
    for (RKSysHWND h : p->children) {
        RKSysWindow* ch = WinFind(h);
        if (ch && client.x >= ch->rect.left && client.x < ch->rect.right && client.y >= ch->rect.top && client.y < ch->rect.bottom)
            return h;
    }
    return parent;
}

int32_t RKSysGetSystemMetrics(int32_t index)
{
    switch (index) {
    case RK_SM_CXSCREEN:
    case RK_SM_CXFULLSCREEN:
    case RK_SM_CXMAXIMIZED:
        return RKSysGetScreenWidth();
    case RK_SM_CYSCREEN:
    case RK_SM_CYMAXIMIZED:
        return RKSysGetScreenHeight();
    case RK_SM_CYFULLSCREEN:
        return RKSysGetScreenHeight() - kWinCaption;
    case RK_SM_CXVSCROLL:
    case RK_SM_CYHSCROLL:
    case RK_SM_CYVSCROLL:
    case RK_SM_CXHSCROLL:
    case RK_SM_CYVTHUMB:
    case RK_SM_CXHTHUMB:
        return kWinScroll;
    case RK_SM_CYCAPTION:
        return kWinCaption;
    case RK_SM_CXBORDER:
    case RK_SM_CYBORDER:
        return kWinBorder;
    case RK_SM_CXDLGFRAME:
    case RK_SM_CYDLGFRAME:
        return kWinDlgFrame;
    case RK_SM_CXFRAME:
    case RK_SM_CYFRAME:
        return kWinSizeFrame;
    case RK_SM_CXEDGE:
    case RK_SM_CYEDGE:
        return kWinEdge;
    case RK_SM_CXICON:
    case RK_SM_CYICON:
    case RK_SM_CXCURSOR:
    case RK_SM_CYCURSOR:
        return 32;
    case RK_SM_CYMENU:
        return 20;
    case RK_SM_CXSIZE:
    case RK_SM_CYSIZE:
        return kWinCaption;
    case RK_SM_CXMIN:
        return 112;
    case RK_SM_CYMIN:
        return 27;
    case RK_SM_CXDOUBLECLK:
    case RK_SM_CYDOUBLECLK:
        return 4;
    case RK_SM_MOUSEWHEELPRESENT:
        return 1;
    case RK_SM_SWAPBUTTON:
        return 0;
    case RK_SM_CMONITORS: {
        int32_t n = 0;
        RKSysEnumDisplayMonitors([&](RKSysMonitorHandle, const RKSysRect&) { return ++n, true; });
        return n;
    }
    case RK_SM_XVIRTUALSCREEN:
    case RK_SM_YVIRTUALSCREEN:
    case RK_SM_CXVIRTUALSCREEN:
    case RK_SM_CYVIRTUALSCREEN: {
        RKSysRect all{0, 0, 0, 0};
        bool first = true;
        RKSysEnumDisplayMonitors([&](RKSysMonitorHandle, const RKSysRect& r) {
            if (first)
                all = r;
            all = RKSysRect{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                            std::max(all.bottom, r.bottom)};
            first = false;
            return true;
        });
        if (index == RK_SM_XVIRTUALSCREEN)
            return all.left;
        if (index == RK_SM_YVIRTUALSCREEN)
            return all.top;
        return index == RK_SM_CXVIRTUALSCREEN ? all.right - all.left : all.bottom - all.top;
    }
    default:
        return 0;
    }
}

bool RKSysAdjustWindowRectEx(RKSysRect& rect, uint32_t style, bool menu, uint32_t exStyle)
{
    RKSysRect f = WinFrameInsets(style, exStyle);
    rect.left -= f.left;
    rect.top -= f.top + (menu ? 20 : 0);
    rect.right += f.right;
    rect.bottom += f.bottom;
    return true;
}

namespace RKSysWindowImpl {

// Redraws the captions of the child windows holding hwnd (itself included).
void WinRedrawCaptionsAround(RKSysHWND hwnd)
{
    std::vector<RKSysHWND> captioned;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        for (RKSysWindow* p = WinFind(hwnd); p && p->parent; p = WinFind(p->parent))
            if ((p->style & RK_WS_CAPTION) == RK_WS_CAPTION)
                captioned.push_back(p->handle);
    }
    for (RKSysHWND h : captioned)
        RKSysWindowAccess::DrawNonClient(h);
}

} // namespace RKSysWindowImpl

RKSysHWND RKSysSetFocus(RKSysHWND hwnd)
{
    RKSysHWND old;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = hwnd ? WinFind(hwnd) : nullptr;
        if (hwnd && (!w || (w->style & RK_WS_DISABLED)))
            return 0;
        old = g_winFocus;
        if (old == hwnd)
            return old;
        g_winFocus = hwnd;
    }
    if (old)
        RKSysSendMessage(old, RK_WM_KILLFOCUS, hwnd, 0);
    if (hwnd) {
        RKSysHWND top = RKSysGetTopLevel(hwnd);
        if (top != RKSysGetActiveWindow())
            RKSysSetActiveWindow(top);
        RKSysSendMessage(hwnd, RK_WM_SETFOCUS, old, 0);
    }
    // Child captions show whether the focus is inside them.
    WinRedrawCaptionsAround(old);
    WinRedrawCaptionsAround(hwnd);
    return old;
}

RKSysHWND RKSysGetFocus()
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    return WinFind(g_winFocus) ? g_winFocus : 0;
}

RKSysHWND RKSysSetCapture(RKSysHWND hwnd)
{
    RKSysHWND old;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        if (!WinFind(hwnd))
            return 0;
        old = g_winCapture;
        g_winCapture = hwnd;
        RKSysGetDisplayBackend().CaptureMouse(true);
    }
    if (old && old != hwnd)
        RKSysSendMessage(old, RK_WM_CAPTURECHANGED, 0, static_cast<RKSysLPARAM>(hwnd));
    return old;
}

bool RKSysReleaseCapture()
{
    RKSysHWND old;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        old = g_winCapture;
        g_winCapture = 0;
        RKSysGetDisplayBackend().CaptureMouse(false);
    }
    if (old)
        RKSysSendMessage(old, RK_WM_CAPTURECHANGED, 0, 0);
    return true;
}

RKSysHWND RKSysGetCapture()
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    return WinFind(g_winCapture) ? g_winCapture : 0;
}

RKSysHWND RKSysSetActiveWindow(RKSysHWND hwnd)
{
    RKSysHWND old;
    bool appComes = false;
    RKSysHWND keptFocus = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        if (!w || w->parent)
            return 0;
        old = g_winActive;
        if (old == hwnd && g_winAppActive)
            return old;
        g_winActive = hwnd;
        if (!g_winAppActive) {
            g_winAppActive = true;
            appComes = true;
            keptFocus = g_winAppFocus;
            g_winAppFocus = 0;
        }
    }
    // The program comes to the front: every top-level window hears it first.
    if (appComes) {
        for (RKSysHWND top : RKSysGetTopLevelWindows())
            RKSysSendMessage(top, RK_WM_ACTIVATEAPP, 1, 0);
    }
    if (old && old != hwnd && RKSysIsWindow(old))
        RKSysSendMessage(old, RK_WM_ACTIVATE, RK_WA_INACTIVE, static_cast<RKSysLPARAM>(hwnd));
    RKSysSendMessage(hwnd, RK_WM_ACTIVATE, RK_WA_ACTIVE, static_cast<RKSysLPARAM>(old == hwnd ? 0 : old));
    // Focus moves into the activated window unless it is already there; a
    // program coming back gets the focus it had.
    RKSysHWND focus = RKSysGetFocus();
    if (keptFocus && RKSysIsWindow(keptFocus) && RKSysGetTopLevel(keptFocus) == hwnd && RKSysIsWindowVisible(keptFocus) &&
        RKSysIsWindowEnabled(keptFocus))
        RKSysSetFocus(keptFocus);
    else if (!focus || RKSysGetTopLevel(focus) != hwnd)
        RKSysSetFocus(hwnd);
    return old == hwnd ? 0 : old;
}

RKSysHWND RKSysGetActiveWindow()
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    return WinFind(g_winActive) ? g_winActive : 0;
}

bool RKSysSetForegroundWindow(RKSysHWND hwnd)
{
    return RKSysSetActiveWindow(RKSysGetTopLevel(hwnd)) != 0 || RKSysGetActiveWindow() == RKSysGetTopLevel(hwnd);
}

RKSysHWND RKSysGetForegroundWindow()
{
    return RKSysGetActiveWindow();
}

bool RKSysSetWindowRgn(RKSysHWND hwnd, std::unique_ptr<RKSysRegion> region, bool redraw)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w)
        return false;
    w->shape = std::move(region);
    if (!w->parent)
        WinRequest("SetWindowRgn: shape clips drawing and input only");
    if (redraw)
        WinInvalidateLocked(*w, nullptr, true, true);
    return true;
}

int32_t RKSysGetWindowRgn(RKSysHWND hwnd, RKSysRegion& region)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w || !w->shape)
        return RKSysRegion::ERROR_REGION;
    return region.CopyFrom(*w->shape);
}

namespace RKSysWindowImpl {

RKSysWindow::ScrollBar* WinBar(RKSysWindow& w, int32_t bar)
{
    if (bar == RK_SB_HORZ)
        return &w.hbar;
    if (bar == RK_SB_VERT)
        return &w.vbar;
    return nullptr;
}

int32_t WinClampPos(const RKSysWindow::ScrollBar& b, int32_t pos)
{
    int32_t top = b.max - std::max<int32_t>(static_cast<int32_t>(b.page) - 1, 0);
    return std::clamp(pos, b.min, std::max(b.min, top));
}

} // namespace RKSysWindowImpl

int32_t RKSysSetScrollInfo(RKSysHWND hwnd, int32_t bar, const RKSysScrollInfo& info, bool redraw)
{
    int32_t pos;
    bool toggle = false, show = false;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        RKSysWindow::ScrollBar* b = w ? WinBar(*w, bar) : nullptr;
        if (!b)
            return 0;
        if (info.fMask & RK_SIF_RANGE) {
            // The range's length (max - min + 1) must stay a 32-bit number:
            // a page as wide as the largest limit still gets a bar.
            const int64_t longest = std::min<int64_t>(int64_t(info.nMin) + INT32_MAX - 1, INT32_MAX);
            b->min = info.nMin;
            b->max = static_cast<int32_t>(std::clamp<int64_t>(info.nMax, info.nMin, longest));
        }
        if (info.fMask & RK_SIF_PAGE)
            b->page = std::min<uint32_t>(info.nPage, static_cast<uint32_t>(b->max - b->min + 1));
        if (info.fMask & RK_SIF_POS)
            b->pos = info.nPos;
        b->pos = WinClampPos(*b, b->pos);
        pos = b->pos;
        // A window's own bar shows while its range needs scrolling and goes
        // when it does not; SIF_DISABLENOSCROLL keeps it on screen.
        if (info.fMask & (RK_SIF_RANGE | RK_SIF_PAGE)) {
            const bool needed =
                b->max > b->min && static_cast<int64_t>(b->page) <= static_cast<int64_t>(b->max) - b->min;
            show = needed || (info.fMask & RK_SIF_DISABLENOSCROLL) != 0;
            toggle = show != b->shown;
        }
    }
    if (toggle)
        RKSysShowScrollBar(hwnd, bar, show);
    if (redraw)
        RKSysWindowAccess::DrawNonClient(hwnd);
    return pos;
}

bool RKSysGetScrollInfo(RKSysHWND hwnd, int32_t bar, RKSysScrollInfo& info)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    RKSysWindow::ScrollBar* b = w ? WinBar(*w, bar) : nullptr;
    if (!b)
        return false;
    if (info.fMask & RK_SIF_RANGE) {
        info.nMin = b->min;
        info.nMax = b->max;
    }
    if (info.fMask & RK_SIF_PAGE)
        info.nPage = b->page;
    if (info.fMask & RK_SIF_POS)
        info.nPos = b->pos;
    if (info.fMask & RK_SIF_TRACKPOS)
        info.nTrackPos = b->tracking ? b->trackPos : b->pos;
    return true;
}

int32_t RKSysSetScrollPos(RKSysHWND hwnd, int32_t bar, int32_t pos, bool redraw)
{
    int32_t old = RKSysGetScrollPos(hwnd, bar);
    RKSysScrollInfo info{sizeof(RKSysScrollInfo), RK_SIF_POS, 0, 0, 0, pos, 0};
    RKSysSetScrollInfo(hwnd, bar, info, redraw);
    return old;
}

int32_t RKSysGetScrollPos(RKSysHWND hwnd, int32_t bar)
{
    RKSysScrollInfo info{sizeof(RKSysScrollInfo), RK_SIF_POS, 0, 0, 0, 0, 0};
    return RKSysGetScrollInfo(hwnd, bar, info) ? info.nPos : 0;
}

bool RKSysSetScrollRange(RKSysHWND hwnd, int32_t bar, int32_t min, int32_t max, bool redraw)
{
    RKSysScrollInfo info{sizeof(RKSysScrollInfo), RK_SIF_RANGE, min, max, 0, 0, 0};
    return RKSysIsWindow(hwnd) && (RKSysSetScrollInfo(hwnd, bar, info, redraw), true);
}

bool RKSysShowScrollBar(RKSysHWND hwnd, int32_t bar, bool show)
{
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        if (!w)
            return false;
        auto set = [&](RKSysWindow::ScrollBar& b, uint32_t bit) {
            if (b.shown != show) {
                b.shown = show;
                changed = true;
            }
            w->style = show ? (w->style | bit) : (w->style & ~bit);
        };
        if (bar == RK_SB_HORZ || bar == RK_SB_BOTH)
            set(w->hbar, RK_WS_HSCROLL);
        if (bar == RK_SB_VERT || bar == RK_SB_BOTH)
            set(w->vbar, RK_WS_VSCROLL);
        if (changed) {
            WinResizeStore(*w);
            WinInvalidateLocked(*w, nullptr, true, true);
        }
    }
    if (changed) {
        RKSysRect c;
        RKSysGetClientRect(hwnd, c);
        RKSysSendMessage(hwnd, RK_WM_SIZE, RK_SIZE_RESTORED, RKSysMakePointParam(c.right, c.bottom));
        RKSysWindowAccess::DrawNonClient(hwnd);
    }
    return true;
}

bool RKSysSetLayeredWindowAttributes(RKSysHWND hwnd, uint32_t colorKey, uint8_t alpha, uint32_t flags)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    RKSysWindow* w = WinFind(hwnd);
    if (!w || w->parent)
        return false;
    (void)colorKey;
    constexpr uint32_t LWA_COLORKEY = 1, LWA_ALPHA = 2;
    if (flags & LWA_COLORKEY)
        WinRequest("SetLayeredWindowAttributes: colour key not available");
    if (flags & LWA_ALPHA) {
        w->layeredAlpha = alpha;
        return RKSysGetDisplayBackend().SetNativeOpacity(hwnd, alpha / 255.0f);
    }
    return (flags & LWA_COLORKEY) == 0;
}

bool RKSysUpdateLayeredWindow(RKSysHWND hwnd, RKSysDC*, const RKSysPoint*, const RKSysSize* size, RKSysDC*, const RKSysPoint*,
                              uint32_t, const void*, uint32_t flags)
{
    char text[128];
    std::snprintf(text, sizeof(text), "UpdateLayeredWindow %u %dx%d flags %u: per-pixel alpha not available", hwnd,
                  size ? size->cx : 0, size ? size->cy : 0, flags);
    WinRequest(text);
    return false;
}

bool RKSysAddTrayIcon(RKSysHWND, const char* tip)
{
    WinRequest(std::string("AddTrayIcon: no tray here: ") + (tip ? tip : ""));
    return false;
}

namespace {
RKSysTrayForTesting g_trayForTesting = nullptr;
}

bool RKSysShellNotifyIcon(uint32_t message, const RKSysNotifyIconData& data)
{
    if (g_trayForTesting)
        return g_trayForTesting(message, data);
    char text[128];
    std::snprintf(text, sizeof(text), "Shell_NotifyIcon %u id %u: no notification area here", message, data.id);
    WinRequest(text);
    return false;
}

void RKSysSetTrayForTesting(RKSysTrayForTesting handler)
{
    g_trayForTesting = handler;
}

bool RKSysSetKeyboardHook(bool on)
{
    WinRequest(on ? "SetKeyboardHook: no global hook here" : "SetKeyboardHook off");
    return false;
}

RKSysHWND RKSysGetForeignWindowAbove(RKSysHWND)
{
    return 0;
}

bool RKSysSetWindowFullScreen(RKSysHWND hwnd, bool on, int32_t monitor)
{
    RKSysRect r;
    {
        std::lock_guard<std::recursive_mutex> guard(g_winLock);
        RKSysWindow* w = WinFind(hwnd);
        if (!w || w->parent)
            return false;
        if (on == w->fullScreen)
            return true;
        RKSysRect target{};
        if (on) {
            bool found = false;
            int32_t i = 0;
            RKSysEnumDisplayMonitors([&](RKSysMonitorHandle, const RKSysRect& m) {
                if (i++ == monitor) {
                    target = m;
                    found = true;
                    return false;
                }
                return true;
            });
            if (!found)
                return false;
        }
        if (!RKSysGetDisplayBackend().SetNativeFullScreen(hwnd, on, monitor))
            return false;
        if (on) {
            w->restoreRect = w->rect;
            RKSysRect f = WinFrameInsets(w->style, w->exStyle);
            // Full screen: the client covers the monitor.
            w->rect = RKSysRect{target.left - f.left, target.top - f.top, target.right + f.right, target.bottom + f.bottom};
        } else {
            w->rect = w->restoreRect;
        }
        w->fullScreen = on;
        WinResizeStore(*w);
        // Back from full screen the native window goes to the place kept.
        if (!on)
            RKSysGetDisplayBackend().MoveNative(hwnd, WinNativeLook(*w).client);
        WinInvalidateLocked(*w, nullptr, true, true);
        r = w->rect;
    }
    RKSysRect c;
    RKSysGetClientRect(hwnd, c);
    RKSysSendMessage(hwnd, RK_WM_MOVE, 0, RKSysMakePointParam(r.left, r.top));
    RKSysSendMessage(hwnd, RK_WM_SIZE, RK_SIZE_RESTORED, RKSysMakePointParam(c.right, c.bottom));
    return true;
}

bool RKSysChangeDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    char text[96];
    std::snprintf(text, sizeof(text), "ChangeDisplayMode %dx%dx%d", width, height, bitsPerPixel);
    WinRequest(text);
    RKSysHWND main = RKSysGetMainWindow();
    if (!main)
        return false;
    bool ok = width <= 0 ? RKSysSetWindowFullScreen(main, false, 0) : RKSysSetWindowFullScreen(main, true, 0);
    if (ok) {
        for (RKSysHWND h : RKSysGetTopLevelWindows())
            RKSysSendMessage(h, RK_WM_DISPLAYCHANGE, static_cast<RKSysWPARAM>(bitsPerPixel > 0 ? bitsPerPixel : 32),
                             RKSysMakePointParam(RKSysGetScreenWidth(), RKSysGetScreenHeight()));
    }
    return ok;
}

uint32_t RKSysGetCaretBlinkTime() { return 530; }
uint32_t RKSysGetDoubleClickTime() { return 500; }

bool RKSysGetVersionEx(RKSysOSVersionInfo& info)
{
    if (info.dwOSVersionInfoSize < sizeof(RKSysOSVersionInfo))
        return false;
    info.dwMajorVersion = 6;
    info.dwMinorVersion = 1;
    info.dwBuildNumber = 7601;
    info.dwPlatformId = RK_VER_PLATFORM_WIN32_NT;
    std::snprintf(info.szCSDVersion, sizeof(info.szCSDVersion), "Service Pack 1");
    return true;
}

void RKSysAllowScreenSaver(bool allow)
{
    RKSysGetDisplayBackend().AllowScreenSaver(allow);
}

std::vector<std::string> RKSysGetDisplayRequests()
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    return g_winRequests;
}

void RKSysRecordDisplayRequest(const std::string& what)
{
    WinRequest(what);
}

RKSysHWND RKSysGetMainWindow()
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    if (WinFind(g_winMain))
        return g_winMain;
    for (auto it = g_winTopLevels.rbegin(); it != g_winTopLevels.rend(); ++it)
        if (RKSysWindow* w = WinFind(*it); w && !w->owner)
            return *it;
    return 0;
}

void RKSysSetMainWindow(RKSysHWND hwnd)
{
    std::lock_guard<std::recursive_mutex> guard(g_winLock);
    g_winMain = hwnd;
}
