// .cur and .ani files from outside.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/RKSysCursorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RKSysCursorAnimation animation;
    std::string error;
    if (RKSysCursorFile::Read(data, size, animation, error)) {
        // What was read holds together.
        for (const auto& f : animation.frames)
            if (f.argb.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height) || f.hotX < 0 || f.hotX >= f.width)
                __builtin_trap();
        for (uint32_t s : animation.sequence)
            if (s >= animation.frames.size())
                __builtin_trap();
    }
    return 0;
}
