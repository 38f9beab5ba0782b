#pragma once
// The list view control ("SysListView32") in report view: a header of
// columns over rows of items with sub-item texts, a border, a vertical scroll
// bar when the rows do not fit. Driven by the list view messages with the
// documented numbers and structures (ANSI forms).
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

enum : uint32_t {
    RK_LVM_FIRST = 0x1000,
    RK_LVM_GETITEMCOUNT = RK_LVM_FIRST + 4,
    RK_LVM_DELETEALLITEMS = RK_LVM_FIRST + 9,
    RK_LVM_GETCOLUMNWIDTH = RK_LVM_FIRST + 29,
    RK_LVM_SETCOLUMNWIDTH = RK_LVM_FIRST + 30,
    RK_LVM_GETTOPINDEX = RK_LVM_FIRST + 39,
    RK_LVM_GETITEMTEXTA = RK_LVM_FIRST + 45,
    RK_LVM_SETITEMTEXTA = RK_LVM_FIRST + 46,
    RK_LVM_INSERTITEMA = RK_LVM_FIRST + 7,
    RK_LVM_INSERTCOLUMNA = RK_LVM_FIRST + 27,
    RK_LVM_GETCOLUMNCOUNT = RK_LVM_FIRST + 0x7F, // the layer's own: the header's columns
};

constexpr uint32_t RK_LVS_REPORT = 0x0001, RK_LVS_NOSORTHEADER = 0x8000;
constexpr uint32_t RK_LVCF_FMT = 0x1, RK_LVCF_WIDTH = 0x2, RK_LVCF_TEXT = 0x4, RK_LVCF_SUBITEM = 0x8;
constexpr uint32_t RK_LVIF_TEXT = 0x1;
constexpr int32_t RK_LVSCW_AUTOSIZE = -1, RK_LVSCW_AUTOSIZE_USEHEADER = -2;

struct RKSysLVColumnA {
    uint32_t mask;
    int32_t fmt;
    int32_t cx;
    char* pszText;
    int32_t cchTextMax;
    int32_t iSubItem;
};

struct RKSysLVItemA {
    uint32_t mask;
    int32_t iItem;
    int32_t iSubItem;
    uint32_t state;
    uint32_t stateMask;
    char* pszText;
    int32_t cchTextMax;
    int32_t iImage;
    RKSysLPARAM lParam;
};

// Registers the class (InitCommonControls); the dialog manager does it too.
void RKSysInitCommonControls();
// Row and header height in pixels.
constexpr int32_t RK_LISTVIEW_ROW_HEIGHT = 17;
