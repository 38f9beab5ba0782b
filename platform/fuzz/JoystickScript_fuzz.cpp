// Scripted controller files from outside.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/RKSysJoystick.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RKSysJoystickScript script;
    std::string error;
    const bool ok =
        RKSysJoystickScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), script, error);
    if (!ok) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    if (int32_t(script.devices.size()) > RKSysJoystickScript::kMaxDevices)
        __builtin_trap();
    for (size_t i = 0; i < script.events.size(); ++i) {
        const RKSysJoystickScript::Event& e = script.events[i];
        // In time order, each on a declared device, each index in range.
        if ((i > 0 && e.time < script.events[i - 1].time) || e.device < 0 ||
            size_t(e.device) >= script.devices.size() || e.index < 0 || e.index > 127)
            __builtin_trap();
        if (e.kind == RKSysJoystickScript::Event::Axis && (e.index > 4 || e.value < -32768 || e.value > 32767))
            __builtin_trap();
        if (e.kind == RKSysJoystickScript::Event::Hat && RKSysJoystickHatToPov(uint8_t(e.value)) > 31500 &&
            RKSysJoystickHatToPov(uint8_t(e.value)) != 0xFFFFFFFFu)
            __builtin_trap();
    }
    return 0;
}
