#pragma once
// The list box control ("ListBox"): single selection, a border, a vertical
// scroll bar when the entries do not fit. Driven by the list box messages
// with their documented numbers; LBS_NOTIFY boxes tell their parent
// LBN_SELCHANGE and LBN_DBLCLK through WM_COMMAND. LBS_SORT keeps entries in
// case-insensitive order.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

enum : uint32_t {
    RK_LB_ADDSTRING = 0x0180,
    RK_LB_INSERTSTRING = 0x0181,
    RK_LB_DELETESTRING = 0x0182,
    RK_LB_RESETCONTENT = 0x0184,
    RK_LB_SETSEL = 0x0185,
    RK_LB_SETCURSEL = 0x0186,
    RK_LB_GETSEL = 0x0187,
    RK_LB_GETCURSEL = 0x0188,
    RK_LB_GETTEXT = 0x0189,
    RK_LB_GETTEXTLEN = 0x018A,
    RK_LB_GETCOUNT = 0x018B,
    RK_LB_GETTOPINDEX = 0x018E,
    RK_LB_SETTOPINDEX = 0x0197,
    RK_LB_GETITEMHEIGHT = 0x01A1,
};
constexpr RKSysLRESULT RK_LB_ERR = -1;
constexpr uint32_t RK_LBS_NOTIFY = 0x0001, RK_LBS_SORT = 0x0002;
constexpr uint32_t RK_LBN_SELCHANGE = 1, RK_LBN_DBLCLK = 2;
// Height of one entry in pixels.
constexpr int32_t RK_LISTBOX_ITEM_HEIGHT = 13;

void RKSysRegisterListBoxClass();
