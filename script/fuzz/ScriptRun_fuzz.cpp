// Fuzz target: parses the input as a script and, when it parses, compiles
// and runs it in a session with the standard objects, within a budget of
// branch checks and calls, waits that pass at once on a virtual clock and a
// cap on the length of texts built by concatenation. Nothing may crash, hang
// or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "script/fuzz/ScriptFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::strlen(text.c_str()));
    ScriptFuzz::RunText(text, false);
    return 0;
}
