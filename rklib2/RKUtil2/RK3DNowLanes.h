#pragma once
// The two float lanes of a 3DNow! register, for the routines that build
// their own pairs.
#include <mm3dnow.h>

#include <cstdint>
#include <cstring>

#define RK_3DNOW __attribute__((target("3dnow")))

RK_3DNOW inline __m64 RK3DNowPair(float lo, float hi)
{
    uint32_t l, h;
    std::memcpy(&l, &lo, 4);
    std::memcpy(&h, &hi, 4);
    return _mm_set_pi32(static_cast<int>(h), static_cast<int>(l));
}

RK_3DNOW inline float RK3DNowLow(__m64 v)
{
    uint32_t b = static_cast<uint32_t>(_mm_cvtsi64_si32(v));
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
