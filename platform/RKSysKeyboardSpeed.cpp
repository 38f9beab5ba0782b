#include "platform/RKSysKeyboardSpeed.h"

#include <algorithm>
#include <cmath>

bool RKSysGetKeyboardSpeed(uint32_t& speed)
{
    // No backend reports the server's repeat rate yet.
    (void)speed;
    return false;
}

uint32_t RKSysKeyboardRepeatInterval(uint32_t speed)
{
    // Repeats a second grow evenly from 2.5 at 0 to 30 at 31.
    const double rate = 2.5 + double(std::min<uint32_t>(speed, 31)) * (27.5 / 31.0);
    return uint32_t(std::lround(1000.0 / rate));
}
