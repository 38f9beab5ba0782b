#include "rklib2/RKUtil2/RKMatrixMath.h"

#include <xmmintrin.h>

#include <cstring>

#include "rklib2/RKUtil2/RK3DNowLanes.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKMath3DNow.h"

namespace {

using X = long double; // the x87 unit's extended precision

X Det3(const float* m)
{
    return X(m[0]) * (X(m[4]) * m[8] - X(m[7]) * m[5]) - X(m[1]) * (X(m[8]) * m[3] - X(m[5]) * m[6]) +
           X(m[2]) * (X(m[7]) * m[3] - X(m[4]) * m[6]);
}

// --- SSE helpers: rows of three floats, never reading past the ninth.
inline __m128 LoadRow3(const float* p)
{
    return _mm_set_ps(0.0f, p[2], p[1], p[0]);
}

inline void StoreRow3(float* p, __m128 v)
{
    alignas(16) float t[4];
    _mm_store_ps(t, v);
    p[0] = t[0];
    p[1] = t[1];
    p[2] = t[2];
}

// --- 3DNow! helpers
RK_3DNOW inline __m64 Load2(const float* p)
{
    __m64 v;
    std::memcpy(&v, p, 8);
    return v;
}

RK_3DNOW inline void Store2(float* p, __m64 v)
{
    std::memcpy(p, &v, 8);
}

} // namespace

float RKMatrix3Determinant(const float* m)
{
    return static_cast<float>(Det3(m));
}

bool RKMatrix3Invert(float* m)
{
    float det = RKMatrix3Determinant(m);
    if (RKFloatAbs(det) < RKMatrixSingularThreshold) {
        static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(m, identity, sizeof(identity));
        return false;
    }
    float a[9];
    std::memcpy(a, m, sizeof(a));
    X d = det;
    m[0] = static_cast<float>((X(a[4]) * a[8] - X(a[5]) * a[7]) / d);
    m[1] = static_cast<float>((X(a[2]) * a[7] - X(a[1]) * a[8]) / d);
    m[2] = static_cast<float>((X(a[1]) * a[5] - X(a[2]) * a[4]) / d);
    m[3] = static_cast<float>((X(a[5]) * a[6] - X(a[3]) * a[8]) / d);
    m[4] = static_cast<float>((X(a[0]) * a[8] - X(a[2]) * a[6]) / d);
    m[5] = static_cast<float>((X(a[2]) * a[3] - X(a[0]) * a[5]) / d);
    m[6] = static_cast<float>((X(a[3]) * a[7] - X(a[4]) * a[6]) / d);
    m[7] = static_cast<float>((X(a[1]) * a[6] - X(a[0]) * a[7]) / d);
    m[8] = static_cast<float>((X(a[0]) * a[4] - X(a[1]) * a[3]) / d);
    return true;
}

void RKMatrix4Minor(float* out, const float* m, int row, int column)
{
    int k = 0;
    for (int r = 0; r < 4; ++r) {
        if (r == row)
            continue;
        for (int c = 0; c < 4; ++c) {
            if (c != column)
                out[k++] = m[r * 4 + c];
        }
    }
}

float RKMatrix4Determinant(const float* m)
{
    X sum = 0;
    float minor[9];
    for (int j = 0; j < 4; ++j) {
        RKMatrix4Minor(minor, m, 0, j);
        X term = X(m[j]) * RKMatrix3Determinant(minor);
        sum += (j & 1) ? -term : term;
    }
    return static_cast<float>(sum);
}

bool RKMatrix4Invert(float* out, const float* m)
{
    float det = RKMatrix4Determinant(m);
    if (RKFloatAbs(det) < RKMatrixSingularThreshold)
        return false;
    float minor[9];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            RKMatrix4Minor(minor, m, j, i);
            X cofactor = RKMatrix3Determinant(minor);
            if ((i + j) & 1)
                cofactor = -cofactor;
            out[i * 4 + j] = static_cast<float>(cofactor / det);
        }
    }
    return true;
}

// --- 3x3 products: out := a x b ----------------------------------------------

void RKMatrix3MultiplyX87(float* out, const float* a, const float* b)
{
    for (int i = 0; i < 3; ++i) {
        X r[3];
        for (int j = 0; j < 3; ++j)
            r[j] = X(a[i * 3]) * b[j] + X(a[i * 3 + 1]) * b[3 + j] + X(a[i * 3 + 2]) * b[6 + j];
        for (int j = 0; j < 3; ++j)
            out[i * 3 + j] = static_cast<float>(r[j]);
    }
}

void RKMatrix3MultiplySSE(float* out, const float* a, const float* b)
{
    __m128 b0 = LoadRow3(b), b1 = LoadRow3(b + 3), b2 = LoadRow3(b + 6);
    for (int i = 0; i < 3; ++i) {
        __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(a[i * 3]), b0),
                                         _mm_mul_ps(_mm_set1_ps(a[i * 3 + 1]), b1)),
                              _mm_mul_ps(_mm_set1_ps(a[i * 3 + 2]), b2));
        StoreRow3(out + i * 3, r);
    }
}

RK_3DNOW void RKMatrix3Multiply3DNow(float* out, const float* a, const float* b)
{
    __m64 b01[3], b2[3];
    for (int k = 0; k < 3; ++k) {
        b01[k] = Load2(b + k * 3);
        b2[k] = RK3DNowPair(b[k * 3 + 2], 0.0f);
    }
    for (int i = 0; i < 3; ++i) {
        __m64 lo = _mm_setzero_si64(), hi = _mm_setzero_si64();
        for (int k = 0; k < 3; ++k) {
            __m64 s = RK3DNowPair(a[i * 3 + k], a[i * 3 + k]);
            lo = _m_pfadd(lo, _m_pfmul(s, b01[k]));
            hi = _m_pfadd(hi, _m_pfmul(s, b2[k]));
        }
        Store2(out + i * 3, lo);
        out[i * 3 + 2] = RK3DNowLow(hi);
    }
    _m_femms();
}

// --- 4x4 products: out := b x a ----------------------------------------------

void RKMatrix4MultiplyX87(float* out, const float* a, const float* b)
{
    float r[16];
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 4; ++c) {
            X s = 0;
            for (int k = 0; k < 4; ++k)
                s += X(b[row * 4 + k]) * a[k * 4 + c];
            r[row * 4 + c] = static_cast<float>(s);
        }
    }
    std::memcpy(out, r, sizeof(r));
}

void RKMatrix4MultiplySSE(float* out, const float* a, const float* b)
{
    __m128 a0 = _mm_loadu_ps(a), a1 = _mm_loadu_ps(a + 4), a2 = _mm_loadu_ps(a + 8), a3 = _mm_loadu_ps(a + 12);
    __m128 r[4];
    for (int row = 0; row < 4; ++row) {
        const float* br = b + row * 4;
        r[row] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(br[0]), a0), _mm_mul_ps(_mm_set1_ps(br[1]), a1)),
                            _mm_add_ps(_mm_mul_ps(_mm_set1_ps(br[2]), a2), _mm_mul_ps(_mm_set1_ps(br[3]), a3)));
    }
    for (int row = 0; row < 4; ++row)
        _mm_storeu_ps(out + row * 4, r[row]);
}

RK_3DNOW void RKMatrix4Multiply3DNow(float* out, const float* a, const float* b)
{
    __m64 r[8];
    for (int row = 0; row < 4; ++row) {
        __m64 lo = _mm_setzero_si64(), hi = _mm_setzero_si64();
        for (int k = 0; k < 4; ++k) {
            float s = b[row * 4 + k];
            __m64 ss = RK3DNowPair(s, s);
            lo = _m_pfadd(lo, _m_pfmul(ss, Load2(a + k * 4)));
            hi = _m_pfadd(hi, _m_pfmul(ss, Load2(a + k * 4 + 2)));
        }
        r[row * 2] = lo;
        r[row * 2 + 1] = hi;
    }
    for (int i = 0; i < 8; ++i)
        Store2(out + i * 2, r[i]);
    _m_femms();
}

// --- 4x4 products: out := a x b ----------------------------------------------

void RKMatrix4MultiplyAB(float* out, const float* a, const float* b)
{
    RKMatrix4MultiplyX87(out, b, a);
}

void RKMatrix4MultiplyABUnrolled(float* out, const float* a, const float* b)
{
    float r[16];
    for (int row = 0; row < 4; ++row) {
        const float* ar = a + row * 4;
        X a0 = ar[0], a1 = ar[1], a2 = ar[2], a3 = ar[3];
        r[row * 4 + 0] = static_cast<float>(a0 * b[0] + a1 * b[4] + a2 * b[8] + a3 * b[12]);
        r[row * 4 + 1] = static_cast<float>(a0 * b[1] + a1 * b[5] + a2 * b[9] + a3 * b[13]);
        r[row * 4 + 2] = static_cast<float>(a0 * b[2] + a1 * b[6] + a2 * b[10] + a3 * b[14]);
        r[row * 4 + 3] = static_cast<float>(a0 * b[3] + a1 * b[7] + a2 * b[11] + a3 * b[15]);
    }
    std::memcpy(out, r, sizeof(r));
}

// --- vector times matrix -----------------------------------------------------

void RKVector3TimesMatrix3Plain(float* out, const float* v, const float* m)
{
    X r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = X(v[0]) * m[j] + X(v[1]) * m[3 + j] + X(v[2]) * m[6 + j];
    for (int j = 0; j < 3; ++j)
        out[j] = static_cast<float>(r[j]);
}

void RKVector3TimesMatrix3SSE(float* out, const float* v, const float* m)
{
    __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(v[0]), LoadRow3(m)),
                                     _mm_mul_ps(_mm_set1_ps(v[1]), LoadRow3(m + 3))),
                          _mm_mul_ps(_mm_set1_ps(v[2]), LoadRow3(m + 6)));
    StoreRow3(out, r);
}

// --- point transforms --------------------------------------------------------

void RKMatrix3TransformPointX87(const float* m, float* x, float* y)
{
    X px = *x, py = *y;
    *x = static_cast<float>(m[0] * px + m[1] * py + m[2]);
    *y = static_cast<float>(m[3] * px + m[4] * py + m[5]);
}

void RKMatrix3TransformPointSSE(const float* m, float* x, float* y)
{
    __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set_ps(0, 0, m[3], m[0]), _mm_set1_ps(*x)),
                                     _mm_mul_ps(_mm_set_ps(0, 0, m[4], m[1]), _mm_set1_ps(*y))),
                          _mm_set_ps(0, 0, m[5], m[2]));
    alignas(16) float t[4];
    _mm_store_ps(t, r);
    *x = t[0];
    *y = t[1];
}

RK_3DNOW void RKMatrix3TransformPoint3DNow(const float* m, float* x, float* y)
{
    __m64 px = RK3DNowPair(*x, *x), py = RK3DNowPair(*y, *y);
    __m64 r = _m_pfadd(_m_pfadd(_m_pfmul(RK3DNowPair(m[0], m[3]), px), _m_pfmul(RK3DNowPair(m[1], m[4]), py)), RK3DNowPair(m[2], m[5]));
    float out[2];
    Store2(out, r);
    _m_femms();
    *x = out[0];
    *y = out[1];
}

void RKMatrix4TransformPointX87(const float* m, float* x, float* y)
{
    X px = *x, py = *y;
    *x = static_cast<float>(m[0] * px + m[1] * py + m[3]);
    *y = static_cast<float>(m[4] * px + m[5] * py + m[7]);
}

void RKMatrix4TransformPointSSE(const float* m, float* x, float* y)
{
    __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set_ps(0, 0, m[4], m[0]), _mm_set1_ps(*x)),
                                     _mm_mul_ps(_mm_set_ps(0, 0, m[5], m[1]), _mm_set1_ps(*y))),
                          _mm_set_ps(0, 0, m[7], m[3]));
    alignas(16) float t[4];
    _mm_store_ps(t, r);
    *x = t[0];
    *y = t[1];
}

RK_3DNOW void RKMatrix4TransformPoint3DNow(const float* m, float* x, float* y)
{
    __m64 px = RK3DNowPair(*x, *x), py = RK3DNowPair(*y, *y);
    __m64 r = _m_pfadd(_m_pfadd(_m_pfmul(RK3DNowPair(m[0], m[4]), px), _m_pfmul(RK3DNowPair(m[1], m[5]), py)), RK3DNowPair(m[3], m[7]));
    float out[2];
    Store2(out, r);
    _m_femms();
    *x = out[0];
    *y = out[1];
}

// --- selection and forms -----------------------------------------------------

RKMatrix3Routines RKMatrix3SelectRoutines(uint32_t features)
{
    if (features & RK_CPU_SSE)
        return {RKMatrix3MultiplySSE, RKMatrix3TransformPointSSE};
    if (features & RK_CPU_3DNOW)
        return {RKMatrix3Multiply3DNow, RKMatrix3TransformPoint3DNow};
    return {RKMatrix3MultiplyX87, RKMatrix3TransformPointX87};
}

RKMatrix4Routines RKMatrix4SelectRoutines(uint32_t features)
{
    if (features & RK_CPU_SSE)
        return {RKMatrix4MultiplySSE, RKMatrix4TransformPointSSE};
    if (features & RK_CPU_3DNOW)
        return {RKMatrix4Multiply3DNow, RKMatrix4TransformPoint3DNow};
    return {RKMatrix4MultiplyX87, RKMatrix4TransformPointX87};
}

std::span<const RKRoutineForm<RKMatrix3MultiplyRoutine>> RKMatrix3MultiplyForms()
{
    static const RKRoutineForm<RKMatrix3MultiplyRoutine> forms[] = {
        {"x87", 0, RKMatrix3MultiplyX87},
        {"SSE", RK_CPU_SSE, RKMatrix3MultiplySSE},
        {"3DNow", RK_CPU_3DNOW, RKMatrix3Multiply3DNow},
    };
    return forms;
}

std::span<const RKRoutineForm<RKMatrix4MultiplyRoutine>> RKMatrix4MultiplyForms()
{
    static const RKRoutineForm<RKMatrix4MultiplyRoutine> forms[] = {
        {"x87", 0, RKMatrix4MultiplyX87},
        {"SSE", RK_CPU_SSE, RKMatrix4MultiplySSE},
        {"3DNow", RK_CPU_3DNOW, RKMatrix4Multiply3DNow},
    };
    return forms;
}

std::span<const RKRoutineForm<RKMatrix4MultiplyRoutine>> RKMatrix4MultiplyABForms()
{
    static const RKRoutineForm<RKMatrix4MultiplyRoutine> forms[] = {
        {"x87", 0, RKMatrix4MultiplyAB},
        {"x87 unrolled", 0, RKMatrix4MultiplyABUnrolled},
    };
    return forms;
}

std::span<const RKRoutineForm<RKVector3TimesMatrix3Routine>> RKVector3TimesMatrix3Forms()
{
    static const RKRoutineForm<RKVector3TimesMatrix3Routine> forms[] = {
        {"x87", 0, RKVector3TimesMatrix3Plain},
        {"SSE", RK_CPU_SSE, RKVector3TimesMatrix3SSE},
    };
    return forms;
}

std::span<const RKRoutineForm<RKMatrix3TransformPointRoutine>> RKMatrix3TransformPointForms()
{
    static const RKRoutineForm<RKMatrix3TransformPointRoutine> forms[] = {
        {"x87", 0, RKMatrix3TransformPointX87},
        {"SSE", RK_CPU_SSE, RKMatrix3TransformPointSSE},
        {"3DNow", RK_CPU_3DNOW, RKMatrix3TransformPoint3DNow},
    };
    return forms;
}

std::span<const RKRoutineForm<RKMatrix4TransformPointRoutine>> RKMatrix4TransformPointForms()
{
    static const RKRoutineForm<RKMatrix4TransformPointRoutine> forms[] = {
        {"x87", 0, RKMatrix4TransformPointX87},
        {"SSE", RK_CPU_SSE, RKMatrix4TransformPointSSE},
        {"3DNow", RK_CPU_3DNOW, RKMatrix4TransformPoint3DNow},
    };
    return forms;
}
