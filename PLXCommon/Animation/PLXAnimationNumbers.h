#pragma once
// Conversions the moving kinds share: whole offsets in 16 bits that
// saturate (NaN gives 0), and angles brought into one turn by a remainder,
// so a huge or non-finite angle costs no loop.
#include <cmath>
#include <cstdint>

namespace PLXAnimationNumbers {

inline int16_t Saturate16(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return int16_t(v);
}

// Into [0, turn); a non-finite angle gives 0.
template <typename Real>
Real IntoTurn(Real angle, Real turn)
{
    if (!std::isfinite(angle))
        return Real(0);
    Real r = std::fmod(angle, turn);
    if (r < 0)
        r += turn;
    return r >= turn ? Real(0) : r;
}

} // namespace PLXAnimationNumbers
