#pragma once
// What the player view's window procedure hands its messages to: the run
// view's handlers (each with the message's two arguments), and the two
// closes the view itself decides (the window's close and the close box).
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

class PLXPlayerViewHandlers {
public:
    virtual ~PLXPlayerViewHandlers() = default;

    // False until the first page made the view's graphics session.
    virtual bool HasSession() = 0;

    virtual void OnPaint() = 0;
    virtual void OnMove(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnSize(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnSetFocus(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnKillFocus(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnEnable(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnTimer(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnHScroll(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnVScroll(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnMouseWheel(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnMouseMove(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnLeftButtonDown(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnLeftButtonUp(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnLeftDoubleClick(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnRightButtonDown(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnRightButtonUp(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnRightDoubleClick(RKSysWPARAM w, RKSysLPARAM l) = 0;
    // True when a key trigger took the key.
    virtual bool OnKeyDown(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnKeyUp(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnCharacter(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void OnDisplayChange(RKSysWPARAM w, RKSysLPARAM l) = 0;
    virtual void UpdateCursor() = 0;

    // WM_CLOSE: the application closes the view.
    virtual void CloseView() = 0;
    // The close box or Alt+F4 (SC_CLOSE).
    virtual void OnSystemClose() = 0;
};
