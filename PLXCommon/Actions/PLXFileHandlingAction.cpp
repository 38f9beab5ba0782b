#include "PLXCommon/Actions/PLXFileHandlingAction.h"

#include <cstring>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFileAccess.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptVariableSubstitution.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysFileFind.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysFolderDialog.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysSaveFileDialog.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKDirectoryBuilder.h"
#include "rklib2/RKUtil2/RKSplitPath.h"
#include "script/RKScriptValue.h"

PLXFileHandlingAction::PLXFileHandlingAction() : PLXActionListEntry(PLXObjectCode(3, 111, 0)) {}

PLXFileHandlingAction::PLXFileHandlingAction(const PLXObjectCode& code) : PLXActionListEntry(code) {}

PLXFileHandlingAction::PLXFileHandlingAction(const PLXFileHandlingAction& other)
    : PLXActionListEntry(other), m_operation(other.m_operation), m_first(other.m_first),
      m_variable(other.m_variable), m_destination(other.m_destination), m_flag(other.m_flag)
{
}

PLXFileHandlingAction::~PLXFileHandlingAction() = default;

void PLXFileHandlingAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_operation = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(kOpenDialog));
    PLXString::ReadRequired(file, m_first);
    PLXString::ReadRequired(file, m_variable);
    PLXString::ReadRequired(file, m_destination);
    m_flag = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(0));
}

bool PLXFileHandlingAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXFileHandlingAction*>(other);
    if (!o || o->m_operation != m_operation || !(o->m_first == m_first))
        return false;
    switch (m_operation) {
    case kOpenDialog:
    case kSaveDialog:
    case kFolderDialog:
        return o->m_variable == m_variable;
    case kCopy:
        return o->m_destination == m_destination && o->m_flag == m_flag;
    default:
        return true;
    }
}

int32_t PLXFileHandlingAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXFileHandlingAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

int32_t PLXFileHandlingAction::GetDuration(PLXRecursiveObjectContainer*, int32_t& kind)
{
    if (m_operation == kCopy || m_operation == kDelete)
        kind = 1;
    else if (m_operation == kOpenDialog || m_operation == kSaveDialog || m_operation == kFolderDialog)
        kind = 2;
    return 0;
}

int32_t PLXFileHandlingAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    if (!m_host)
        return 2;
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    auto* instance = dynamic_cast<PLXPageInstance*>(m_host->GetPageInstance());
    PLXView* view = instance ? instance->GetInstanceView() : nullptr;
    switch (m_operation) {
    case kOpenDialog: FileDialog(scope, view, false); break;
    case kSaveDialog: FileDialog(scope, view, true); break;
    case kFolderDialog: FolderDialog(scope, view); break;
    case kCopy: Copy(scope, view); break;
    case kDelete: Delete(scope, view); break;
    default: break;
    }
    return 1;
}

std::string PLXFileHandlingAction::StartValue(PLXScriptGlobalObject* scope) const
{
    if (!scope || !scope->HasVariable(m_variable))
        return {};
    RKScriptValue value;
    scope->GetVariable(m_variable, value);
    if (value.IsNull() || value.IsUndefined())
        return {};
    RKString text;
    value.ToString(text);
    return std::string(text.GetText(), size_t(text.GetLength()));
}

void PLXFileHandlingAction::SetAnswer(PLXScriptGlobalObject* scope, const std::string* answer) const
{
    if (!scope)
        return;
    // The scope's set changes only a variable that exists.
    scope->SetVariable(m_variable, answer ? RKScriptValue(answer->c_str()) : RKScriptValue(RKScriptKindNull));
}

void PLXFileHandlingAction::DisableViews()
{
    if (m_viewsDisabled)
        return;
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    IPLXRunViewManager* views = player ? player->GetRunViewManager() : nullptr;
    for (int32_t i = 0, n = views ? views->GetViewCount() : 0; i < n; ++i)
        if (auto* run = dynamic_cast<PLXRunView*>(views->GetViewAt(i))) {
            m_savedFlags.push_back(run->SetModalDialogShown(true) ? 1 : 0);
            run->UpdateCursor();
            run->RefreshView();
        }
    m_viewsDisabled = true;
}

void PLXFileHandlingAction::EnableViews()
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    IPLXRunViewManager* views = player ? player->GetRunViewManager() : nullptr;
    size_t next = 0;
    for (int32_t i = 0, n = views ? views->GetViewCount() : 0; i < n && next < m_savedFlags.size(); ++i)
        if (auto* run = dynamic_cast<PLXRunView*>(views->GetViewAt(i))) {
            run->SetModalDialogShown(m_savedFlags[next++] != 0);
            run->UpdateCursor();
            run->RefreshView();
        }
    m_savedFlags.clear();
    m_viewsDisabled = false;
}

std::string PLXFileHandlingAction::AddFilterExtension(const std::string& name, const std::string& filter,
                                                      uint32_t index)
{
    RKSplitPath split;
    if (index == 0 || !split.Split(name.c_str()) || split.extension[0])
        return name;
    // The filter is pairs of "description|pattern|".
    std::vector<std::string> parts;
    for (size_t at = 0; at <= filter.size();) {
        const size_t bar = filter.find('|', at);
        parts.push_back(filter.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos)
            break;
        at = bar + 1;
    }
    const size_t patternAt = size_t(index) * 2 - 1;
    if (patternAt >= parts.size())
        return name;
    std::string extension;
    for (char c : parts[patternAt])
        if (c != '*')
            extension.push_back(c);
    if (const size_t semicolon = extension.find(';'); semicolon != std::string::npos)
        extension.resize(semicolon);
    return name + extension;
}

std::string PLXFileHandlingAction::FormatWithPath(const char* format, const std::string& path)
{
    std::string out;
    bool used = false;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out.push_back('%');
            ++p;
        } else if (p[0] == '%' && p[1] == 's') {
            if (!used)
                out += path;
            used = true;
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

std::string PLXFileHandlingAction::FolderAnswer(const std::string& folder)
{
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        return folder;
    return folder + "\\";
}

std::string PLXFileHandlingAction::ResolveName(const RKString& name, PLXScriptGlobalObject* scope)
{
    RKString text = name;
    PLXScriptVariableSubstitution::Substitute(text, scope, true);
    if (text.GetLength() == 0)
        return {};
    PLXApp* app = PLXApp::GetCurrent();
    PLXFileManager* files = app ? app->GetFileManager() : nullptr;
    RKString path = text;
    if (files) {
        PLXResourceIdentifier identifier;
        identifier.SetFileName(text.GetText(), -1);
        if (!files->ResolvePath(identifier, path))
            return {};
    }
    return std::string(path.GetText(), size_t(path.GetLength()));
}

void PLXFileHandlingAction::FileDialog(PLXScriptGlobalObject* scope, PLXView* view, bool save)
{
    // "Text|*.txt|" becomes the pairs of texts the dialog takes, each ended by a zero.
    std::string filter(m_first.GetText(), size_t(m_first.GetLength()));
    for (char& c : filter)
        if (c == '|')
            c = '\0';
    filter.append(2, '\0');
    char file[kPathBuffer] = {};
    std::string folder;
    const std::string start = StartValue(scope);
    RKSplitPath split;
    if (!start.empty() && split.Split(start.c_str())) {
        folder = split.GetFolder().GetText();
        // A name longer than the dialog's buffer is cut there.
        if (std::snprintf(file, sizeof file, "%s%s", split.fileName, split.extension) >= int(sizeof file))
            file[sizeof file - 1] = '\0';
    }
    RKSysOpenFileNameA ofn;
    ofn.hwndOwner = view ? view->GetWindow() : 0;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = kPathBuffer;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    DisableViews();
    const bool chosen = save ? RKSysGetSaveFileName(ofn) : RKSysGetOpenFileName(ofn);
    if (chosen) {
        std::string answer = file;
        if (save)
            answer = AddFilterExtension(answer, m_first.GetText(), ofn.nFilterIndex);
        SetAnswer(scope, &answer);
    } else {
        SetAnswer(scope, nullptr);
    }
    EnableViews();
}

namespace PLXFileHandlingActionParts {

// Selects the starting folder once the dialog is up.
int32_t SelectStart(RKSysHWND dialog, uint32_t message, RKSysLPARAM, RKSysLPARAM data)
{
    if (message == RK_BFFM_INITIALIZED && data)
        RKSysSendMessage(dialog, RK_BFFM_SETSELECTIONA, 1, data);
    return 0;
}

} // namespace PLXFileHandlingActionParts

void PLXFileHandlingAction::FolderDialog(PLXScriptGlobalObject* scope, PLXView* view)
{
    RKString title = m_first;
    PLXScriptVariableSubstitution::Substitute(title, scope, true);
    const std::string start = StartValue(scope);
    RKSysBrowseInfoA info;
    info.hwndOwner = view ? view->GetWindow() : 0;
    info.lpszTitle = title.GetText();
    info.ulFlags = RK_BIF_RETURNONLYFSDIRS | RK_BIF_RETURNFSANCESTORS;
    info.lpfn = PLXFileHandlingActionParts::SelectStart;
    info.lParam = start.empty() ? 0 : reinterpret_cast<RKSysLPARAM>(start.c_str());
    DisableViews();
    RKSysItemIdList* item = RKSysSHBrowseForFolder(info);
    char path[kPathBuffer] = {};
    if (item && RKSysSHGetPathFromIDList(item, path)) {
        const std::string answer = FolderAnswer(path);
        SetAnswer(scope, &answer);
    } else {
        SetAnswer(scope, nullptr);
    }
    RKSysCoTaskMemFree(item);
    EnableViews();
}

namespace PLXFileHandlingActionParts {

// One copy through the writing check (against the allowed folders found
// once for the whole action); the copy is writable afterwards.
void CopyOne(const std::string& source, const std::string& destination, bool overwrite, RKSysHWND owner,
             const std::vector<std::string>& allowed)
{
    std::string native;
    if (!PLXFileAccess::MayWrite(destination.c_str(), owner, &native, allowed))
        return;
    if (!RKDirectoryBuilder::CreateFolders(native.c_str()))
        return;
    // The copy is looked at again only when it came out read-only.
    bool readOnly = false;
    if (RKSysCopyFileToNative(source.c_str(), native, !overwrite, &readOnly) && readOnly) {
        const uint32_t attributes = RKSysGetFileAttributes(native.c_str());
        if (attributes & RK_FILE_ATTRIBUTE_READONLY)
            RKSysSetFileAttributes(native.c_str(), attributes & ~uint32_t(RK_FILE_ATTRIBUTE_READONLY));
    }
}

bool HasFileName(const RKSplitPath& split)
{
    return split.fileName[0] || split.extension[0];
}

} // namespace PLXFileHandlingActionParts

void PLXFileHandlingAction::Copy(PLXScriptGlobalObject* scope, PLXView* view)
{
    using namespace PLXFileHandlingActionParts;
    if (m_first.GetLength() == 0 || m_destination.GetLength() == 0)
        return;
    const std::string source = ResolveName(m_first, scope);
    const std::string destination = ResolveName(m_destination, scope);
    RKSplitPath from, to;
    if (source.empty() || destination.empty() || !from.Split(source.c_str()) || !to.Split(destination.c_str()))
        return;
    const RKSysHWND owner = view ? view->GetWindow() : 0;
    const bool overwrite = m_flag != 0;
    const std::vector<std::string> allowed = PLXFileAccess::GetAllowedFolders();
    const std::string name = std::string(from.fileName) + from.extension;
    if (name.find_first_of("*?") == std::string::npos) {
        RKString target(destination.c_str());
        if (!HasFileName(to))
            target.AppendPath(name.c_str());
        CopyOne(source, target.GetText(), overwrite, owner, allowed);
        return;
    }
    if (HasFileName(to))
        return;
    const RKString sourceFolder = from.GetFolder();
    RKSysFileFind find;
    RKSysFindData data;
    for (bool more = find.First(source.c_str(), data); more; more = find.Next(data)) {
        // Folders are not copied, nor files reached through a link.
        if (data.attributes & (RK_FILE_ATTRIBUTE_DIRECTORY | RK_FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        RKString from_(sourceFolder), target(destination.c_str());
        from_.AppendPath(data.name.c_str());
        target.AppendPath(data.name.c_str());
        CopyOne(from_.GetText(), target.GetText(), overwrite, owner, allowed);
    }
}

void PLXFileHandlingAction::Delete(PLXScriptGlobalObject* scope, PLXView* view)
{
    if (m_first.GetLength() == 0)
        return;
    const std::string path = ResolveName(m_first, scope);
    std::string native;
    const RKSysHWND owner = view ? view->GetWindow() : 0;
    if (path.empty() || !PLXFileAccess::MayWrite(path.c_str(), owner, &native))
        return;
    if (m_flag) {
        PLXApp* app = PLXApp::GetCurrent();
        const RKString format = app ? app->GetTranslatedText(3321) : RKString("");
        const RKString caption = app ? app->GetTranslatedText(161) : RKString("");
        const std::string question = FormatWithPath(format.GetLength() ? format.GetText() : "%s", path);
        auto* run = view && view->IsRunView() ? dynamic_cast<PLXRunView*>(view) : nullptr;
        const bool was = run && run->SetModalDialogShown(true);
        if (run)
            run->UpdateCursor();
        const int answer = RKSysMessageBox(question.c_str(), caption.GetText(), RK_MB_YESNO | RK_MB_ICONWARNING);
        if (run) {
            run->SetModalDialogShown(was);
            run->UpdateCursor();
        }
        if (answer != RK_IDYES)
            return;
    }
    RKSysDeleteFile(native.c_str());
}
