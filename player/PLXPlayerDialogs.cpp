#include "player/PLXPlayerDialogs.h"

#include "platform/RKSysDialog.h"
#include "platform/RKSysDialogControls.h"
#include "platform/RKSysListBox.h"

namespace PLXPlayerDialogsImpl {

const uint32_t kFrame = RK_WS_POPUP | RK_WS_CAPTION | RK_WS_SYSMENU | RK_DS_MODALFRAME | RK_DS_SETFONT | RK_DS_CENTER;

const RKSysDialogTemplate kPassword = {
    "Password", kFrame, 0, 0, 186, 62, "MS Sans Serif", 8,
    {
        {1, "Button", "OK", RK_BS_DEFPUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 36, 42, 50, 14},
        {2, "Button", "Cancel", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 100, 42, 50, 14},
        {PLX_IDC_PASSWORD, "Edit", "",
         RK_ES_PASSWORD | RK_ES_AUTOHSCROLL | RK_WS_BORDER | RK_WS_VISIBLE | RK_WS_TABSTOP, 7, 20, 172, 13},
        {-1, "Static", "Enter password", RK_SS_LEFT | RK_WS_VISIBLE, 7, 7, 172, 9},
    },
};

const RKSysDialogTemplate kPrinting = {
    "Printing", kFrame, 0, 0, 140, 50, "MS Sans Serif", 8,
    {
        {2, "Button", "Cancel", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 45, 29, 50, 14},
        {-1, "Static", "Now printing....", RK_SS_LEFT | RK_WS_VISIBLE, 7, 9, 126, 9},
    },
};

const RKSysDialogTemplate kBookmarks = {
    "Bookmarks", kFrame, 0, 0, 254, 151, "MS Sans Serif", 8,
    {
        {1, "Button", "OK", RK_BS_DEFPUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 195, 105, 50, 14},
        {2, "Button", "Cancel", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 195, 127, 50, 14},
        {-1, "Static", "Bookmarks:", RK_SS_LEFT | RK_WS_VISIBLE, 8, 4, 38, 8},
        {PLX_IDC_BOOKMARK_LIST, "ListBox", "",
         RK_LBS_NOTIFY | RK_WS_VSCROLL | RK_WS_BORDER | RK_WS_VISIBLE | RK_WS_TABSTOP, 7, 15, 180, 127},
        {PLX_IDC_BOOKMARK_GOTO, "Button", "Goto", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 195, 15, 50, 14},
        {PLX_IDC_BOOKMARK_ADD, "Button", "Add", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 195, 36, 50, 14},
        {PLX_IDC_BOOKMARK_DELETE, "Button", "Delete", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 195, 57, 50,
         14},
        {PLX_IDC_BOOKMARK_CLEAR, "Button", "Clear All", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 195, 78, 50,
         14},
    },
};

// Captionless: the progress bar, the time left, Cancel and a flat frame.
constexpr uint32_t kFlat = 0x8000; // BS_FLAT
const RKSysDialogTemplate kDownload = {
    "", RK_WS_POPUP | RK_DS_MODALFRAME | RK_DS_SETFONT | RK_DS_CENTER, 0, 0, 186, 54, "MS Sans Serif", 8,
    {
        {PLX_IDC_DOWNLOAD_PROGRESS, "msctls_progress32", "Progress1", RK_WS_VISIBLE | RK_WS_BORDER, 3, 7, 179, 11},
        {PLX_IDC_DOWNLOAD_STATUS, "Static", "Time Remaining: 1 hr, 37 minutes, 25 seconds", RK_SS_LEFT | RK_WS_VISIBLE,
         11, 22, 164, 10},
        {2, "Button", "Cancel", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 67, 33, 50, 14},
        {PLX_IDC_DOWNLOAD_FRAME, "Button", "", RK_BS_GROUPBOX | kFlat | RK_WS_VISIBLE, 1, 0, 185, 54},
    },
};

} // namespace PLXPlayerDialogsImpl

void PLXRegisterPlayerDialogs(RKSysInstance instance)
{
    RKSysRegisterDialogTemplate(instance, PLX_IDD_PASSWORD, &PLXPlayerDialogsImpl::kPassword);
    RKSysRegisterDialogTemplate(instance, PLX_IDD_PRINTING, &PLXPlayerDialogsImpl::kPrinting);
    RKSysRegisterDialogTemplate(instance, PLX_IDD_BOOKMARKS, &PLXPlayerDialogsImpl::kBookmarks);
    RKSysRegisterDialogTemplate(instance, PLX_IDD_DOWNLOAD, &PLXPlayerDialogsImpl::kDownload);
}
