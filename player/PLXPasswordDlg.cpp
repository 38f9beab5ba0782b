#include "player/PLXPasswordDlg.h"

#include <cstring>

#include "player/PLXPlayerDialogs.h"

PLXPasswordDlg::PLXPasswordDlg(RKSysInstance instance, RKSysHWND parent)
    : RKDialog(instance, PLX_IDD_PASSWORD, parent), m_text("")
{
}

PLXPasswordDlg::~PLXPasswordDlg()
{
    Clear();
}

void PLXPasswordDlg::Clear()
{
    for (int32_t i = 0; i < m_text.GetLength(); ++i)
        m_text.SetAt(i, '\0');
    m_text.Empty();
}

bool PLXPasswordDlg::OnInitDialog()
{
    RKSysSetWindowPos(m_window, RK_HWND_TOP, 0, 0, 0, 0, RK_SWP_NOMOVE | RK_SWP_NOSIZE);
    RKSysSetFocus(RKSysGetDlgItem(m_window, PLX_IDC_PASSWORD));
    return RKDialog::OnInitDialog();
}

bool PLXPasswordDlg::OnOK()
{
    char buffer[1024] = {};
    std::string typed = RKSysGetWindowText(RKSysGetDlgItem(m_window, PLX_IDC_PASSWORD));
    size_t n = typed.size() < sizeof buffer - 1 ? typed.size() : sizeof buffer - 1;
    std::memcpy(buffer, typed.data(), n);
    std::fill(typed.begin(), typed.end(), '\0');
    m_text = RKString(buffer, int32_t(n));
    std::memset(buffer, 0, sizeof buffer);
    return true;
}
