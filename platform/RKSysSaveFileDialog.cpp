#include "platform/RKSysSaveFileDialog.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/RKSysDebug.h"
#include "platform/RKSysDialog.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysFolder.h"
#include "platform/RKSysListView.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysWindow.h"

namespace RKSysSaveFileDialogImpl {

char g_layerModule;

// The save and open dialogs differ in their title and button only.
RKSysDialogTemplate FileTemplate(const char* title, const char* button)
{
    return {
        title,
        RK_WS_POPUP | RK_WS_CAPTION | RK_WS_SYSMENU | RK_DS_MODALFRAME | RK_DS_CENTER | RK_DS_SETFONT,
        0, 0, 260, 170, "MS Sans Serif", 8,
        {
            {RK_SAVE_FILE_LIST, "SysListView32", "", RK_WS_VISIBLE | RK_WS_BORDER | RK_LVS_REPORT | RK_LVS_NOSORTHEADER,
             7, 7, 246, 110},
            {-1, "Static", "File name:", RK_SS_LEFT | RK_WS_VISIBLE, 7, 124, 50, 10},
            {RK_SAVE_NAME_FIELD, "Edit", "", RK_WS_VISIBLE | RK_WS_TABSTOP, 60, 122, 193, 13},
            {RK_SAVE_FILTER_TEXT, "Static", "", RK_SS_LEFT | RK_WS_VISIBLE, 7, 140, 246, 10},
            {RK_IDOK, "Button", button, RK_BS_DEFPUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 146, 152, 50, 14},
            {RK_IDCANCEL, "Button", "Cancel", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 203, 152, 50, 14},
        },
    };
}

const RKSysDialogTemplate kSaveTemplate = FileTemplate("Save As", "&Save");
const RKSysDialogTemplate kOpenTemplate = FileTemplate("Open", "&Open");

struct SaveState {
    RKSysOpenFileNameA* ofn = nullptr;
    std::string folder; // ANSI, "/" separators
    std::string pattern;
    std::string description;
    bool open = false;
    // A suggested name is selected as a whole: the first typed character
    // replaces it.
    bool selected = false;
};
SaveState* g_state = nullptr; // the dialog is modal: one at a time

void FillList(RKSysHWND dialog, const SaveState& state)
{
    RKSysHWND list = RKSysGetDlgItem(dialog, RK_SAVE_FILE_LIST);
    char title[] = "Name";
    RKSysLVColumnA column{RK_LVCF_TEXT, 0, 0, title, 0, 0};
    RKSysSendMessage(list, RK_LVM_INSERTCOLUMNA, 0, reinterpret_cast<RKSysLPARAM>(&column));
    std::string native;
    std::vector<std::string> names;
    std::error_code error;
    if (RKSysResolvePath(state.folder.c_str(), native))
        for (const auto& entry : std::filesystem::directory_iterator(native, error)) {
            std::string name = entry.path().filename().string();
            if (entry.is_regular_file(error) && fnmatch(state.pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
                names.push_back(RKSysNativeToAnsi(name));
        }
    std::sort(names.begin(), names.end());
    for (size_t i = 0; i < names.size() && i < 10000; ++i) {
        RKSysLVItemA item{};
        item.mask = RK_LVIF_TEXT;
        item.iItem = static_cast<int32_t>(i);
        item.pszText = names[i].data();
        RKSysSendMessage(list, RK_LVM_INSERTITEMA, 0, reinterpret_cast<RKSysLPARAM>(&item));
    }
    RKSysSendMessage(list, RK_LVM_SETCOLUMNWIDTH, 0, RK_LVSCW_AUTOSIZE_USEHEADER & 0xFFFF);
    RKSysSetWindowText(RKSysGetDlgItem(dialog, RK_SAVE_FILTER_TEXT), state.description.c_str());
}

bool IsAbsolute(const std::string& name)
{
    return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() >= 2 && name[1] == ':');
}

// True when the dialog may end with this name.
bool Accept(RKSysHWND dialog, SaveState& state)
{
    std::string name = RKSysGetWindowText(RKSysGetDlgItem(dialog, RK_SAVE_NAME_FIELD));
    if (name.empty())
        return false;
    std::string path = name;
    if (!IsAbsolute(name))
        path = state.folder.empty() || state.folder.back() == '/' || state.folder.back() == '\\'
                   ? state.folder + name
                   : std::string(state.folder).append("/").append(name);
    const char* title = state.open ? "Open" : "Save As";
    if (path.size() + 1 > state.ofn->nMaxFile) {
        RKSysMessageBox("The file name is too long.", title, RK_MB_OK | RK_MB_ICONWARNING);
        return false;
    }
    if (state.open && (state.ofn->flags & RK_OFN_FILEMUSTEXIST) && !RKSysFileExists(path)) {
        std::string message = std::string(name).append("\nFile not found.\nCheck the file name and try again.");
        RKSysMessageBox(message.c_str(), title, RK_MB_OK | RK_MB_ICONWARNING);
        return false;
    }
    if (!state.open && (state.ofn->flags & RK_OFN_OVERWRITEPROMPT) && RKSysFileExists(path)) {
        std::string question = std::string(name).append(" already exists.\nDo you want to replace it?");
        if (RKSysMessageBox(question.c_str(), "Confirm Save As", RK_MB_YESNO | RK_MB_ICONWARNING) != RK_IDYES)
            return false;
    }
    std::memcpy(state.ofn->lpstrFile, path.c_str(), path.size() + 1);
    return true;
}

RKSysLRESULT SaveDialogProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    SaveState* state = g_state;
    if (!state)
        return 0;
    switch (m) {
    case RK_WM_INITDIALOG:
        FillList(h, *state);
        if (state->ofn->lpstrFile && state->ofn->lpstrFile[0]) {
            RKSysSetWindowText(RKSysGetDlgItem(h, RK_SAVE_NAME_FIELD), state->ofn->lpstrFile);
            state->selected = true;
        }
        return 1;
    case RK_WM_CHAR:
        return RKSysDialogTypeIntoField(h, RK_SAVE_NAME_FIELD, state->selected, w, l);
    case RK_WM_COMMAND:
        return RKSysDialogOkCancel(h, w, [&] { return Accept(h, *state); });
    default:
        return 0;
    }
}

bool Run(RKSysOpenFileNameA& ofn, bool open)
{
    if (!ofn.lpstrFile || ofn.nMaxFile == 0 || g_state)
        return false;
    const int32_t id = open ? 2 : 1;
    RKSysRegisterDialogTemplate(&g_layerModule, id, open ? &kOpenTemplate : &kSaveTemplate);
    SaveState state;
    state.ofn = &ofn;
    state.open = open;
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir)
        state.folder = ofn.lpstrInitialDir;
    else if (!RKSysGetCurrentDirectory(state.folder))
        state.folder.assign(1, '.');
    // The chosen filter pair (the first when the index is past the list):
    // its description, then its pattern.
    state.pattern.assign(1, '*');
    uint32_t shown = 1;
    if (ofn.lpstrFilter && *ofn.lpstrFilter) {
        std::vector<const char*> pairs;
        for (const char* at = ofn.lpstrFilter; *at;) {
            const char* pattern = at + std::strlen(at) + 1;
            pairs.push_back(at);
            if (!*pattern)
                break;
            at = pattern + std::strlen(pattern) + 1;
        }
        if (ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= pairs.size())
            shown = ofn.nFilterIndex;
        const char* pair = pairs[shown - 1];
        state.description = pair;
        const char* pattern = pair + state.description.size() + 1;
        if (*pattern)
            state.pattern = pattern;
        if (size_t semicolon = state.pattern.find(';'); semicolon != std::string::npos)
            state.pattern.resize(semicolon);
        if (state.pattern == "*.*")
            state.pattern.assign(1, '*');
    }
    g_state = &state;
    intptr_t result = RKSysDialogBoxParam(&g_layerModule, id, ofn.hwndOwner, SaveDialogProc, 0);
    g_state = nullptr;
    if (result != RK_IDOK)
        return false;
    ofn.nFilterIndex = shown;
    return true;
}

} // namespace RKSysSaveFileDialogImpl

bool RKSysGetSaveFileName(RKSysOpenFileNameA& ofn)
{
    return RKSysSaveFileDialogImpl::Run(ofn, false);
}

bool RKSysGetOpenFileName(RKSysOpenFileNameA& ofn)
{
    return RKSysSaveFileDialogImpl::Run(ofn, true);
}
