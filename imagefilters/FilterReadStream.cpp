#include "imagefilters/FilterReadStream.h"

#include <cstring>

uint32_t FilterFillBuffer(RKSysHFILE file, uint8_t* buffer, uint32_t size, uint32_t& position)
{
    uint32_t got = RKSys_lread(file, buffer, size);
    if (got == static_cast<uint32_t>(RK_HFILE_ERROR))
        got = 0;
    std::memset(buffer + got, 0, size - got);
    position = 0;
    return got;
}

bool FilterReadStream::Start(RKSysHFILE from, uint8_t* zeroed, uint32_t bytes)
{
    file = from;
    buffer = zeroed;
    size = bytes;
    const int32_t at = RKSys_llseek(file, 0, 1);
    if (at < 0)
        return false;
    position = static_cast<uint32_t>(at);
    if (position > size)
        position = (position - 1) % size + 1;
    const uint32_t got = RKSys_lread(file, buffer + position, size - position);
    if (got == static_cast<uint32_t>(RK_HFILE_ERROR))
        return false;
    std::memset(buffer + position + got, 0, size - position - got);
    valid = position + got;
    ended = got < size - position;
    return true;
}

void FilterReadStream::Read(uint8_t* out, uint32_t count)
{
    while (count) {
        if (position >= size)
            Fill();
        uint32_t take = size - position;
        if (take > count)
            take = count;
        std::memcpy(out, buffer + position, take);
        position += take;
        out += take;
        count -= take;
    }
}
