#include "rklib2/RKSndLib2/RKWaveSource.h"

#include <limits>

int32_t RKWaveSource::GetDuration()
{
    const RKSysWaveFormatEx* format = GetFormat();
    if (!format || format->nAvgBytesPerSec == 0)
        return 0;
    // 64-bit: a length above 2 GB still has a duration.
    const uint64_t rate = format->nAvgBytesPerSec;
    const uint64_t ms = (uint64_t(GetLength()) * 1000u + rate / 2) / rate;
    return ms > uint64_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() : int32_t(ms);
}
