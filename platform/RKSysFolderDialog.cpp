#include "platform/RKSysFolderDialog.h"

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

struct RKSysItemIdList {
    std::string path;
};

namespace RKSysFolderDialogImpl {

char g_folderModule;

const RKSysDialogTemplate kFolderTemplate = {
    "Browse for Folder",
    RK_WS_POPUP | RK_WS_CAPTION | RK_WS_SYSMENU | RK_DS_MODALFRAME | RK_DS_CENTER | RK_DS_SETFONT,
    0, 0, 220, 180, "MS Sans Serif", 8,
    {
        {RK_FOLDER_TITLE, "Static", "", RK_SS_LEFT | RK_WS_VISIBLE, 7, 7, 206, 20},
        {RK_FOLDER_LIST, "SysListView32", "", RK_WS_VISIBLE | RK_WS_BORDER | RK_LVS_REPORT | RK_LVS_NOSORTHEADER,
         7, 30, 206, 100},
        {-1, "Static", "Folder:", RK_SS_LEFT | RK_WS_VISIBLE, 7, 138, 30, 10},
        {RK_FOLDER_FIELD, "Edit", "", RK_WS_VISIBLE | RK_WS_TABSTOP, 40, 136, 173, 13},
        {RK_IDOK, "Button", "OK", RK_BS_DEFPUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 106, 160, 50, 14},
        {RK_IDCANCEL, "Button", "Cancel", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 163, 160, 50, 14},
    },
};

struct FolderState {
    const RKSysBrowseInfoA* info = nullptr;
    std::string chosen;
    // The field holds a shown folder, selected as a whole: the first typed
    // character replaces it.
    bool selected = false;
};
FolderState* g_folder = nullptr; // modal: one at a time

void ListFolders(RKSysHWND dialog, const std::string& folder)
{
    RKSysHWND list = RKSysGetDlgItem(dialog, RK_FOLDER_LIST);
    RKSysSendMessage(list, RK_LVM_DELETEALLITEMS, 0, 0);
    std::string native;
    std::vector<std::string> names;
    std::error_code error;
    if (RKSysResolvePath(folder.c_str(), native))
        for (const auto& entry : std::filesystem::directory_iterator(native, error))
            if (entry.is_directory(error))
                names.push_back(RKSysNativeToAnsi(entry.path().filename().string()));
    std::sort(names.begin(), names.end());
    for (size_t i = 0; i < names.size() && i < 10000; ++i) {
        RKSysLVItemA item{};
        item.mask = RK_LVIF_TEXT;
        item.iItem = static_cast<int32_t>(i);
        item.pszText = names[i].data();
        RKSysSendMessage(list, RK_LVM_INSERTITEMA, 0, reinterpret_cast<RKSysLPARAM>(&item));
    }
}

// True when the field names a folder the dialog may answer.
bool Accept(RKSysHWND dialog, FolderState& state)
{
    const std::string text = RKSysGetWindowText(RKSysGetDlgItem(dialog, RK_FOLDER_FIELD));
    if (text.empty() || text.size() + 1 > 260)
        return false;
    if (!RKSysIsFolder(text.c_str())) {
        std::string message = text + "\nThe folder does not exist.";
        RKSysMessageBox(message.c_str(), "Browse for Folder", RK_MB_OK | RK_MB_ICONWARNING);
        return false;
    }
    state.chosen = text;
    return true;
}

RKSysLRESULT FolderDialogProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    FolderState* state = g_folder;
    if (!state)
        return 0;
    switch (m) {
    case RK_WM_INITDIALOG: {
        RKSysHWND list = RKSysGetDlgItem(h, RK_FOLDER_LIST);
        char title[] = "Folder";
        RKSysLVColumnA column{RK_LVCF_TEXT, 0, 0, title, 0, 0};
        RKSysSendMessage(list, RK_LVM_INSERTCOLUMNA, 0, reinterpret_cast<RKSysLPARAM>(&column));
        if (state->info->lpszTitle)
            RKSysSetWindowText(RKSysGetDlgItem(h, RK_FOLDER_TITLE), state->info->lpszTitle);
        std::string start;
        if (RKSysGetCurrentDirectory(start)) {
            RKSysSetWindowText(RKSysGetDlgItem(h, RK_FOLDER_FIELD), start.c_str());
            ListFolders(h, start);
            state->selected = true;
        }
        if (state->info->lpfn)
            state->info->lpfn(h, RK_BFFM_INITIALIZED, 0, state->info->lParam);
        return 1;
    }
    case RK_BFFM_SETSELECTIONA: {
        // w: the value is a path (true) or an item (false).
        const char* path = nullptr;
        if (w)
            path = reinterpret_cast<const char*>(l);
        else if (l)
            path = reinterpret_cast<const RKSysItemIdList*>(l)->path.c_str();
        if (path && RKSysIsFolder(path)) {
            RKSysSetWindowText(RKSysGetDlgItem(h, RK_FOLDER_FIELD), path);
            ListFolders(h, path);
            state->selected = true;
        }
        return 1;
    }
    case RK_WM_CHAR:
        return RKSysDialogTypeIntoField(h, RK_FOLDER_FIELD, state->selected, w, l);
    case RK_WM_COMMAND:
        return RKSysDialogOkCancel(h, w, [&] { return Accept(h, *state); });
    default:
        return 0;
    }
}

} // namespace RKSysFolderDialogImpl

RKSysItemIdList* RKSysSHBrowseForFolder(const RKSysBrowseInfoA& info)
{
    using namespace RKSysFolderDialogImpl;
    if (g_folder)
        return nullptr;
    RKSysRegisterDialogTemplate(&g_folderModule, 1, &kFolderTemplate);
    FolderState state;
    state.info = &info;
    g_folder = &state;
    const intptr_t result = RKSysDialogBoxParam(&g_folderModule, 1, info.hwndOwner, FolderDialogProc, 0);
    g_folder = nullptr;
    if (result != RK_IDOK)
        return nullptr;
    return new RKSysItemIdList{state.chosen};
}

bool RKSysSHGetPathFromIDList(const RKSysItemIdList* item, char* path)
{
    if (!item || !path || item->path.empty() || item->path.size() + 1 > 260)
        return false;
    std::memcpy(path, item->path.c_str(), item->path.size() + 1);
    return true;
}

void RKSysCoTaskMemFree(void* block)
{
    delete static_cast<RKSysItemIdList*>(block);
}
