#pragma once
// Base of the uninstaller's dialogs made from the program's templates: runs
// one modally or creates it modeless, and turns its messages into calls of
// the virtual operations below.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

class RKAPIDialog {
public:
    RKAPIDialog(int32_t resourceId, RKSysHWND owner);
    // Destroys a modeless dialog's window that is still there.
    ~RKAPIDialog();
    RKAPIDialog(const RKAPIDialog&) = delete;
    RKAPIDialog& operator=(const RKAPIDialog&) = delete;

    // Modeless; not shown unless the template is visible. False without a window.
    bool Create();
    // Modal; the value given to EndDialog, -1 when no dialog was made.
    int32_t DoModal();

    // Answers whether the message was handled.
    virtual bool DialogProc(uint16_t message, uint16_t command, RKSysLPARAM lParam);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnInitDialog();
    virtual void OnCommand(uint16_t id, RKSysLPARAM lParam);

    RKSysHWND GetHandle() const { return m_hWnd; }

    // Set on WM_INITDIALOG; the handle in the user-data slot is released when
    // the window goes.
    friend RKSysLRESULT RKAPIDialogProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);

protected:
    RKSysHWND m_hWnd = 0;
    int32_t m_resourceId;
    RKSysHWND m_owner;
};

// The dialog procedure of every dialog of this class; the object comes as
// the creation parameter and is kept (as a handle) in the user-data slot.
RKSysLRESULT RKAPIDialogProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);
