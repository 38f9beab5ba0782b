#include "PLXCommon/Actions/PLXPublicationUpdateAction.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Player/PLXPlayerLinks.h"
#include "PLXCommon/Player/PLXPublicationUpdate.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXTextExpressionManager.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysFolderDialog.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace PLXPublicationUpdateActionParts {

PLXView* HostView(PLXActionHost* host)
{
    auto* instance = host ? dynamic_cast<PLXPageInstance*>(host->GetPageInstance()) : nullptr;
    return instance ? instance->GetInstanceView() : nullptr;
}

// The dialog starts at the (empty) folder text.
int32_t SelectStart(RKSysHWND dialog, uint32_t message, RKSysLPARAM, RKSysLPARAM data)
{
    if (message == RK_BFFM_INITIALIZED && data)
        RKSysSendMessage(dialog, RK_BFFM_SETSELECTIONA, 1, data);
    return 0;
}

// The run view holds its own processing while a dialog of ours is up.
class ViewHeld {
public:
    explicit ViewHeld(PLXView* view) : m_run(view && view->IsRunView() ? dynamic_cast<PLXRunView*>(view) : nullptr)
    {
        if (!m_run)
            return;
        m_was = m_run->SetModalDialogShown(true);
        m_run->UpdateCursor();
        m_run->RefreshView();
    }
    ~ViewHeld()
    {
        if (!m_run)
            return;
        m_run->SetModalDialogShown(m_was);
        m_run->UpdateCursor();
        m_run->RefreshView();
    }
    ViewHeld(const ViewHeld&) = delete;
    ViewHeld& operator=(const ViewHeld&) = delete;

private:
    PLXRunView* m_run;
    bool m_was = false;
};

} // namespace PLXPublicationUpdateActionParts

void PLXPublicationUpdateAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_mode = PLXFieldReader::Or([&] { return uint32_t(PLXFieldReader::U8(file)); }, uint32_t(kCopyNewer));
    PLXString::ReadOrDefault(file, m_source, "");
}

bool PLXPublicationUpdateAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXPublicationUpdateAction*>(other);
    return o && o->m_mode == m_mode && o->m_source == m_source;
}

int32_t PLXPublicationUpdateAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXPublicationUpdateAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

std::string PLXPublicationUpdateAction::QuestionText(const std::string& source, const std::string& folder,
                                                     const std::vector<std::string>& names)
{
    std::string text = "This publication wants to update its files in\n\n" + folder + "\n\nfrom\n\n" + source +
                       "\n\nwith the files\n\n";
    for (size_t i = 0; i < names.size() && i < kListedNames; ++i)
        text += names[i] + "\n";
    if (names.size() > kListedNames)
        text += "and " + std::to_string(names.size() - kListedNames) + " more\n";
    text += "\nThe player closes and starts again afterwards. Update?";
    return text;
}

std::string PLXPublicationUpdateAction::BrowseForSource()
{
    using namespace PLXPublicationUpdateActionParts;
    PLXView* view = HostView(m_host);
    RKSysBrowseInfoA info;
    info.hwndOwner = view ? view->GetWindow() : 0;
    info.ulFlags = RK_BIF_RETURNONLYFSDIRS;
    info.lpfn = SelectStart;
    info.lParam = reinterpret_cast<RKSysLPARAM>(m_source.GetText());
    ViewHeld held(view);
    RKSysItemIdList* item = RKSysSHBrowseForFolder(info);
    char path[260] = {};
    std::string chosen;
    if (item && RKSysSHGetPathFromIDList(item, path)) {
        chosen = path;
        if (chosen.empty() || (chosen.back() != '/' && chosen.back() != '\\'))
            chosen += "/";
    }
    RKSysCoTaskMemFree(item);
    return chosen;
}

std::string PLXPublicationUpdateAction::ResolveSource(const RKString& text)
{
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    RKString resolved = text;
    PLXVirtualResourceIdentifier substitution;
    substitution.SetNoWatch(true);
    substitution.SubstituteVariables(resolved, scope, false);
    PLXTextExpressionManager::ResolveText(resolved, scope, PLXActionScope::ThisOf(m_host));
    return resolved.GetText();
}

int32_t PLXPublicationUpdateAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    if (!m_host)
        return 2;
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    PLXApp* app = PLXApp::GetCurrent();
    PLXFileManager* files = app ? app->GetFileManager() : nullptr;
    if (!player || !files)
        return 1;
    try {
        RKString sourceText = m_source;
        if (sourceText.IsEmpty()) {
            const std::string chosen = BrowseForSource();
            if (chosen.empty())
                return 1;
            sourceText = RKString(chosen.c_str());
        }
        const std::string source = ResolveSource(sourceText);
        const std::string folder = files->GetPublicationFolder().GetText();
        const std::vector<std::string> candidates = PLXPublicationUpdate::ListCandidates(source);
        if (candidates.empty() || m_mode == kSelectOnly || folder.empty())
            return 1;
        std::vector<std::string> names, kept;
        for (const std::string& name : candidates) {
            const std::string from = PLXPublicationUpdate::Join(source, name);
            if (PLXPublicationUpdate::NeedsCopy(from, PLXPublicationUpdate::Join(folder, name))) {
                names.push_back(name);
                kept.push_back(from);
            }
        }
        if (kept.empty())
            return 1;
        // Nothing is copied and the player does not restart unless the
        // reader agrees to exactly this.
        bool agreed = false;
        {
            PLXPublicationUpdateActionParts::ViewHeld held(PLXPublicationUpdateActionParts::HostView(m_host));
            agreed = PLXPlayerLinks::Ask(*player, QuestionText(source, folder, names), kAskCaption);
        }
        if (!agreed)
            return 1;
        size_t copied = 0;
        const std::vector<std::string> failed = PLXPublicationUpdate::CopyInto(kept, folder, copied);
        if (PLXPublicationUpdate::WouldRepeat(copied, failed)) {
            RKTRACE("PLXPublicationUpdateAction::Execute : the copies failed again; no restart\n");
            return 1;
        }
        PLXPublicationUpdate::RequestRestart(folder, failed);
        PLXPlayerLinks::PostQuit(*player);
    } catch (...) {
        RKTRACE("PLXPublicationUpdateAction::Execute : the update failed\n");
    }
    return 1;
}
