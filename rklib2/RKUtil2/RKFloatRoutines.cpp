#include "rklib2/RKUtil2/RKFloatRoutines.h"

#include <emmintrin.h>
#include <mm3dnow.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>

#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKMath3DNow.h"

void RKFloatArrayAddPlain(float* values, float value, uint32_t count)
{
    long double v = value;
    for (uint32_t i = 0; i < count; ++i)
        values[i] = static_cast<float>(v + values[i]);
}

void RKFloatArrayAddSSE(float* values, float value, uint32_t count)
{
    __m128 v = _mm_set1_ps(value);
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(values + i, _mm_add_ps(v, _mm_loadu_ps(values + i)));
    for (; i < count; ++i)
        _mm_store_ss(values + i, _mm_add_ss(v, _mm_load_ss(values + i)));
}

__attribute__((target("3dnow"))) void RKFloatArrayAdd3DNow(float* values, float value, uint32_t count)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    __m64 v = _mm_set1_pi32(static_cast<int>(bits));
    uint32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        __m64 x;
        std::memcpy(&x, values + i, 8);
        x = _m_pfadd(v, x);
        std::memcpy(values + i, &x, 8);
    }
    if (i < count) {
        uint32_t b;
        std::memcpy(&b, values + i, 4);
        __m64 x = _m_pfadd(v, _mm_cvtsi32_si64(static_cast<int>(b)));
        b = static_cast<uint32_t>(_mm_cvtsi64_si32(x));
        std::memcpy(values + i, &b, 4);
    }
    _m_femms();
}

void RKDoubleArrayAddPlain(double* values, double value, uint32_t count)
{
    // The original's x87 unit ran with 53-bit precision control, so each sum
    // rounds once, to double.
    for (uint32_t i = 0; i < count; ++i)
        values[i] = value + values[i];
}

void RKDoubleArrayAddSSE2(double* values, double value, uint32_t count)
{
    __m128d v = _mm_set1_pd(value);
    uint32_t i = 0;
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd(values + i, _mm_add_pd(v, _mm_loadu_pd(values + i)));
    if (i < count)
        _mm_store_sd(values + i, _mm_add_sd(v, _mm_load_sd(values + i)));
}

void RKSinCosX87(float* sine, float* cosine, const float* angle)
{
    long double a = *angle;
    *sine = static_cast<float>(sinl(a));
    *cosine = static_cast<float>(cosl(a));
}

void RKSinCos3DNowEntry(float* sine, float* cosine, const float* angle)
{
    float pair[2];
    RK3DNowSinCos(*angle, pair); // cosine first
    *cosine = pair[0];
    *sine = pair[1];
}

void RKSqrtX87(float* value)
{
    *value = static_cast<float>(sqrtl(*value));
}

void RKSqrtSSE(float* value)
{
    _mm_store_ss(value, _mm_sqrt_ss(_mm_load_ss(value)));
}

void RKSqrt3DNowEntry(float* value)
{
    *value = RK3DNowSqrt(*value);
}

void RKRecipSqrtEstimate(float* value)
{
    float x = *value;
    float half = 0.5f * x;
    int32_t i;
    std::memcpy(&i, &x, 4);
    i = 0x5F3759DF - (i >> 1);
    float y;
    std::memcpy(&y, &i, 4);
    y = y * (1.5f - half * y * y);
    *value = y;
}

void RKRecipSqrtSSE(float* value)
{
    _mm_store_ss(value, _mm_rsqrt_ss(_mm_load_ss(value)));
}

std::span<const RKRoutineForm<RKFloatAddRoutine>> RKFloatAddForms()
{
    static const RKRoutineForm<RKFloatAddRoutine> forms[] = {
        {"x87", 0, RKFloatArrayAddPlain},
        {"SSE", RK_CPU_SSE, RKFloatArrayAddSSE},
        {"3DNow", RK_CPU_3DNOW, RKFloatArrayAdd3DNow},
    };
    return forms;
}

std::span<const RKRoutineForm<RKDoubleAddRoutine>> RKDoubleAddForms()
{
    static const RKRoutineForm<RKDoubleAddRoutine> forms[] = {
        {"x87", 0, RKDoubleArrayAddPlain},
        {"SSE2", RK_CPU_SSE2, RKDoubleArrayAddSSE2},
    };
    return forms;
}

std::span<const RKRoutineForm<RKSinCosRoutine>> RKSinCosForms()
{
    static const RKRoutineForm<RKSinCosRoutine> forms[] = {
        {"x87", 0, RKSinCosX87},
        {"3DNow", RK_CPU_3DNOW, RKSinCos3DNowEntry},
    };
    return forms;
}

std::span<const RKRoutineForm<RKFloatInPlaceRoutine>> RKSqrtForms()
{
    static const RKRoutineForm<RKFloatInPlaceRoutine> forms[] = {
        {"x87", 0, RKSqrtX87},
        {"SSE", RK_CPU_SSE, RKSqrtSSE},
        {"3DNow", RK_CPU_3DNOW, RKSqrt3DNowEntry},
    };
    return forms;
}

std::span<const RKRoutineForm<RKFloatInPlaceRoutine>> RKRecipSqrtForms()
{
    static const RKRoutineForm<RKFloatInPlaceRoutine> forms[] = {
        {"estimate", 0, RKRecipSqrtEstimate},
        {"SSE", RK_CPU_SSE, RKRecipSqrtSSE},
    };
    return forms;
}
