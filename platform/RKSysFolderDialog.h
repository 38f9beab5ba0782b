#pragma once
// The folder chooser (SHBrowseForFolder) as the layer's own modal dialog:
// the title, the subfolders of the folder shown, a folder field, OK and
// Cancel. The owner's callback hears BFFM_INITIALIZED and may select the
// starting folder with BFFM_SETSELECTIONA. Headless runs type the folder
// with scripted characters and press Return, or Escape to cancel.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

constexpr uint32_t RK_BIF_RETURNONLYFSDIRS = 0x0001, RK_BIF_RETURNFSANCESTORS = 0x0008;
constexpr uint32_t RK_BFFM_INITIALIZED = 1;
constexpr uint32_t RK_BFFM_SETSELECTIONA = RK_WM_USER + 102;
// Control ids of the dialog.
constexpr int32_t RK_FOLDER_TITLE = 14146, RK_FOLDER_LIST = 14145, RK_FOLDER_FIELD = 14148;

using RKSysBrowseCallbackProc = int32_t (*)(RKSysHWND dialog, uint32_t message, RKSysLPARAM value,
                                            RKSysLPARAM data);

struct RKSysBrowseInfoA {
    RKSysHWND hwndOwner = 0;
    const char* lpszTitle = nullptr;
    uint32_t ulFlags = 0;
    RKSysBrowseCallbackProc lpfn = nullptr;
    RKSysLPARAM lParam = 0;
};

// The chosen item; freed with RKSysCoTaskMemFree.
struct RKSysItemIdList;

// The chosen folder, or null on Cancel or when no dialog could be shown.
RKSysItemIdList* RKSysSHBrowseForFolder(const RKSysBrowseInfoA& info);
// The item's folder path (at most 260 bytes with its terminator); false
// when it has none.
bool RKSysSHGetPathFromIDList(const RKSysItemIdList* item, char* path);
// Frees an item the folder dialog answered (null: nothing).
void RKSysCoTaskMemFree(void* block);
