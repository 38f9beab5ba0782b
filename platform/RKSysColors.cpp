#include "platform/RKSysColors.h"

uint32_t RKSysGetSysColor(int32_t index)
{
    switch (index) {
    case RK_COLOR_APPWORKSPACE:
        return 0x00ABABABu;
    default:
        return 0;
    }
}
