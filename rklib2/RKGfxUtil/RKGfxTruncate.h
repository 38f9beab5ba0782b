#pragma once
// Truncation toward zero into 32 bits, as the drawing code's conversions
// need it: NaN becomes 0, values beyond the range are pinned to its ends.
#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t RKGfxTruncate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}
