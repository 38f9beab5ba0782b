#pragma once
// A double as a 32-bit int: truncated toward zero, NaN 0, held inside the
// range (values from publications and scripts may be anything).
#include <cstdint>

inline int32_t RKSaturateToInt32(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}
