#include "transitions/RKTransitionEasing.h"

#include <cmath>

double RKTransitionBounce(double x)
{
    const double k = std::ceil(std::log(1.0 - (7.0 - 11.0 * x) / 8.0) / std::log(0.5));
    const double p = std::pow(0.5, k);
    const double q = 2.0 * (1.0 - p);
    const double r = (11.0 - 6.0 * q - 11.0 * x) / 4.0;
    return p * p - r * r;
}

double RKTransitionEase(int32_t easing, double x)
{
    // The stored constants: 3.141 and 3.141592654 are two different values.
    switch (easing) {
    case 1: return x;
    case 2: return x * x;
    case 3:
    case 12: return x * (2.0 - x);
    case 4: return 1.0 - std::cos(x * 3.141 / 2.0);
    case 5: return std::sin(x * 3.141 / 2.0);
    case 6: return (1.0 - std::cos(x * 3.141592654)) * 0.5;
    case 7: return RKTransitionBounce(x);
    case 8: return 1.0 - RKTransitionBounce(1.0 - x);
    case 9: return std::pow(2.0, 10.0 * (x - 1.0)) * std::cos(x * 62.82 * 1.5 / 3.0);
    case 10: {
        const double a = 1.0 - x;
        return 1.0 - std::pow(2.0, 10.0 * (a - 1.0)) * std::cos(a * 62.82 * 1.5 / 3.0);
    }
    case 11: return x * x * x;
    case 13: {
        const double a = 1.0 - x;
        return 1.0 - std::pow(5.0, 10.0 * (a - 1.0)) * std::cos(a * 62.82 * 18.0 / 3.0);
    }
    case 14: {
        const double a = 1.0 - x;
        return 1.0 - std::pow(5.0, 10.0 * (a - 1.0)) * std::cos(a * 62.82 * 1.5 / 5.0);
    }
    default: return x;
    }
}
