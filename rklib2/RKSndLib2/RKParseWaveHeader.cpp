#include "rklib2/RKSndLib2/RKParseWaveHeader.h"

#include <algorithm>
#include <cstring>

namespace RKParseWaveHeaderImpl {

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// From at, walks the chunk headers to the one named id; positions are 64-bit
// so that a huge chunk size cannot wrap the walk round to the start.
bool FindChunk(const uint8_t* bytes, uint64_t available, uint64_t& at, const char* id, uint32_t& size)
{
    while (at + 8 <= available) {
        const uint32_t chunkSize = U32(bytes + at + 4);
        if (std::memcmp(bytes + at, id, 4) == 0) {
            size = chunkSize;
            return true;
        }
        const uint64_t next = at + 8 + uint64_t(chunkSize) + (chunkSize & 1u);
        if (next > available)
            return false;
        at = next;
    }
    return false;
}

} // namespace RKParseWaveHeaderImpl

bool RKParseWaveHeader(const uint8_t* bytes, uint32_t available, uint32_t fileSize, RKWaveFormatCopy& format,
                       uint32_t& dataLength, uint32_t& dataOffset)
{
    using namespace RKParseWaveHeaderImpl;
    if (!bytes || available < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    const uint32_t riffSize = U32(bytes + 4);
    if (riffSize > fileSize)
        return false;
    uint64_t at = 12;
    uint32_t fmtSize = 0;
    if (!FindChunk(bytes, available, at, "fmt ", fmtSize))
        return false;
    const uint64_t fmtStart = at + 8;
    if (uint64_t(fmtSize) >= available - fmtStart)
        return false;
    RKWaveFormatCopy found;
    found.AssignBytes(bytes + fmtStart, fmtSize);
    RKSysWaveFormatEx* f = found.Get();
    if (f->wFormatTag == RKSYS_WAVE_FORMAT_PCM)
        f->cbSize = 0;
    else if (fmtSize < RKSYS_WAVE_FORMAT_BYTES)
        f->cbSize = 0; // the short record had no room for extra bytes
    else if (f->cbSize > fmtSize - RKSYS_WAVE_FORMAT_BYTES)
        f->cbSize = uint16_t(fmtSize - RKSYS_WAVE_FORMAT_BYTES);
    // Nothing can be played, or timed, without a block size and a rate.
    if (f->nBlockAlign == 0 || f->nSamplesPerSec == 0 || f->nAvgBytesPerSec == 0 || f->nChannels == 0)
        return false;
    at = fmtStart + fmtSize + (fmtSize & 1u);
    uint32_t size = 0;
    if (!FindChunk(bytes, available, at, "data", size) || size > riffSize)
        return false;
    // A cut file plays what it holds: its length (and so its duration and
    // its end) stops at the file's end, wherever the chunk says it does.
    if (at + 8 > fileSize)
        return false;
    format = std::move(found);
    dataLength = uint32_t(std::min<uint64_t>(size, fileSize - (at + 8)));
    dataOffset = uint32_t(at + 8);
    return true;
}
