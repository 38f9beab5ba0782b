#pragma once
// The system's display colours, as 0x00BBGGRR. Only the colours the player
// asks for are known; any other index answers 0.
#include <cstdint>

inline constexpr int32_t RK_COLOR_APPWORKSPACE = 12;
inline constexpr int32_t RK_COLOR_BTNFACE = 15;

uint32_t RKSysGetSysColor(int32_t index);
