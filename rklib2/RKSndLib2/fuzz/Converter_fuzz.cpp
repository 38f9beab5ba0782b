// Fuzz target: a wave format from the data (its 18 bytes and its extra
// bytes), converted to the mixer's 44.1 kHz 16-bit stereo PCM, fed the rest
// of the data in blocks whose sizes the data gives. Whatever the format
// claims, the converter opens or refuses, and never writes past its room.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rklib2/RKSndLib2/RKWaveConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < RKSYS_WAVE_FORMAT_BYTES + 1 || size > (1u << 18))
        return 0;
    RKSysWaveFormatEx head;
    std::memcpy(&head, data, RKSYS_WAVE_FORMAT_BYTES);
    const size_t extra = std::min<size_t>(head.cbSize, std::min<size_t>(64, size - RKSYS_WAVE_FORMAT_BYTES - 1));
    head.cbSize = uint16_t(extra);
    std::vector<uint8_t> format(RKSYS_WAVE_FORMAT_BYTES + extra);
    std::memcpy(format.data(), &head, RKSYS_WAVE_FORMAT_BYTES);
    std::memcpy(format.data() + RKSYS_WAVE_FORMAT_BYTES, data + RKSYS_WAVE_FORMAT_BYTES, extra);
    size_t at = RKSYS_WAVE_FORMAT_BYTES + extra;
    const uint8_t step = data[at++];

    RKSysWaveFormatEx out{1, 2, 44100, 176400, 4, 16, 0};
    RKWaveConverter converter(reinterpret_cast<const RKSysWaveFormatEx*>(format.data()), &out);
    if (converter.Open() == 0)
        return 0;
    const uint32_t block = std::max<uint32_t>(head.nBlockAlign, 1) * (1u + step % 8);
    std::vector<uint8_t> room;
    for (int32_t pieces = 0; at < size && pieces < 4096; ++pieces) {
        const uint32_t n = uint32_t(std::min<size_t>(block, size - at));
        const uint32_t capacity = std::min<uint32_t>(converter.GetOutputSize(n), 1u << 22);
        if (capacity == 0)
            break;
        room.assign(size_t(capacity) + 16, 0xA5);
        uint32_t used = 0, produced = 0;
        if (!converter.Convert(data + at, n, room.data(), capacity, &used, &produced))
            break;
        if (produced > capacity || used > n)
            std::abort();
        for (size_t i = capacity; i < room.size(); ++i)
            if (room[i] != 0xA5)
                std::abort();
        at += std::max<uint32_t>(used, n);
    }
    converter.Close();
    return 0;
}
