// Fuzz target: any bytes as the head of a RIFF WAVE file (the first 4,608
// bytes as the file source reads them, the file's size from the data). A
// head that parses gives a format and a data range inside the file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "rklib2/RKSndLib2/RKParseWaveHeader.h"
#include "rklib2/RKSndLib2/RKWaveFormatCopy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // The first four bytes say how much larger the file is than the head.
    uint32_t extra = 0;
    std::memcpy(&extra, data, 4);
    data += 4;
    size -= 4;
    const uint32_t available = uint32_t(std::min<size_t>(size, RKWaveHeaderBytes));
    const uint64_t fileSize64 = uint64_t(size) + (extra & 0x7FFFFFFFu);
    const uint32_t fileSize = uint32_t(std::min<uint64_t>(fileSize64, 0xFFFFFFFFu));
    RKWaveFormatCopy format;
    uint32_t length = 0, offset = 0;
    if (!RKParseWaveHeader(data, available, fileSize, format, length, offset))
        return 0;
    const RKSysWaveFormatEx* f = format.Get();
    if (!f || f->nBlockAlign == 0 || f->nSamplesPerSec == 0)
        std::abort();
    if (uint64_t(offset) + length > fileSize)
        std::abort();
    return 0;
}
