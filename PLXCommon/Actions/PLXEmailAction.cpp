#include "PLXCommon/Actions/PLXEmailAction.h"

#include <string>
#include <strings.h>

#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Script/PLXScriptVariableSubstitution.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysMail.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKNameValuePair.h"
#include "rklib2/RKUtil2/RKSplitPath.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace PLXEmailActionDetail {

// A counted list of texts; the count is the file's word, so the list ends
// where the record does.
void ReadList(RKFolderFile& file, std::vector<RKString>& list)
{
    list.clear();
    const uint32_t count = PLXFieldReader::Or([&] { return PLXFieldReader::U32(file); }, uint32_t(0));
    try {
        for (uint32_t i = 0; i < count; ++i) {
            RKString text;
            PLXString::ReadRequired(file, text);
            list.push_back(text);
        }
    } catch (const RKFileNonFatalException&) {
    }
}

RKString Substituted(const RKString& text, PLXScriptGlobalObject* scope)
{
    RKString out = text;
    PLXScriptVariableSubstitution::Substitute(out, scope, true);
    return out;
}

// The player's topmost windows step back while the composer is up.
struct TopmostLowered {
    TopmostLowered()
    {
        PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
        IPLXRunViewManager* views = player ? player->GetRunViewManager() : nullptr;
        for (int32_t i = 0; views && i < views->GetViewCount(); ++i) {
            PLXView* view = views->GetViewAt(i);
            RKSysHWND w = view ? view->GetWindow() : 0;
            if (w && RKSysIsWindow(w) && (RKSysGetWindowLong(w, RK_GWL_EXSTYLE) & RK_WS_EX_TOPMOST)) {
                RKSysSetWindowPos(w, RK_HWND_NOTOPMOST, 0, 0, 0, 0, RK_SWP_NOMOVE | RK_SWP_NOSIZE);
                lowered.push_back(w);
            }
        }
    }
    ~TopmostLowered()
    {
        for (RKSysHWND w : lowered)
            if (RKSysIsWindow(w))
                RKSysSetWindowPos(w, RK_HWND_TOPMOST, 0, 0, 0, 0, RK_SWP_NOMOVE | RK_SWP_NOSIZE);
    }
    std::vector<RKSysHWND> lowered;
};

} // namespace PLXEmailActionDetail

PLXEmailAction::PLXEmailAction() : PLXActionListEntry(PLXObjectCode(3, 112, 0)) {}

PLXEmailAction::PLXEmailAction(const PLXObjectCode& code) : PLXActionListEntry(code)
{
}

PLXEmailAction::PLXEmailAction(const PLXEmailAction& other)
    : PLXActionListEntry(other), m_subject(other.m_subject), m_text(other.m_text), m_recipients(other.m_recipients),
      m_attachments(other.m_attachments), m_flags(other.m_flags)
{
}

void PLXEmailAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    PLXString::ReadRequired(file, m_subject);
    PLXString::ReadRequired(file, m_text);
    PLXEmailActionDetail::ReadList(file, m_recipients);
    PLXEmailActionDetail::ReadList(file, m_attachments);
    m_flags = PLXFieldReader::Or([&] { return PLXFieldReader::U32(file); }, kLogonUI | kDialog);
}

bool PLXEmailAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXEmailAction*>(other);
    return o && m_subject == o->m_subject && m_text == o->m_text && m_flags == o->m_flags &&
           m_recipients == o->m_recipients && m_attachments == o->m_attachments;
}

int32_t PLXEmailAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXEmailAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

int32_t PLXEmailAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    if (!m_host)
        return 1;
    try {
        (void)Send(PLXActionScope::Of(m_host));
    } catch (...) {
        RKTRACE("PLXEmailAction::Execute : the message could not be handed on\n");
    }
    return 1;
}

uint32_t PLXEmailAction::RecipientClass(const RKString& text, RKString& address)
{
    RKNameValuePair pair(text.GetText(), ":");
    if (!pair.IsFound()) {
        address = text;
        return RK_MAPI_TO;
    }
    address = pair.GetValue();
    if (strcasecmp(pair.GetName().GetText(), "CC") == 0)
        return RK_MAPI_CC;
    if (strcasecmp(pair.GetName().GetText(), "BCC") == 0)
        return RK_MAPI_BCC;
    return RK_MAPI_TO;
}

int32_t PLXEmailAction::Send(PLXScriptGlobalObject* scope)
{
    using namespace PLXEmailActionDetail;
    void* module = RKSysLoadLibrary("MAPI32");
    auto send = module ? reinterpret_cast<RKSysMAPISendMailProc>(RKSysGetProcAddress(module, "MAPISendMail")) : nullptr;
    if (!send) {
        if (module)
            RKSysFreeLibrary(module);
        return kNoMail;
    }
    if (m_recipients.empty()) {
        RKSysFreeLibrary(module);
        return kNoRecipients;
    }
    std::vector<std::string> names, addresses;
    std::vector<uint32_t> classes;
    for (const RKString& r : m_recipients) {
        RKString address;
        classes.push_back(RecipientClass(Substituted(r, scope), address));
        names.push_back(address.GetText());
        addresses.push_back(std::string("SMTP:") + address.GetText());
    }
    std::vector<std::string> paths, fileNames;
    PLXApp* app = PLXApp::GetCurrent();
    PLXFileManager* files = app ? app->GetFileManager() : nullptr;
    for (const RKString& a : m_attachments) {
        RKString text = Substituted(a, scope);
        RKString path = text;
        if (files) {
            PLXResourceIdentifier id;
            id.SetFileName(text.GetText(), -1);
            if (!files->ResolvePath(id, path))
                path = text;
        }
        RKSplitPath split;
        split.Split(path.GetText());
        paths.push_back(path.GetText());
        fileNames.push_back(std::string(split.fileName) + split.extension);
    }
    std::vector<RKSysMapiRecipDesc> recips(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        recips[i].recipClass = classes[i];
        recips[i].name = names[i].data();
        recips[i].address = addresses[i].data();
    }
    std::vector<RKSysMapiFileDesc> attached(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        attached[i].position = 0xFFFFFFFFu;
        attached[i].pathName = paths[i].data();
        attached[i].fileName = fileNames[i].data();
    }
    std::string subject = Substituted(m_subject, scope).GetText();
    std::string text = Substituted(m_text, scope).GetText();
    RKSysMapiMessage message;
    message.subject = subject.data();
    message.noteText = text.data();
    message.recipCount = uint32_t(recips.size());
    message.recips = recips.data();
    message.fileCount = uint32_t(attached.size());
    message.files = attached.empty() ? nullptr : attached.data();
    int32_t result = kNoMail;
    {
        // The composer always opens, so the player's topmost windows step
        // back whatever the flags say.
        TopmostLowered lowered;
        result = int32_t(send(0, 0, &message, m_flags, 0));
    }
    RKSysFreeLibrary(module);
    return result;
}
