#include "platform/RKSysWaveFormat.h"

namespace RKSysWaveFormatImpl {

uint16_t U16(const uint8_t* b, size_t size, size_t at)
{
    return at + 2 <= size ? uint16_t(b[at] | (b[at + 1] << 8)) : 0;
}

uint32_t U32(const uint8_t* b, size_t size, size_t at)
{
    return at + 4 <= size ? uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
                                (uint32_t(b[at + 3]) << 24)
                          : 0;
}

} // namespace RKSysWaveFormatImpl

RKSysWaveFormatEx RKSysReadWaveFormat(const uint8_t* bytes, size_t size)
{
    using namespace RKSysWaveFormatImpl;
    RKSysWaveFormatEx f{};
    f.wFormatTag = U16(bytes, size, 0);
    f.nChannels = U16(bytes, size, 2);
    f.nSamplesPerSec = U32(bytes, size, 4);
    f.nAvgBytesPerSec = U32(bytes, size, 8);
    f.nBlockAlign = U16(bytes, size, 12);
    f.wBitsPerSample = U16(bytes, size, 14);
    f.cbSize = U16(bytes, size, 16);
    return f;
}

void RKSysWriteWaveFormat(const RKSysWaveFormatEx& f, uint8_t* out)
{
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put16(0, f.wFormatTag);
    put16(2, f.nChannels);
    put32(4, f.nSamplesPerSec);
    put32(8, f.nAvgBytesPerSec);
    put16(12, f.nBlockAlign);
    put16(14, f.wBitsPerSample);
    put16(16, f.cbSize);
}
