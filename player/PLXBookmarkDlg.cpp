#include "player/PLXBookmarkDlg.h"

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXTranslationManager.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysListBox.h"
#include "player/PLXPlayerApp.h"
#include "player/PLXPlayerDialogs.h"

namespace PLXBookmarkDlgImpl {

// The publication's translation text (empty without an application).
RKString Text(int32_t number)
{
    PLXPlayerApp* app = PLXPlayerApp::GetCurrentApp();
    PLXTranslationManager* texts = app ? app->GetTranslationManager() : nullptr;
    return texts ? RKString(texts->GetText(number).GetText()) : RKString("");
}

PLXPage* FindPage(PLXPublication* publication, const PLXObjectCode& code)
{
    return publication ? dynamic_cast<PLXPage*>(publication->FindObject(code)) : nullptr;
}

} // namespace PLXBookmarkDlgImpl

PLXBookmarkDlg::PLXBookmarkDlg(RKSysInstance instance, RKSysHWND parent) : RKDialog(instance, PLX_IDD_BOOKMARKS, parent)
{
}

PLXBookmarkDlg::~PLXBookmarkDlg()
{
    m_working.RemoveAll();
}

void PLXBookmarkDlg::Empty(RKList<PLXObjectCode>& list)
{
    list.RemoveAll();
}

RKString PLXBookmarkDlg::MissingPageEntry(const PLXObjectCode& code)
{
    return code.GetScriptName();
}

void PLXBookmarkDlg::Enable(int32_t id, bool on)
{
    if (RKSysHWND control = RKSysGetDlgItem(m_window, id))
        RKSysEnableWindow(control, on);
}

void PLXBookmarkDlg::AddEntry(const PLXObjectCode& code)
{
    // Every working-list code gets its entry, so an index means the same in both.
    if (PLXPage* page = PLXBookmarkDlgImpl::FindPage(m_publication, code))
        m_list.AddString(page->GetName().GetText());
    else
        m_list.AddString(MissingPageEntry(code).GetText());
}

bool PLXBookmarkDlg::OnInitDialog()
{
    m_list.Attach(RKSysGetDlgItem(m_window, PLX_IDC_BOOKMARK_LIST));
    if (m_request && m_request->bookmarks) {
        for (auto p = m_request->bookmarks->GetHeadPosition(); p;)
            m_working.AddTail(m_request->bookmarks->GetNext(p));
    }
    if (m_request) {
        m_current = m_request->currentPage;
        m_second = m_request->secondCode;
        m_publication = m_request->publication;
    }
    for (auto p = m_working.GetHeadPosition(); p;) {
        const PLXObjectCode& code = m_working.GetNext(p);
        AddEntry(code);
        if (code == m_current)
            Enable(PLX_IDC_BOOKMARK_ADD, false);
    }
    bool several = m_publication && m_publication->AllowsBookmarkList();
    if (RKSysHWND add = RKSysGetDlgItem(m_window, PLX_IDC_BOOKMARK_ADD))
        RKSysSetWindowText(add, PLXBookmarkDlgImpl::Text(several ? 144 : 147).GetText());
    RKSysSetWindowPos(m_window, RK_HWND_TOPMOST, 0, 0, 0, 0, RK_SWP_NOMOVE | RK_SWP_NOSIZE);
    UpdateButtons();
    return true;
}

void PLXBookmarkDlg::UpdateButtons()
{
    Enable(PLX_IDC_BOOKMARK_GOTO, m_list.GetFirstSelected() >= 0);
    Enable(PLX_IDC_BOOKMARK_DELETE, m_list.GetFirstSelected() >= 0);
    Enable(PLX_IDC_BOOKMARK_CLEAR, m_list.GetCount() > 0);
}

bool PLXBookmarkDlg::OnCommand(RKSysWPARAM wParam, RKSysLPARAM)
{
    const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
    const uint32_t notification = static_cast<uint32_t>(wParam >> 16) & 0xFFFF;
    switch (id) {
    case PLX_IDC_BOOKMARK_ADD:
        return Add();
    case PLX_IDC_BOOKMARK_LIST:
        if (notification == RK_LBN_SELCHANGE) {
            UpdateButtons();
            return true;
        }
        if (notification == RK_LBN_DBLCLK) {
            GoTo();
            return true;
        }
        return false;
    case PLX_IDC_BOOKMARK_DELETE:
        return Delete();
    case PLX_IDC_BOOKMARK_GOTO:
        GoTo();
        return true;
    case PLX_IDC_BOOKMARK_CLEAR:
        ClearAll();
        return true;
    default:
        return false;
    }
}

bool PLXBookmarkDlg::Add()
{
    if (!(m_publication && m_publication->AllowsBookmarkList())) {
        // One bookmark only: the new one replaces the old.
        Empty(m_working);
        m_list.ResetContent();
    }
    m_working.AddTail(m_current);
    if (!PLXBookmarkDlgImpl::FindPage(m_publication, m_current)) {
        // The code stays listed, so its entry keeps the lists aligned.
        AddEntry(m_current);
        UpdateButtons();
        return false;
    }
    AddEntry(m_current);
    Enable(PLX_IDC_BOOKMARK_ADD, false);
    UpdateButtons();
    return true;
}

bool PLXBookmarkDlg::Delete()
{
    int32_t index = m_list.GetFirstSelected();
    if (index < 0)
        return false;
    m_list.DeleteString(index);
    // The chosen entry's own node, even when a page is bookmarked twice.
    auto p = m_working.GetHeadPosition();
    for (int32_t i = 0; p && i < index; ++i)
        m_working.GetNext(p);
    if (p) {
        PLXObjectCode code = m_working.GetAt(p);
        m_working.RemoveAt(p);
        if (code == m_current)
            Enable(PLX_IDC_BOOKMARK_ADD, true);
    }
    UpdateButtons();
    return true;
}

void PLXBookmarkDlg::ClearAll()
{
    int answer = RKSysMessageBox(PLXBookmarkDlgImpl::Text(149).GetText(), PLXBookmarkDlgImpl::Text(161).GetText(),
                                 RK_MB_ICONQUESTION | RK_MB_OKCANCEL);
    if (answer != RK_IDOK)
        return;
    Empty(m_working);
    m_list.ResetContent();
    Enable(PLX_IDC_BOOKMARK_ADD, true);
    UpdateButtons();
}

void PLXBookmarkDlg::GoTo()
{
    int32_t index = m_list.GetFirstSelected();
    PLXObjectCode target;
    if (index < 0 || !m_working.GetAt(index, target))
        return;
    auto* action = new PLXPlayerGotoPageAction();
    action->SetTarget(PLXPlayer::kPlayerCode);
    action->SetViewCode(PLXObjectCode::Zero());
    action->SetPageCode(PLXObjectCode::Zero());
    action->SetActionCode(PLXPlayer::kNavigate);
    action->SetSecondCode(PLXObjectCode(0, 0, 5));
    action->SetDestination(target);
    if (PLXApp* app = PLXApp::GetCurrent())
        app->PostRequest(action);
    action->Release();
    // Closing through OK keeps the edits made before.
    RKSysPostMessage(m_window, RK_WM_COMMAND, RK_IDOK, 0);
}

bool PLXBookmarkDlg::OnOK()
{
    if (m_request && m_request->bookmarks) {
        Empty(*m_request->bookmarks);
        while (!m_working.IsEmpty())
            m_request->bookmarks->AddTail(m_working.RemoveHead());
    }
    Empty(m_working);
    return true;
}

bool PLXBookmarkDlg::OnCancel()
{
    Empty(m_working);
    return true;
}
