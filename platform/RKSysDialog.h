#pragma once
// The dialog manager: windows made from a module's dialog templates, run
// modeless or modal, with the controls as child windows of the layer. The
// dialog procedure sees WM_INITDIALOG (lParam: the creation parameter) and
// WM_COMMAND (low word the control id, high word the notification, lParam
// the control). Return answers the default push button (IDOK without one),
// Escape and the caption's close box IDCANCEL, a click on a push button its
// id; headless runs drive dialogs by scripted keys or sent messages.
#include <cstdint>

#include "platform/RKSysDebug.h"
#include "platform/RKSysDialogTemplate.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindowDefs.h"

// Answers TRUE (nonzero) when it handled the message.
using RKSysDlgProc = RKSysLRESULT (*)(RKSysHWND, uint32_t, RKSysWPARAM, RKSysLPARAM);

// Button styles and notifications; static styles.
constexpr uint32_t RK_BS_PUSHBUTTON = 0x0000, RK_BS_DEFPUSHBUTTON = 0x0001, RK_BS_GROUPBOX = 0x0007;
constexpr uint32_t RK_BN_CLICKED = 0;
constexpr uint32_t RK_SS_LEFT = 0x0000, RK_SS_ICON = 0x0003;
constexpr uint32_t RK_STM_SETICON = 0x0170, RK_STM_GETICON = 0x0171;
constexpr uint32_t RK_WS_TABSTOP = 0x00010000, RK_WS_GROUP = 0x00020000;
enum : uint32_t { RK_WM_SETFONT = 0x0030, RK_WM_GETFONT = 0x0031, RK_DM_GETDEFID = 0x0400 };

// Pixels per 4 horizontal and 8 vertical dialog units: the average character
// width and the height of 8-point "MS Sans Serif" (and its stand-in).
constexpr int32_t RK_DIALOG_BASE_X = 6;
constexpr int32_t RK_DIALOG_BASE_Y = 13;
// Dialog units to pixels, in place.
void RKSysMapDialogRect(RKSysRect& rect);

// CreateDialogParam: 0 when the template is missing or creation fails. The
// window shows only when the template has WS_VISIBLE.
RKSysHWND RKSysCreateDialogParam(RKSysInstance module, int32_t templateId, RKSysHWND owner, RKSysDlgProc proc,
                                 RKSysLPARAM param);
// DialogBoxParam: runs the dialog (owner disabled meanwhile) until
// RKSysEndDialog; answers its result, -1 when no dialog was made. A quit
// message ends the run (answer IDCANCEL) and is posted again.
intptr_t RKSysDialogBoxParam(RKSysInstance module, int32_t templateId, RKSysHWND owner, RKSysDlgProc proc,
                             RKSysLPARAM param);
// EndDialog: ends a modal run with the result (a modeless dialog is hidden).
bool RKSysEndDialog(RKSysHWND dialog, intptr_t result);
// A dialog's OK and Cancel commands (1 when w is one of them, else 0): OK
// ends the run when accept() agrees, Cancel always ends it.
template <class Accept>
RKSysLRESULT RKSysDialogOkCancel(RKSysHWND dialog, RKSysWPARAM w, Accept&& accept)
{
    if ((w & 0xFFFF) == RK_IDOK) {
        if (accept())
            RKSysEndDialog(dialog, RK_IDOK);
        return 1;
    }
    if ((w & 0xFFFF) == RK_IDCANCEL) {
        RKSysEndDialog(dialog, RK_IDCANCEL);
        return 1;
    }
    return 0;
}
// A character typed in a dialog goes to its name field; the first one typed
// while the field's text is a choice made for the user replaces that text.
RKSysLRESULT RKSysDialogTypeIntoField(RKSysHWND dialog, int32_t field, bool& selected, RKSysWPARAM w, RKSysLPARAM l);
// True for a window the dialog manager made.
bool RKSysIsDialog(RKSysHWND hwnd);
// Registers the dialog and control window classes (done on first use).
void RKSysRegisterDialogClasses();
// IsDialogMessage: Return, Escape and Tab (Shift+Tab back through the tab
// stops) pressed in one of the dialog's controls act for the dialog; answers
// whether it took the message.
bool RKSysIsDialogMessage(RKSysHWND dialog, const RKSysMSG& msg);
// Window slot of a dialog for its owner's data (DWL_USER).
constexpr int32_t RK_DWL_USER = 8;
