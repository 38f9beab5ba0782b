#pragma once
// The progress bar control ("msctls_progress32"): a range (0..100 until set),
// a position clamped to it, a step; drawn as a bar filled in proportion.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

enum : uint32_t {
    RK_PBM_SETRANGE = 0x0401,  // lParam: low word minimum, high word maximum
    RK_PBM_SETPOS = 0x0402,
    RK_PBM_DELTAPOS = 0x0403,
    RK_PBM_SETSTEP = 0x0404,
    RK_PBM_STEPIT = 0x0405,
    RK_PBM_SETRANGE32 = 0x0406,
    RK_PBM_GETRANGE = 0x0407,  // wParam: TRUE for the minimum
    RK_PBM_GETPOS = 0x0408,
};
// Fill colour of the done part.
constexpr uint32_t RK_PROGRESS_BAR_COLOR = 0x0006B025u;

void RKSysRegisterProgressBarClass();
