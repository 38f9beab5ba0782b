#pragma once
// The dialog manager's basic controls as child windows of the layer: "Button"
// (push and default push buttons, group boxes) and "Static" (left-aligned
// text, icons) and "Edit" (a single-line field taking typed characters).
// They paint through the layer's contexts in the default GUI
// font; a click on a push button sends WM_COMMAND (id, BN_CLICKED) to the
// parent.
#include "platform/RKSysWindowDefs.h"

void RKSysRegisterDialogControlClasses();
// Dialog background colour.
constexpr uint32_t RK_DIALOG_FACE_COLOR = 0x00F0F0F0u;
// Edit styles: typed characters shown as '*', text scrolled to keep its end in view.
constexpr uint32_t RK_ES_PASSWORD = 0x0020, RK_ES_AUTOHSCROLL = 0x0080;
