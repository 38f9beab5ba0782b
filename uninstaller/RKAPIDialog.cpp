#include "uninstaller/RKAPIDialog.h"

#include "platform/RKSysDebug.h"
#include "platform/RKSysDialog.h"
#include "platform/RKSysHandleTable.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"

namespace RKAPIDialogImpl {
RKSysInstance ResourceInstance()
{
    RKApp* app = RKApp::GetCurrent();
    return app ? app->GetResourceInstance() : nullptr;
}
} // namespace RKAPIDialogImpl

RKAPIDialog::RKAPIDialog(int32_t resourceId, RKSysHWND owner) : m_resourceId(resourceId), m_owner(owner) {}

RKAPIDialog::~RKAPIDialog()
{
    if (m_hWnd && RKSysIsWindow(m_hWnd))
        RKSysDestroyWindow(m_hWnd);
}

bool RKAPIDialog::Create()
{
    RKSysHWND hwnd = RKSysCreateDialogParam(RKAPIDialogImpl::ResourceInstance(), m_resourceId & 0xFFFF, m_owner,
                                            RKAPIDialogProc, reinterpret_cast<RKSysLPARAM>(this));
    m_hWnd = hwnd;
    return hwnd != 0;
}

int32_t RKAPIDialog::DoModal()
{
    return static_cast<int32_t>(RKSysDialogBoxParam(RKAPIDialogImpl::ResourceInstance(), m_resourceId & 0xFFFF,
                                                    m_owner, RKAPIDialogProc, reinterpret_cast<RKSysLPARAM>(this)));
}

bool RKAPIDialog::DialogProc(uint16_t message, uint16_t command, RKSysLPARAM lParam)
{
    switch (message) {
    case RK_WM_INITDIALOG:
        OnInitDialog();
        return true;
    case RK_WM_COMMAND:
        if (command == RK_IDCANCEL) {
            OnCancel();
            return true;
        }
        if (command == RK_IDOK) {
            OnOK();
            return true;
        }
        OnCommand(command, lParam);
        return false;
    default:
        return false;
    }
}

void RKAPIDialog::OnOK()
{
    RKSysEndDialog(m_hWnd, RK_IDOK);
}

void RKAPIDialog::OnCancel()
{
    RKSysEndDialog(m_hWnd, RK_IDCANCEL);
}

void RKAPIDialog::OnInitDialog() {}

void RKAPIDialog::OnCommand(uint16_t, RKSysLPARAM) {}

RKSysLRESULT RKAPIDialogProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    RKSysHandleTable& table = RKSysHandleTable::Global();
    uint16_t number = static_cast<uint16_t>(message & 0xFFFF);
    if (number == RK_WM_INITDIALOG) {
        uint32_t handle = table.Add(reinterpret_cast<void*>(lParam));
        RKSysSetWindowLong(hwnd, RK_GWL_USERDATA, static_cast<int32_t>(handle));
        if (auto* dialog = static_cast<RKAPIDialog*>(table.Get(static_cast<uint32_t>(RKSysGetWindowLong(hwnd, RK_GWL_USERDATA)))))
            dialog->m_hWnd = hwnd;
    }
    uint32_t handle = static_cast<uint32_t>(RKSysGetWindowLong(hwnd, RK_GWL_USERDATA));
    auto* dialog = static_cast<RKAPIDialog*>(table.Get(handle));
    if (number == RK_WM_NCDESTROY) {
        if (handle)
            table.Remove(handle);
        return 0;
    }
    if (!dialog)
        return 0;
    return dialog->DialogProc(number, static_cast<uint16_t>(wParam & 0xFFFF), lParam) ? 1 : 0;
}
