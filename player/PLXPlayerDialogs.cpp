#include "player/PLXPlayerDialogs.h"

#include "platform/RKSysDialog.h"
#include "platform/RKSysDialogControls.h"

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

} // namespace PLXPlayerDialogsImpl

void PLXRegisterPlayerDialogs(RKSysInstance instance)
{
    RKSysRegisterDialogTemplate(instance, PLX_IDD_PASSWORD, &PLXPlayerDialogsImpl::kPassword);
    RKSysRegisterDialogTemplate(instance, PLX_IDD_PRINTING, &PLXPlayerDialogsImpl::kPrinting);
}
