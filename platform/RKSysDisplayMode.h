#pragma once
// Display modes in the manner of EnumDisplaySettings and
// ChangeDisplaySettingsEx. The modes are the full-screen modes SDL lists for
// the first display; RK_DISPLAY_MODES ("WxHxBPP@HZ,...") replaces them
// (tests); headless runs without it have the screen's own mode only. A
// change becomes a full-screen mode of the main window.
#include <cstdint>
#include <vector>

// Fields of a mode that a request asks for (the DEVMODE bits).
enum : uint32_t {
    RK_DM_BITSPERPEL = 0x00040000,
    RK_DM_PELSWIDTH = 0x00080000,
    RK_DM_PELSHEIGHT = 0x00100000,
    RK_DM_DISPLAYFREQUENCY = 0x00400000,
};
// Change flags and answers.
enum : uint32_t { RK_CDS_TEST = 0x2 };
enum : int32_t { RK_DISP_CHANGE_SUCCESSFUL = 0, RK_DISP_CHANGE_BADMODE = -2, RK_DISP_CHANGE_FAILED = -1 };

struct RKSysDisplayMode {
    uint32_t fields = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t frequency = 0;
};

std::vector<RKSysDisplayMode> RKSysGetDisplayModes();
// The mode in use now (after a change, the changed one).
bool RKSysGetCurrentDisplayMode(RKSysDisplayMode& mode);
// Null: back to the mode of the start. RK_CDS_TEST: only whether a listed
// mode has every field asked for.
int32_t RKSysChangeDisplaySettings(const RKSysDisplayMode* mode, uint32_t flags);
