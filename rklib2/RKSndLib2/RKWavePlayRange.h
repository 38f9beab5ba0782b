#pragma once
// What a channel plays of an open wave source: the format the sound buffers
// take (through a converter when the source's own is not playable) and the
// range asked for, in the bytes of both formats.
#include <cstdint>
#include <memory>

#include "rklib2/RKSndLib2/RKWaveConverter.h"
#include "rklib2/RKSndLib2/RKWaveFormatCopy.h"

class RKWaveSource;

struct RKWavePlayRange {
    uint32_t sourceLength = 0, outputLength = 0; // the whole source
    uint32_t sourceStart = 0, sourceEnd = 0;
    uint32_t outputStart = 0, outputEnd = 0;
};

// Sets outputFormat (and converter, opened, when the source needs one; left
// empty otherwise) and the range fromMs..toMs (toMs -1: to the end). False
// when the source's format gives no sizes or no converter opens for it;
// the caller closes the source then. An end before the start is answered
// as it is: what counts as no range is the caller's.
bool RKWavePrepareRange(RKWaveSource* source, int32_t fromMs, int32_t toMs, RKWaveFormatCopy& outputFormat,
                        std::unique_ptr<RKWaveConverter>& converter, RKWavePlayRange& range);
