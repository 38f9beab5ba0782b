// Fuzz target: what parses runs twice within the same budget, through the
// step loop's fast handlers and through the general definition of every
// step alone; the two must write the same thing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "script/fuzz/ScriptFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::strlen(text.c_str()));
    const std::string fast = ScriptFuzz::RunText(text, false);
    const std::string plain = ScriptFuzz::RunText(text, true);
    if (fast != plain)
        __builtin_trap();
    return 0;
}
