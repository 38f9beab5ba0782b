#include "platform/RKSysColors.h"

uint32_t RKSysGetSysColor(int32_t index)
{
    switch (index) {
    case RK_COLOR_APPWORKSPACE:
        return 0x00ABABABu;
    case RK_COLOR_BTNFACE:
        return 0x00F0F0F0u; // the dialogs' face
    default:
        return 0;
    }
}
