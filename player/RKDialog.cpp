#include "player/RKDialog.h"

#include "platform/RKSysHandleTable.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysWindowDC.h"
#include "platform/RKSysMessage.h"

RKDialog::RKDialog(RKSysInstance instance, int32_t templateId, RKSysHWND parent)
    : m_instance(instance), m_template(templateId), m_parent(parent)
{
    m_handle = RKSysHandleTable::Global().Add(this);
}

RKDialog::~RKDialog()
{
    if (m_window && RKSysIsWindow(m_window))
        RKSysDestroyWindow(m_window);
    // A window message arriving later finds no object.
    RKSysHandleTable::Global().Remove(m_handle);
}

RKDialog* RKDialog::FromWindow(RKSysHWND window)
{
    uint32_t handle = static_cast<uint32_t>(RKSysGetWindowLong(window, RK_DWL_USER));
    return static_cast<RKDialog*>(RKSysHandleTable::Global().Get(handle));
}

intptr_t RKDialog::DoModal()
{
    return RKSysDialogBoxParam(m_instance, m_template, m_parent, StaticDialogProc, static_cast<RKSysLPARAM>(m_handle));
}

RKSysHWND RKDialog::Create()
{
    m_window = RKSysCreateDialogParam(m_instance, m_template, m_parent, StaticDialogProc,
                                      static_cast<RKSysLPARAM>(m_handle));
    return m_window;
}

void RKDialog::Show(bool show)
{
    if (!m_window)
        return;
    RKSysShowWindow(m_window, show ? RK_SW_SHOWNORMAL : RK_SW_HIDE);
    RKSysUpdateWindow(m_window);
}

void RKDialog::PumpMessages()
{
    RKSysMSG msg;
    while (m_window && RKSysPeekMessage(msg, m_window, 0, 0, RK_PM_REMOVE)) {
        if (!RKSysIsDialogMessage(m_window, msg)) {
            RKSysTranslateMessage(msg);
            RKSysDispatchMessage(msg);
        }
    }
    while (RKSysPeekMessage(msg, 0, RK_WM_PAINT, RK_WM_PAINT, RK_PM_REMOVE))
        RKSysDispatchMessage(msg);
}

bool RKDialog::DialogProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    m_window = window;
    if (message == RK_WM_INITDIALOG)
        return OnInitDialog();
    if (message != RK_WM_COMMAND)
        return false;
    uint32_t id = static_cast<uint32_t>(wParam) & 0xFFFF;
    if (id == RK_IDOK) {
        bool end = OnOK();
        if (end)
            RKSysEndDialog(window, RK_IDOK);
        return end;
    }
    if (id == RK_IDCANCEL) {
        bool end = OnCancel();
        if (end)
            RKSysEndDialog(window, RK_IDCANCEL);
        return end;
    }
    return OnCommand(wParam, lParam);
}

RKSysLRESULT RKDialog::WindowProc(RKSysHWND, uint32_t, RKSysWPARAM, RKSysLPARAM, bool& handled)
{
    handled = false;
    return 0;
}

RKSysLRESULT RKDialog::StaticDialogProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    try {
        if (message == RK_WM_INITDIALOG) {
            RKSysSetWindowLong(window, RK_DWL_USER, static_cast<int32_t>(static_cast<uint32_t>(lParam)));
            if (RKDialog* self = FromWindow(window)) {
                self->m_previousProc = RKSysGetWindowProc(window);
                RKSysSetWindowProc(window, SubclassProc);
            }
        }
        if (message != RK_WM_INITDIALOG && message != RK_WM_COMMAND)
            return 0;
        RKDialog* self = FromWindow(window);
        return self && self->DialogProc(window, message, wParam, lParam) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

RKSysLRESULT RKDialog::SubclassProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    try {
        RKDialog* self = FromWindow(window);
        if (!self || !self->m_previousProc)
            return RKSysDefWindowProc(window, message, wParam, lParam);
        if (message == RK_WM_DESTROY)
            self->OnDestroy();
        bool handled = false;
        RKSysLRESULT result = self->WindowProc(window, message, wParam, lParam, handled);
        if (handled)
            return result;
        RKSysLRESULT answer = RKSysCallWindowProc(self->m_previousProc, window, message, wParam, lParam);
        if (message == RK_WM_NCDESTROY && self->m_window == window)
            self->m_window = 0;
        return answer;
    } catch (...) {
        return 0;
    }
}
