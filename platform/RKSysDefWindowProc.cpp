// The default window procedure of the layer.
#include <algorithm>

#include "platform/RKSysCursor.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace RKSysDefWindowProcImpl {

constexpr int32_t kScroll = 17;

struct BarGeometry {
    RKSysRect rect{};   // screen coordinates
    bool vertical = true;
    int32_t arrow = 0, thumbStart = 0, thumbLength = 0, track = 0;
    RKSysWindow::ScrollBar bar;
};

bool Geometry(RKSysHWND hwnd, int32_t which, BarGeometry& g)
{
    RKSysRect client;
    RKSysPoint origin;
    if (!RKSysGetClientRect(hwnd, client) || !RKSysWindowAccess::GetClientScreenOrigin(hwnd, origin))
        return false;
    bool shown = false;
    RKSysWindowAccess::WithState(hwnd, [&](RKSysWindow& w) {
        g.bar = which == RK_SB_VERT ? w.vbar : w.hbar;
        shown = g.bar.shown;
    });
    if (!shown)
        return false;
    g.vertical = which == RK_SB_VERT;
    RKSysRect c{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    g.rect = g.vertical ? RKSysRect{c.right, c.top, c.right + kScroll, c.bottom} : RKSysRect{c.left, c.bottom, c.right, c.bottom + kScroll};
    int32_t length = g.vertical ? g.rect.bottom - g.rect.top : g.rect.right - g.rect.left;
    g.arrow = std::min(kScroll, length / 2);
    g.track = length - 2 * g.arrow;
    int32_t range = g.bar.max - g.bar.min + 1;
    if (g.track <= 8 || range <= 0)
        return true;
    int32_t thumb = g.bar.page ? std::max<int32_t>(8, static_cast<int32_t>(static_cast<int64_t>(g.track) * g.bar.page / range)) : kScroll;
    thumb = std::min(thumb, g.track);
    int32_t span = range - std::max<int32_t>(static_cast<int32_t>(g.bar.page), 1);
    int32_t off = span > 0 ? static_cast<int32_t>(static_cast<int64_t>(g.track - thumb) * (g.bar.pos - g.bar.min) / span) : 0;
    g.thumbStart = g.arrow + std::clamp(off, 0, g.track - thumb);
    g.thumbLength = thumb;
    return true;
}

int32_t PosFromOffset(const BarGeometry& g, int32_t offset)
{
    int32_t range = g.bar.max - g.bar.min + 1;
    int32_t span = range - std::max<int32_t>(static_cast<int32_t>(g.bar.page), 1);
    int32_t room = g.track - g.thumbLength;
    if (room <= 0 || span <= 0)
        return g.bar.min;
    return g.bar.min + static_cast<int32_t>(static_cast<int64_t>(std::clamp(offset, 0, room)) * span / room);
}

// The part of the bar under a screen point: an arrow, a page area or the
// thumb (RK_SB_THUMBTRACK); -1 outside the bar.
int32_t PartAt(const BarGeometry& g, RKSysPoint screen)
{
    if (screen.x < g.rect.left || screen.x >= g.rect.right || screen.y < g.rect.top || screen.y >= g.rect.bottom)
        return -1;
    int32_t along = g.vertical ? screen.y - g.rect.top : screen.x - g.rect.left;
    int32_t length = g.vertical ? g.rect.bottom - g.rect.top : g.rect.right - g.rect.left;
    if (along < g.arrow)
        return RK_SB_LINEUP;
    if (along >= length - g.arrow)
        return RK_SB_LINEDOWN;
    if (g.thumbLength && along < g.thumbStart)
        return RK_SB_PAGEUP;
    if (g.thumbLength && along >= g.thumbStart + g.thumbLength)
        return RK_SB_PAGEDOWN;
    return RK_SB_THUMBTRACK;
}

// Held arrows and page areas repeat their step: first after the delay, then
// at the rate, while the pointer stays on the part pressed (a page area
// stops once the thumb reaches the pointer).
constexpr uint32_t kRepeatDelay = 400, kRepeatRate = 50;
constexpr uintptr_t kRepeatTimer = 0xFFFF5C01u;

void RepeatScrollStep(RKSysHWND hwnd, int32_t which, uint32_t message, int32_t code, RKSysPoint screen)
{
    RKSysSendMessage(hwnd, message, static_cast<RKSysWPARAM>(code), 0);
    RKSysSetCapture(hwnd);
    RKSysSetTimer(hwnd, kRepeatTimer, kRepeatDelay);
    bool first = true;
    RKSysMSG msg;
    while (RKSysIsWindow(hwnd) && RKSysGetCapture() == hwnd && RKSysGetMessage(msg, 0, 0, 0) > 0) {
        if (msg.hwnd == hwnd && (msg.message == RK_WM_MOUSEMOVE || msg.message == RK_WM_LBUTTONUP)) {
            screen = RKSysPoint{RKSysGetXParam(msg.lParam), RKSysGetYParam(msg.lParam)};
            RKSysClientToScreen(hwnd, screen);
            if (msg.message == RK_WM_LBUTTONUP)
                break;
            continue;
        }
        // A release read before the capture took hold.
        if (msg.hwnd == hwnd && msg.message == RK_WM_NCLBUTTONUP)
            break;
        if (msg.hwnd == hwnd && msg.message == RK_WM_TIMER && msg.wParam == kRepeatTimer) {
            if (first) {
                first = false;
                RKSysSetTimer(hwnd, kRepeatTimer, kRepeatRate);
            }
            BarGeometry now;
            if (Geometry(hwnd, which, now) && PartAt(now, screen) == code)
                RKSysSendMessage(hwnd, message, static_cast<RKSysWPARAM>(code), 0);
            continue;
        }
        if (msg.message == RK_WM_QUIT) {
            RKSysPostQuitMessage(static_cast<int32_t>(msg.wParam));
            break;
        }
        RKSysTranslateMessage(msg);
        RKSysDispatchMessage(msg);
    }
    if (RKSysIsWindow(hwnd)) {
        RKSysKillTimer(hwnd, kRepeatTimer);
        if (RKSysGetCapture() == hwnd)
            RKSysReleaseCapture();
        RKSysSendMessage(hwnd, message, RK_SB_ENDSCROLL, 0);
    }
}

// A press on a window scroll bar: arrows and page areas step, repeating
// while held; a drag of the thumb reports its position until the button is
// let go.
void TrackScrollBar(RKSysHWND hwnd, int32_t which, RKSysPoint screen)
{
    BarGeometry g;
    if (!Geometry(hwnd, which, g))
        return;
    uint32_t message = which == RK_SB_VERT ? RK_WM_VSCROLL : RK_WM_HSCROLL;
    int32_t along = g.vertical ? screen.y - g.rect.top : screen.x - g.rect.left;
    int32_t code = PartAt(g, screen);
    if (code < 0)
        return;
    if (code != RK_SB_THUMBTRACK) {
        RepeatScrollStep(hwnd, which, message, code, screen);
        return;
    }
    int32_t grab = along - g.thumbStart;
    RKSysSetCapture(hwnd);
    int32_t pos = g.bar.pos;
    auto setTracking = [&](bool on, int32_t p) {
        RKSysWindowAccess::With(hwnd, [&](RKSysWindow& w) {
            auto& b = which == RK_SB_VERT ? w.vbar : w.hbar;
            b.tracking = on;
            b.trackPos = p;
        });
    };
    setTracking(true, pos);
    RKSysMSG msg;
    // The drag's own loop, as the system's: other messages are dispatched.
    while (RKSysIsWindow(hwnd) && RKSysGetCapture() == hwnd && RKSysGetMessage(msg, 0, 0, 0) > 0) {
        if (msg.hwnd == hwnd && (msg.message == RK_WM_MOUSEMOVE || msg.message == RK_WM_LBUTTONUP)) {
            RKSysPoint p{RKSysGetXParam(msg.lParam), RKSysGetYParam(msg.lParam)};
            RKSysClientToScreen(hwnd, p);
            int32_t a = (g.vertical ? p.y - g.rect.top : p.x - g.rect.left) - g.arrow - grab;
            int32_t now = PosFromOffset(g, a);
            if (msg.message == RK_WM_LBUTTONUP) {
                setTracking(false, now);
                RKSysReleaseCapture();
                RKSysSendMessage(hwnd, message, RKSysMakeLong(RK_SB_THUMBPOSITION, static_cast<uint32_t>(now)), 0);
                RKSysSendMessage(hwnd, message, RK_SB_ENDSCROLL, 0);
                return;
            }
            if (now != pos) {
                pos = now;
                setTracking(true, now);
                RKSysSendMessage(hwnd, message, RKSysMakeLong(RK_SB_THUMBTRACK, static_cast<uint32_t>(now)), 0);
            }
            continue;
        }
        if (msg.message == RK_WM_QUIT) {
            RKSysPostQuitMessage(static_cast<int32_t>(msg.wParam));
            break;
        }
        RKSysTranslateMessage(msg);
        RKSysDispatchMessage(msg);
    }
    setTracking(false, pos);
}

int32_t HitTest(RKSysHWND hwnd, RKSysPoint screen)
{
    RKSysRect window, client;
    RKSysPoint origin;
    if (!RKSysGetWindowRect(hwnd, window) || !RKSysGetClientRect(hwnd, client) ||
        !RKSysWindowAccess::GetClientScreenOrigin(hwnd, origin))
        return RK_HTNOWHERE;
    if (screen.x < window.left || screen.x >= window.right || screen.y < window.top || screen.y >= window.bottom)
        return RK_HTNOWHERE;
    RKSysRect c{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    if (screen.x >= c.left && screen.x < c.right && screen.y >= c.top && screen.y < c.bottom)
        return RK_HTCLIENT;
    BarGeometry g;
    for (int32_t which : {RK_SB_VERT, RK_SB_HORZ}) {
        if (Geometry(hwnd, which, g) && screen.x >= g.rect.left && screen.x < g.rect.right && screen.y >= g.rect.top &&
            screen.y < g.rect.bottom)
            return which == RK_SB_VERT ? RK_HTVSCROLL : RK_HTHSCROLL;
    }
    uint32_t style = static_cast<uint32_t>(RKSysGetWindowLong(hwnd, RK_GWL_STYLE));
    // The caption lies above the client edge, when there is one.
    uint32_t exStyle = static_cast<uint32_t>(RKSysGetWindowLong(hwnd, RK_GWL_EXSTYLE));
    int32_t captionEnd = c.top - ((exStyle & RK_WS_EX_CLIENTEDGE) ? RKSysGetSystemMetrics(RK_SM_CYEDGE) : 0);
    if ((style & RK_WS_CAPTION) == RK_WS_CAPTION && screen.y < captionEnd &&
        screen.y >= captionEnd - RKSysGetSystemMetrics(RK_SM_CYCAPTION))
        return RK_HTCAPTION;
    return RK_HTBORDER;
}

} // namespace RKSysDefWindowProcImpl

RKSysLRESULT RKSysDefWindowProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    using namespace RKSysDefWindowProcImpl;
    if (!RKSysIsWindow(hwnd))
        return 0;
    switch (message) {
    case RK_WM_NCCREATE:
        return 1;
    case RK_WM_NCHITTEST:
        return HitTest(hwnd, RKSysPoint{RKSysGetXParam(lParam), RKSysGetYParam(lParam)});
    case RK_WM_SETCURSOR: {
        // The parent decides first; then the class cursor in the client area.
        RKSysHWND parent = (static_cast<uint32_t>(RKSysGetWindowLong(hwnd, RK_GWL_STYLE)) & RK_WS_CHILD) ? RKSysGetParent(hwnd) : 0;
        if (parent && RKSysSendMessage(parent, RK_WM_SETCURSOR, wParam, lParam))
            return 1;
        int32_t hit = static_cast<int16_t>(RKSysLoWord(static_cast<uintptr_t>(lParam)));
        if (hit == RK_HTCLIENT) {
            RKSysHCURSOR cursor = 0;
            RKSysWindowAccess::WithState(hwnd, [&](RKSysWindow& w) { cursor = w.cursor; });
            if (cursor) {
                RKSysSetCursor(cursor);
                return 1;
            }
            return 0;
        }
        RKSysSetCursor(RKSysLoadCursor(RK_IDC_ARROW));
        return 0;
    }
    case RK_WM_ERASEBKGND: {
        uint32_t background = 0xFFFFFFFFu;
        RKSysWindowAccess::WithState(hwnd, [&](RKSysWindow& w) { background = w.background; });
        auto* dc = reinterpret_cast<RKSysWindowDC*>(wParam);
        if (background == 0xFFFFFFFFu || !dc)
            return 0;
        RKSysRect client;
        RKSysGetClientRect(hwnd, client);
        dc->FillSolid(client, background);
        return 1;
    }
    case RK_WM_PAINT: {
        RKSysPaintStruct ps;
        RKSysBeginPaint(hwnd, ps);
        RKSysEndPaint(hwnd, ps);
        return 0;
    }
    case RK_WM_CLOSE:
        RKSysDestroyWindow(hwnd);
        return 0;
    case RK_WM_SYSCOMMAND:
        switch (wParam & 0xFFF0u) {
        case RK_SC_CLOSE:
            RKSysSendMessage(hwnd, RK_WM_CLOSE, 0, 0);
            return 0;
        case RK_SC_MINIMIZE:
            RKSysShowWindow(hwnd, RK_SW_MINIMIZE);
            return 0;
        case RK_SC_MAXIMIZE:
            RKSysShowWindow(hwnd, RK_SW_SHOWMAXIMIZED);
            return 0;
        case RK_SC_RESTORE:
            RKSysShowWindow(hwnd, RK_SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    case RK_WM_SYSKEYDOWN:
        if (wParam == RK_VK_F1 + 3 && (lParam & (1 << 29)))
            RKSysSendMessage(RKSysGetTopLevel(hwnd), RK_WM_SYSCOMMAND, RK_SC_CLOSE, 0);
        return 0;
    case RK_WM_NCLBUTTONDOWN:
        if (wParam == RK_HTVSCROLL || wParam == RK_HTHSCROLL)
            TrackScrollBar(hwnd, wParam == RK_HTVSCROLL ? RK_SB_VERT : RK_SB_HORZ,
                           RKSysPoint{RKSysGetXParam(lParam), RKSysGetYParam(lParam)});
        return 0;
    case RK_WM_MOUSEWHEEL: {
        // Children pass the wheel up to their parents.
        RKSysHWND parent = (static_cast<uint32_t>(RKSysGetWindowLong(hwnd, RK_GWL_STYLE)) & RK_WS_CHILD) ? RKSysGetParent(hwnd) : 0;
        return parent ? RKSysSendMessage(parent, message, wParam, lParam) : 0;
    }
    case RK_WM_MOUSEACTIVATE:
        return 1;
    case RK_WM_SETTEXT:
        return RKSysSetWindowText(hwnd, reinterpret_cast<const char*>(lParam)) ? 1 : 0;
    case RK_WM_GETTEXTLENGTH:
        return static_cast<RKSysLRESULT>(RKSysGetWindowText(hwnd).size());
    case RK_WM_GETTEXT: {
        std::string text = RKSysGetWindowText(hwnd);
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        size_t n = std::min<size_t>(text.size(), wParam - 1);
        std::copy_n(text.data(), n, buffer);
        buffer[n] = '\0';
        return static_cast<RKSysLRESULT>(n);
    }
    default:
        return 0;
    }
}
