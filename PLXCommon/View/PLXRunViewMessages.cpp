#include "PLXCommon/View/PLXRunView.h"

#include "PLXCommon/View/IPLXPageGraphicsSession.h"

bool PLXRunView::RouteMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam, RKSysLRESULT& result)
{
    result = 0;
    message &= 0xFFFF;
    if (!GetSession()) {
        if (message != RK_WM_PAINT)
            return false;
        OnPaint();
        return true;
    }
    const auto word = uint32_t(wParam), data = uint32_t(lParam);
    // Recorded input reaches the handlers directly; the reader's own does
    // not come in between.
    const bool live = !m_replaying;
    switch (message) {
    case RK_WM_MOVE: OnMove(); return true;
    case RK_WM_SIZE: OnSize(word, data); return true;
    case RK_WM_SETFOCUS: OnSetFocus(); return true;
    case RK_WM_KILLFOCUS: OnKillFocus(); return true;
    case RK_WM_ENABLE: OnEnable(); return true;
    case RK_WM_PAINT: OnPaint(); return true;
    case RK_WM_CLOSE: return OnClose();
    case RK_WM_SETCURSOR:
        if ((data & 0xFFFF) != RK_HTCLIENT)
            return false;
        UpdateCursor();
        result = 1;
        return true;
    case RK_WM_DISPLAYCHANGE: OnDisplayChange(); return true;
    case RK_WM_KEYDOWN:
        if (live)
            OnKeyDown(word, data);
        return true;
    case RK_WM_KEYUP:
        if (live)
            OnKeyUp(word, data);
        return true;
    case RK_WM_CHAR:
        if (live)
            OnCharacter(word, data);
        return true;
    case RK_WM_SYSKEYDOWN:
        // The virtual key as it came: numpad keys and F1-F11 stay themselves,
        // and a key nobody takes goes on to the default (Alt+F4 closes).
        return !live || OnKeyDown(word & 0xFF, 0);
    case RK_WM_SYSCOMMAND:
        if ((word & 0xFFF0) != RK_SC_CLOSE)
            return false;
        return OnSystemClose();
    case RK_WM_TIMER: OnTimer(uintptr_t(wParam), data); return true;
    case RK_WM_HSCROLL: OnHScroll(word, data); return true;
    case RK_WM_VSCROLL: OnVScroll(word, data); return true;
    case RK_WM_MOUSEMOVE:
        if (live)
            OnMouseMove(word, data);
        return true;
    case RK_WM_LBUTTONDOWN:
        if (live)
            OnLeftButtonDown(word, data);
        return true;
    case RK_WM_LBUTTONUP:
        if (live)
            OnLeftButtonUp(word, data);
        return true;
    case RK_WM_LBUTTONDBLCLK:
        if (live)
            OnLeftDoubleClick(word, data);
        return true;
    case RK_WM_RBUTTONDOWN:
        if (live)
            OnRightButtonDown(word, data);
        return true;
    case RK_WM_RBUTTONUP:
        if (live)
            OnRightButtonUp(word, data);
        return true;
    case RK_WM_RBUTTONDBLCLK:
        if (live)
            OnRightDoubleClick(word, data);
        return true;
    case RK_WM_MOUSEWHEEL:
        if (live)
            OnMouseWheel(word, data);
        return true;
    case kReadVariable:
    case kWriteVariable:
    case kForeignMessage: return true;
    default: return false;
    }
}
