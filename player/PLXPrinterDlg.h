#pragma once
// The modeless "Printing" dialog: Cancel ends the running print job.
#include <functional>

#include "player/RKDialog.h"

class PLXPrinterDlg : public RKDialog {
public:
    // cancelJob clears the application's print-job flag.
    PLXPrinterDlg(RKSysInstance instance, RKSysHWND parent, std::function<void()> cancelJob);
    bool OnCancel() override;

private:
    std::function<void()> m_cancelJob;
};
