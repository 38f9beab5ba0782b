// Fuzz target: the bytes are an internal image ("PLXI"); every frame is
// decoded going forward, then the walk goes back to the first key frames.
#include <cstddef>
#include <cstdint>

#include "PLXCommon/Resources/RKInternalImageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RKInternalImageReader reader;
    if (!reader.OpenMemory(data, size, size % 2 == 1))
        return 0;
    int32_t count = 0, period = 0;
    reader.GetFrameInfo(count, period);
    // Frames beyond a few hundred add nothing the first ones do not reach.
    const int32_t last = count <= 0 ? -1 : (count < 256 ? count - 1 : 255);
    for (int32_t i = 0; i <= last; ++i)
        reader.GoToFrame(i);
    for (int32_t i = last; i >= 0; i -= 3)
        reader.GoToFrame(i);
    return 0;
}
