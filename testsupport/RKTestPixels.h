#pragma once
// How far apart two pixels, or two pictures, are: the drawing tests'
// comparisons.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The largest difference of one colour channel between two 0x00RRGGBB
// pixels (the top byte is not looked at).
inline int RKTestChannelDifference(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

// The pixels of two pictures of the width (0x00RRGGBB, row by row) that
// differ by more than the tolerance in a channel; the first of them is put
// in first as "x,y RRGGBB not RRGGBB".
inline int32_t RKTestDifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width,
                                     std::string& first, int tolerance = 0)
{
    int32_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (RKTestChannelDifference(a[i], b[i]) <= tolerance)
            continue;
        if (!n) {
            char v[40];
            std::snprintf(v, sizeof v, " %06X not %06X", a[i], b[i]);
            first = std::to_string(i % size_t(width)) + "," + std::to_string(i / size_t(width)) + v;
        }
        ++n;
    }
    return n;
}
