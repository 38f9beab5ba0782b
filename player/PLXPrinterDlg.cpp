#include "player/PLXPrinterDlg.h"

#include "player/PLXPlayerDialogs.h"

PLXPrinterDlg::PLXPrinterDlg(RKSysInstance instance, RKSysHWND parent, std::function<void()> cancelJob)
    : RKDialog(instance, PLX_IDD_PRINTING, parent), m_cancelJob(std::move(cancelJob))
{
}

bool PLXPrinterDlg::OnCancel()
{
    if (m_cancelJob)
        m_cancelJob();
    return true;
}
