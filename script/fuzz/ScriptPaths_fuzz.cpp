// Fuzz target: what parses runs twice within the same budget, through the
// step loop's fast handlers and through the general definition of every
// step alone; the two must write the same thing. Where the native stack
// ran out, the two stop at depths their frame sizes decide (one may even
// finish where the other stops): such runs are not compared.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "script/fuzz/ScriptFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::strlen(text.c_str()));
    bool fastLimit = false, plainLimit = false;
    const std::string fast = ScriptFuzz::RunText(text, false, &fastLimit);
    const std::string plain = ScriptFuzz::RunText(text, true, &plainLimit);
    if (fastLimit || plainLimit)
        return 0;
    if (fast != plain)
        __builtin_trap();
    return 0;
}
