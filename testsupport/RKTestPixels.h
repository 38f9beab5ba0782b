#pragma once
// How far apart two pixels are, for the drawing tests' comparisons.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The largest difference of one colour channel between two 0x00RRGGBB
// pixels (the top byte is not looked at).
inline int RKTestChannelDifference(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}
