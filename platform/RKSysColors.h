#pragma once
// The system's display colours, as 0x00BBGGRR. Only the colours the player
// and the layer's own drawing ask for are known; any other index answers 0.
#include <cstdint>

inline constexpr int32_t RK_COLOR_ACTIVECAPTION = 2;
inline constexpr int32_t RK_COLOR_INACTIVECAPTION = 3;
inline constexpr int32_t RK_COLOR_MENU = 4;
inline constexpr int32_t RK_COLOR_WINDOWFRAME = 6;
inline constexpr int32_t RK_COLOR_CAPTIONTEXT = 9;
inline constexpr int32_t RK_COLOR_APPWORKSPACE = 12;
inline constexpr int32_t RK_COLOR_BTNFACE = 15;
inline constexpr int32_t RK_COLOR_BTNSHADOW = 16;
inline constexpr int32_t RK_COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int32_t RK_COLOR_BTNHIGHLIGHT = 20;
inline constexpr int32_t RK_COLOR_3DDKSHADOW = 21;
inline constexpr int32_t RK_COLOR_3DLIGHT = 22;

uint32_t RKSysGetSysColor(int32_t index);
