#include "platform/RKSysKeyboardSpeed.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>

#include "platform/RKSysX11.h"

namespace RKSysKeyboardSpeedDetail {

// Repeats a second grow evenly from 2.5 at speed 0 to 30 at 31.
constexpr double kSlowest = 2.5, kFastest = 30.0, kSteps = 31.0;

} // namespace RKSysKeyboardSpeedDetail

bool RKSysGetKeyboardSpeed(uint32_t& speed)
{
    using namespace RKSysKeyboardSpeedDetail;
    Display* display = RKSysX11Display();
    if (!display)
        return false;
    unsigned int delay = 0, interval = 0;
    if (!XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval) || interval == 0)
        return false;
    const double rate = 1000.0 / double(interval);
    const double step = (rate - kSlowest) * kSteps / (kFastest - kSlowest);
    speed = uint32_t(std::clamp(std::lround(step), 0L, 31L));
    return true;
}

uint32_t RKSysKeyboardRepeatInterval(uint32_t speed)
{
    using namespace RKSysKeyboardSpeedDetail;
    const double rate = kSlowest + double(std::min<uint32_t>(speed, 31)) * ((kFastest - kSlowest) / kSteps);
    return uint32_t(std::lround(1000.0 / rate));
}
