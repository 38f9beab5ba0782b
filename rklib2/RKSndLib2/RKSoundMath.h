#pragma once
// Byte and time arithmetic of the sound classes, in 64 bits so that no
// product of a position and a rate can overflow.
#include <algorithm>
#include <cstdint>
#include <limits>

// ms × bytes per second / 1000, rounded half away from zero (as MulDiv),
// then down to a multiple of the block and cut to limit.
inline uint32_t RKSoundMsToBytes(int64_t ms, uint32_t bytesPerSecond, uint32_t block, uint32_t limit)
{
    if (ms <= 0 || block == 0)
        return 0;
    uint64_t bytes = (uint64_t(ms) * bytesPerSecond + 500) / 1000;
    bytes -= bytes % block;
    return uint32_t(std::min<uint64_t>(bytes, limit));
}

// bytes × 1000 / bytes per second, rounded, saturated to int32.
inline int32_t RKSoundBytesToMs(uint64_t bytes, uint32_t bytesPerSecond)
{
    if (bytesPerSecond == 0)
        return 0;
    const uint64_t ms = (bytes * 1000 + bytesPerSecond / 2) / bytesPerSecond;
    return int32_t(std::min<uint64_t>(ms, uint64_t(std::numeric_limits<int32_t>::max())));
}

// A play length times its repeats: −1 for ever, saturated to int32.
inline int32_t RKSoundRepeatedMs(int64_t onceMs, int32_t repeat)
{
    if (repeat == -1)
        return -1;
    const int64_t total = onceMs * (int64_t(std::max(repeat, 0)) + 1);
    return int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}
