#pragma once
// Dialog templates as a module's resources: a caption, a style, a size in
// dialog units and the controls in tab order. Programs register theirs at
// start-up; the dialog manager creates windows from them by number.
#include <cstdint>
#include <vector>

#include "platform/RKSysStringTable.h"

// Dialog styles (DS_*).
constexpr uint32_t RK_DS_SETFONT = 0x00000040, RK_DS_MODALFRAME = 0x00000080, RK_DS_CENTER = 0x00000800;

struct RKSysDialogItemTemplate {
    int32_t id;
    const char* className; // "Button", "Static", "SysListView32" ...
    const char* text;
    uint32_t style;
    int16_t x, y, cx, cy; // dialog units
    uint32_t exStyle = 0;
};

struct RKSysDialogTemplate {
    const char* caption;
    uint32_t style;
    int16_t x, y, cx, cy; // dialog units
    const char* fontName;
    int16_t pointSize;
    std::vector<RKSysDialogItemTemplate> items;
    uint32_t exStyle = 0;
};

// The template must outlive the program (a static object).
void RKSysRegisterDialogTemplate(RKSysInstance module, int32_t id, const RKSysDialogTemplate* dialogTemplate);
// Null when the module has no such template.
const RKSysDialogTemplate* RKSysFindDialogTemplate(RKSysInstance module, int32_t id);
