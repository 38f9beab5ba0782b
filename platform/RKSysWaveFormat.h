#pragma once
// The wave format record of stored and exchanged sound data (WAVEFORMATEX):
// 18 bytes, packed, little-endian on disk. Read and write it field by field
// (RKSysReadWaveFormat, RKSysWriteWaveFormat), never by casting bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint16_t RKSYS_WAVE_FORMAT_PCM = 0x0001;
constexpr uint16_t RKSYS_WAVE_FORMAT_ADPCM = 0x0002; // Microsoft ADPCM
constexpr uint16_t RKSYS_WAVE_FORMAT_IEEE_FLOAT = 0x0003;
constexpr uint16_t RKSYS_WAVE_FORMAT_ALAW = 0x0006;
constexpr uint16_t RKSYS_WAVE_FORMAT_MULAW = 0x0007;
constexpr uint16_t RKSYS_WAVE_FORMAT_IMA_ADPCM = 0x0011;
constexpr uint16_t RKSYS_WAVE_FORMAT_GSM610 = 0x0031;
constexpr uint16_t RKSYS_WAVE_FORMAT_MPEGLAYER3 = 0x0055;
// The extended record: 22 extra bytes (valid bits, channel mask, sub-format
// GUID), whose GUID names the real format tag.
constexpr uint16_t RKSYS_WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

#pragma pack(push, 1)
struct RKSysWaveFormatEx {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(RKSysWaveFormatEx) == 18, "WAVEFORMATEX is 18 bytes");
constexpr size_t RKSYS_WAVE_FORMAT_BYTES = 18;

// A format with its extra bytes (cbSize of them after the 18).
struct RKSysWaveFormatBlob {
    RKSysWaveFormatEx format{};
    std::vector<uint8_t> extra;
};

// Reads size bytes of a stored format: missing fields are 0, the extra bytes
// are those present after byte 18 up to cbSize.
RKSysWaveFormatEx RKSysReadWaveFormat(const uint8_t* bytes, size_t size);
// Writes the 18 bytes.
void RKSysWriteWaveFormat(const RKSysWaveFormatEx& format, uint8_t* out);
// The extra bytes that follow a format held in memory as a byte block of at
// least 18 + cbSize bytes (formats are kept so: the record, then its extra).
inline const uint8_t* RKSysWaveFormatExtra(const RKSysWaveFormatEx* format)
{
    return reinterpret_cast<const uint8_t*>(format) + RKSYS_WAVE_FORMAT_BYTES;
}
