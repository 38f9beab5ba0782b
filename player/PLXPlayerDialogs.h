#pragma once
// The program's own dialog templates: 101 "Password", 102 "Bookmarks",
// 202 "Printing", 207 the download progress.
#include "platform/RKSysStringTable.h"
#include "platform/RKSysWindowDefs.h"

// Registers them for the module (again is harmless).
void PLXRegisterPlayerDialogs(RKSysInstance instance);
constexpr int32_t PLX_IDD_PASSWORD = 101, PLX_IDD_PRINTING = 202, PLX_IDC_PASSWORD = 1128;
constexpr int32_t PLX_IDD_BOOKMARKS = 102, PLX_IDD_DOWNLOAD = 207;
// Controls of the download progress dialog.
constexpr int32_t PLX_IDC_DOWNLOAD_PROGRESS = 201, PLX_IDC_DOWNLOAD_STATUS = 205, PLX_IDC_DOWNLOAD_FRAME = 206;
// Controls of the bookmark dialog.
constexpr int32_t PLX_IDC_BOOKMARK_ADD = 1264, PLX_IDC_BOOKMARK_LIST = 1276, PLX_IDC_BOOKMARK_DELETE = 1699,
                  PLX_IDC_BOOKMARK_GOTO = 1702, PLX_IDC_BOOKMARK_CLEAR = 1707;
