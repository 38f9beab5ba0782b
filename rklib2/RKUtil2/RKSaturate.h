#pragma once
// The one conversion from floating point to 32-bit integers: out-of-range
// values saturate, NaN gives 0 (a plain cast of either is undefined; values
// from publications and scripts may be anything). Nearest rounds ties to even.
#include <cmath>
#include <cstdint>

enum class RKRounding { Truncate, Nearest, Floor, Ceiling };

inline int32_t RKSaturate(double value, RKRounding rounding = RKRounding::Truncate)
{
    if (std::isnan(value))
        return 0;
    switch (rounding) {
    case RKRounding::Truncate:
        value = std::trunc(value);
        break;
    case RKRounding::Nearest:
        value = std::nearbyint(value);
        break;
    case RKRounding::Floor:
        value = std::floor(value);
        break;
    case RKRounding::Ceiling:
        value = std::ceil(value);
        break;
    }
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}
