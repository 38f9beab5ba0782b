// Scripted input files from outside.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RKSysInputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<RKSysInputEvent> events;
    std::string error;
    bool ok = RKSysInputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), events, error);
    if (ok) {
        // In time order, ending with the quit.
        if (events.empty() || events.back().kind != RKSysInputEvent::Quit)
            __builtin_trap();
        for (size_t i = 1; i < events.size(); ++i)
            if (events[i].time < events[i - 1].time)
                __builtin_trap();
    } else if (error.empty() || !events.empty()) {
        __builtin_trap();
    }
    return 0;
}
