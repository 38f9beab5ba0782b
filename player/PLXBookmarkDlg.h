#pragma once
// The modal "Bookmarks" dialog: the reader adds the current page, deletes
// entries, clears the list or goes to a bookmarked page. It edits a copy of
// the caller's list and writes it back only on OK.
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "player/RKDialog.h"
#include "player/RKListCtrl.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXPublication;

struct PLXBookmarkRequest {
    RKList<PLXObjectCode>* bookmarks = nullptr; // replaced on OK
    PLXObjectCode currentPage;
    PLXObjectCode secondCode; // carried along, unused
    PLXPublication* publication = nullptr;
};

class PLXBookmarkDlg : public RKDialog {
public:
    PLXBookmarkDlg(RKSysInstance instance, RKSysHWND parent);
    ~PLXBookmarkDlg() override;

    void SetRequest(PLXBookmarkRequest* request) { m_request = request; }
    bool OnInitDialog() override;
    bool OnOK() override;
    bool OnCancel() override;
    bool OnCommand(RKSysWPARAM wParam, RKSysLPARAM lParam) override;
    void UpdateButtons();

    // The entry shown for a bookmark whose page the publication no longer
    // has: its code's script name, so list and working list stay aligned.
    static RKString MissingPageEntry(const PLXObjectCode& code);

private:
    bool Add();
    bool Delete();
    void GoTo();
    void ClearAll();
    void AddEntry(const PLXObjectCode& code);
    void Enable(int32_t id, bool on);
    static void Empty(RKList<PLXObjectCode>& list);

    PLXBookmarkRequest* m_request = nullptr;
    PLXObjectCode m_current;
    PLXObjectCode m_second;
    PLXPublication* m_publication = nullptr;
    RKListCtrl m_list;
    RKList<PLXObjectCode> m_working;
};
