#pragma once
// Base of the player's dialogs: wraps one of the program's dialog templates,
// runs it modal or modeless and turns its messages into virtual operations.
#include <cstdint>

#include "platform/RKSysDialog.h"
#include "platform/RKSysWindow.h"

class RKDialog {
public:
    RKDialog(RKSysInstance instance, int32_t templateId, RKSysHWND parent);
    virtual ~RKDialog();
    RKDialog(const RKDialog&) = delete;
    RKDialog& operator=(const RKDialog&) = delete;

    virtual bool DialogProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);
    virtual RKSysLRESULT WindowProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam,
                                    bool& handled);
    virtual bool OnInitDialog() { return true; }
    virtual bool OnOK() { return true; }
    virtual bool OnCancel() { return true; }
    virtual bool OnCommand(RKSysWPARAM, RKSysLPARAM) { return false; }
    virtual bool OnUnused(int32_t) { return false; }
    virtual void OnDestroy() {}

    // IDOK / IDCANCEL or what EndDialog was given; -1 without a template.
    intptr_t DoModal();
    // The modeless window, 0 on failure.
    RKSysHWND Create();
    void Show(bool show);
    // Runs the dialog's pending messages and every pending paint.
    void PumpMessages();
    RKSysHWND GetWindow() const { return m_window; }

protected:
    RKSysInstance m_instance;
    int32_t m_template;
    RKSysHWND m_parent;
    RKSysHWND m_window = 0;
    RKSysWndProc m_previousProc = nullptr;

private:
    static RKSysLRESULT StaticDialogProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);
    static RKSysLRESULT SubclassProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);
    static RKDialog* FromWindow(RKSysHWND window);
    uint32_t m_handle = 0; // this object in the layer's handle table
};
