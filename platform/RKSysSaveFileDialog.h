#pragma once
// The common save and open dialogs (GetSaveFileName, GetOpenFileName) as the
// layer's own modal dialogs: the files of the folder that match the chosen
// filter, a name field, Save (or Open) and Cancel, and the overwrite prompt. Headless runs type the name with
// scripted characters (or set it by WM_SETTEXT on the field) and press
// Return, or Escape to cancel.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

constexpr uint32_t RK_OFN_OVERWRITEPROMPT = 0x00000002;
constexpr uint32_t RK_OFN_FILEMUSTEXIST = 0x00001000;
// Control ids of the dialog (those of the system's template).
constexpr int32_t RK_SAVE_NAME_FIELD = 1152, RK_SAVE_FILE_LIST = 1120, RK_SAVE_FILTER_TEXT = 1089;

struct RKSysOpenFileNameA {
    uint32_t lStructSize = 76;
    RKSysHWND hwndOwner = 0;
    const char* lpstrFilter = nullptr; // pairs of NUL-ended texts, a second NUL at the end
    char* lpstrFile = nullptr;         // in: a suggested name; out: the chosen path
    uint32_t nMaxFile = 0;
    const char* lpstrInitialDir = nullptr; // null: the current directory
    uint32_t flags = 0;
    // in: the filter pair shown (1 the first; 0 the first too); out: the pair
    // that was shown when the name was chosen.
    uint32_t nFilterIndex = 0;
};

// True when a name was chosen (written to lpstrFile as the folder's path and
// the name, or the typed path when it is absolute); false on Cancel, when
// nothing fits the buffer, or when no dialog could be shown.
bool RKSysGetSaveFileName(RKSysOpenFileNameA& ofn);
// The same dialog titled Open; with RK_OFN_FILEMUSTEXIST a name that names
// no file is refused with a message and the dialog stays.
bool RKSysGetOpenFileName(RKSysOpenFileNameA& ofn);
