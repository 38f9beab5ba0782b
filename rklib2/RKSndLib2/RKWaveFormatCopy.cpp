#include "rklib2/RKSndLib2/RKWaveFormatCopy.h"

#include <cstring>

void RKWaveFormatCopy::Assign(const RKSysWaveFormatEx* format)
{
    if (!format) {
        m_bytes.clear();
        return;
    }
    const size_t size = format->wFormatTag == RKSYS_WAVE_FORMAT_PCM ? 16 : RKSYS_WAVE_FORMAT_BYTES + format->cbSize;
    std::vector<uint8_t> bytes(size < RKSYS_WAVE_FORMAT_BYTES ? RKSYS_WAVE_FORMAT_BYTES : size, 0);
    std::memcpy(bytes.data(), format, size);
    m_bytes.swap(bytes);
}

void RKWaveFormatCopy::AssignPcm16(uint16_t channels, uint32_t rate)
{
    RKSysWaveFormatEx f{};
    f.wFormatTag = RKSYS_WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = uint16_t(channels * 2);
    f.nAvgBytesPerSec = uint32_t(channels) * 2 * rate;
    f.cbSize = 0;
    Assign(&f);
}

void RKWaveFormatCopy::AssignBytes(const uint8_t* bytes, size_t size)
{
    std::vector<uint8_t> copy(size < RKSYS_WAVE_FORMAT_BYTES ? RKSYS_WAVE_FORMAT_BYTES : size, 0);
    if (size)
        std::memcpy(copy.data(), bytes, size);
    m_bytes.swap(copy);
}
