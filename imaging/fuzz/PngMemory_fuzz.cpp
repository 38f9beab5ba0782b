// Fuzz target: the bytes are a PNG stream read from memory, with a
// progress callback that stops one read in eight.
#include <cstddef>
#include <cstdint>

#include "imaging/RKPngReader.h"

namespace PngMemoryFuzz {
int32_t g_calls = 0;
int32_t Progress(int32_t) { return ++g_calls % 8 != 0; }
} // namespace PngMemoryFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RKPngReader reader;
    reader.LoadMemory(data, size, size % 3 == 0 ? PngMemoryFuzz::Progress : nullptr);
    return 0;
}
