#pragma once
// The modal "Password" dialog: the reader types a publication, exit or
// chapter password into a masked field.
#include "platform/RKSysDebug.h"
#include "player/RKDialog.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXPasswordDlg : public RKDialog {
public:
    PLXPasswordDlg(RKSysInstance instance, RKSysHWND parent);
    ~PLXPasswordDlg() override;
    bool OnInitDialog() override;
    bool OnOK() override;
    // What was typed when OK ended the dialog (at most 1,023 characters).
    const RKString& GetText() const { return m_text; }
    // Overwrites and empties the typed text.
    void Clear();

private:
    RKString m_text;
};
