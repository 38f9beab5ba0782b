#include "platform/RKSysColors.h"

uint32_t RKSysGetSysColor(int32_t index)
{
    switch (index) {
    case RK_COLOR_ACTIVECAPTION:
        return 0x00D1B499u;
    case RK_COLOR_INACTIVECAPTION:
        return 0x00DBCDBFu;
    case RK_COLOR_MENU:
        return 0x00F0F0F0u;
    case RK_COLOR_WINDOWFRAME:
        return 0x00646464u;
    case RK_COLOR_CAPTIONTEXT:
        return 0x00000000u;
    case RK_COLOR_APPWORKSPACE:
        return 0x00ABABABu;
    case RK_COLOR_BTNFACE:
        return 0x00F0F0F0u;
    case RK_COLOR_BTNSHADOW:
        return 0x00A0A0A0u;
    case RK_COLOR_INACTIVECAPTIONTEXT:
        return 0x00544E43u;
    case RK_COLOR_BTNHIGHLIGHT:
        return 0x00FFFFFFu;
    case RK_COLOR_3DDKSHADOW:
        return 0x00696969u;
    case RK_COLOR_3DLIGHT:
        return 0x00E3E3E3u;
    default:
        return 0;
    }
}
