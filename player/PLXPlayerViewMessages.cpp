#include "player/PLXPlayerViewMessages.h"

#include "player/PLXPlayerViewHandlers.h"

bool PLXPlayerViewMessages::Route(PLXPlayerViewHandlers& view, uint32_t message, RKSysWPARAM w, RKSysLPARAM l,
                                  RKSysLRESULT& result)
{
    result = 0;
    message &= 0xFFFF;
    if (!view.HasSession()) {
        if (message != RK_WM_PAINT)
            return false;
        view.OnPaint();
        return true;
    }
    switch (message) {
    case RK_WM_MOVE: view.OnMove(w, l); return true;
    case RK_WM_SIZE: view.OnSize(w, l); return true;
    case RK_WM_SETFOCUS: view.OnSetFocus(w, l); return true;
    case RK_WM_KILLFOCUS: view.OnKillFocus(w, l); return true;
    case RK_WM_ENABLE: view.OnEnable(w, l); return true;
    case RK_WM_PAINT: view.OnPaint(); return true;
    case RK_WM_CLOSE: view.CloseView(); return true;
    case RK_WM_SETCURSOR:
        if ((uint32_t(l) & 0xFFFF) != RK_HTCLIENT)
            return false;
        view.UpdateCursor();
        result = 1;
        return true;
    case RK_WM_DISPLAYCHANGE: view.OnDisplayChange(w, l); return true;
    case RK_WM_KEYDOWN: view.OnKeyDown(w, l); return true;
    case RK_WM_KEYUP: view.OnKeyUp(w, l); return true;
    case RK_WM_CHAR: view.OnCharacter(w, l); return true;
    case RK_WM_SYSKEYDOWN:
        // The virtual key as it came: numpad keys and F1-F11 stay themselves.
        return view.OnKeyDown(w & 0xFF, 0);
    case RK_WM_SYSCOMMAND:
        if ((uint32_t(w) & 0xFFF0) != RK_SC_CLOSE)
            return false;
        view.OnSystemClose();
        return true;
    case RK_WM_TIMER: view.OnTimer(w, l); return true;
    case RK_WM_HSCROLL: view.OnHScroll(w, l); return true;
    case RK_WM_VSCROLL: view.OnVScroll(w, l); return true;
    case RK_WM_MOUSEMOVE: view.OnMouseMove(w, l); return true;
    case RK_WM_LBUTTONDOWN: view.OnLeftButtonDown(w, l); return true;
    case RK_WM_LBUTTONUP: view.OnLeftButtonUp(w, l); return true;
    case RK_WM_LBUTTONDBLCLK: view.OnLeftDoubleClick(w, l); return true;
    case RK_WM_RBUTTONDOWN: view.OnRightButtonDown(w, l); return true;
    case RK_WM_RBUTTONUP: view.OnRightButtonUp(w, l); return true;
    case RK_WM_RBUTTONDBLCLK: view.OnRightDoubleClick(w, l); return true;
    case RK_WM_MOUSEWHEEL: view.OnMouseWheel(w, l); return true;
    case kReadVariable:
    case kWriteVariable:
    case kForeignMessage: return true;
    default: return false;
    }
}
