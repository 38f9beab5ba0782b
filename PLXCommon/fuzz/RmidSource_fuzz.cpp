// Fuzz target: any bytes as a MIDI resource. The file found in them lies
// inside them, and an RMID head never gives more than follows it.
#include <cstdint>
#include <cstdlib>

#include "PLXCommon/Sound/PLXResourceMidiSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    uint32_t offset = 0, length = 0;
    if (!PLXResourceMidiSource::FindMidiData(data, uint32_t(size), offset, length)) {
        if (size >= 20)
            std::abort();
        return 0;
    }
    if (size < 20 || uint64_t(offset) + length > size)
        std::abort();
    // Every byte given out is readable.
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; ++i)
        sum += data[offset + i];
    volatile uint32_t keep = sum;
    (void)keep;
    return 0;
}
