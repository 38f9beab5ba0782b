#include "rklib2/RKUtil2/RKMath3DNow.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "rklib2/RKUtil2/RK3DNowLanes.h"

// The 3DNow! reciprocal-square-root refinement is spelled differently by the
// two compilers' headers.
#if defined(__clang__)
#define RK_PFRSQIT1 _m_pfrsqrtit1
#else
#define RK_PFRSQIT1 _m_pfrsqit1
#endif

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kPiOver2 = 1.57079632679490f;
constexpr float kPiOver4 = 0.785398163397448f;
constexpr float kFourOverPi = 1.27323954473516f;
// pi/4 in three parts, so the reduction loses nothing for moderate angles.
constexpr float kDP1 = 0.78515625f;
constexpr float kDP2 = 2.4187564849853515625e-4f;
constexpr float kDP3 = 3.77489497744594108e-8f;
constexpr float kSin[3] = {-1.9515295891e-4f, 8.3321608736e-3f, -1.6666654611e-1f};
constexpr float kCos[3] = {2.443315711809948e-5f, -1.388731625493765e-3f, 4.166664568298827e-2f};
constexpr float kAtan[4] = {8.05374449538e-2f, -1.38776856032e-1f, 1.99777106478e-1f, -3.33329491539e-1f};
constexpr float kAsin[5] = {4.2163199048e-2f, 2.4181311049e-2f, 4.5470025998e-2f, 7.4953002686e-2f,
                            1.6666752422e-1f};
constexpr float kLog[9] = {7.0376836292e-2f, -1.1514610310e-1f, 1.1676998740e-1f,
                           -1.2420140846e-1f, 1.4249322787e-1f, -1.6668057665e-1f,
                           2.0000714765e-1f, -2.4999993993e-1f, 3.3333331174e-1f};
constexpr float kExp[6] = {1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f,
                           4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f};
constexpr float kSqrtHalf = 0.707106781186547524f;
constexpr float kLn2Hi = 0.693359375f;
constexpr float kLn2Lo = -2.12194440e-4f;
constexpr float kLog2e = 1.44269504088896341f;
constexpr float kLog10e = 0.4342945f;
constexpr float kMaxExpArg = 88.72283905206835f;
constexpr float kMinExpArg = -103.972077f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Angle reduction shared by both forms: |x| = q * pi/2 + r with |r| <= pi/4.
struct RKReducedAngle {
    float r;
    unsigned quadrant;
};

RKReducedAngle ReduceAngle(float ax)
{
    if (ax > 1.0e7f) {
        // Far out the three-part reduction runs out of bits; reduce in double first.
        ax = static_cast<float>(std::fmod(static_cast<double>(ax), 6.283185307179586));
    }
    auto j = static_cast<int64_t>(ax * kFourOverPi);
    j += j & 1;
    float y = static_cast<float>(j);
    float r = ((ax - y * kDP1) - y * kDP2) - y * kDP3;
    return {r, static_cast<unsigned>((j >> 1) & 3)};
}

// Places the sine and cosine of the reduced angle by quadrant.
void PlaceSinCos(unsigned q, float s, float c, bool negative, float* pair)
{
    float sinA, cosA;
    switch (q) {
    case 0: sinA = s; cosA = c; break;
    case 1: sinA = c; cosA = -s; break;
    case 2: sinA = -s; cosA = -c; break;
    default: sinA = -c; cosA = s; break;
    }
    pair[0] = cosA;
    pair[1] = negative ? -sinA : sinA;
}

float AtanReduced(float x, float z)
{
    return (((kAtan[0] * z + kAtan[1]) * z + kAtan[2]) * z + kAtan[3]) * z * x + x;
}

float AsinPoly(float x, float z)
{
    return ((((kAsin[0] * z + kAsin[1]) * z + kAsin[2]) * z + kAsin[3]) * z + kAsin[4]) * z * x + x;
}

// The argument handling of each approximation, the same in both forms; what
// differs between them (their arithmetic) comes in as functions.

// atan: arguments above tan(pi/8) are brought below it through 1/a or
// (a - 1)/(a + 1).
template <class Recip, class Divide, class Reduced>
float AtanWith(float x, Recip recip, Divide divide, Reduced reduced)
{
    if (std::isnan(x))
        return x;
    bool negative = x < 0;
    float a = negative ? -x : x;
    float base = 0.0f;
    if (a > 2.414213562373095f) {
        base = kPiOver2;
        a = -recip(a);
    } else if (a > 0.4142135623730950f) {
        base = kPiOver4;
        a = divide(a - 1.0f, a + 1.0f);
    }
    float y = base + reduced(a);
    return negative ? -y : y;
}

template <class Divide, class Atan>
float Atan2With(float y, float x, Divide divide, Atan atan)
{
    if (std::isnan(x) || std::isnan(y))
        return kNaN;
    if (x == 0.0f)
        return y > 0 ? kPiOver2 : (y < 0 ? -kPiOver2 : 0.0f);
    if (y == 0.0f)
        return x < 0 ? kPi : 0.0f;
    float w = x < 0 ? (y < 0 ? -kPi : kPi) : 0.0f;
    return w + atan(divide(y, x));
}

// asin: above 0.5 through asin(a) = pi/2 - 2 asin(sqrt((1 - a) / 2)).
template <class Sqrt, class Poly>
float AsinWith(float x, Sqrt sqrt, Poly poly)
{
    bool negative = x < 0;
    float a = negative ? -x : x;
    if (!(a <= 1.0f))
        return kNaN;
    float r;
    if (a > 0.5f) {
        float z = 0.5f * (1.0f - a);
        r = poly(sqrt(z), z);
        r = kPiOver2 - (r + r);
    } else {
        r = poly(a, a * a);
    }
    return negative ? -r : r;
}

template <class Sqrt, class Asin>
float AcosWith(float x, Sqrt sqrt, Asin asin)
{
    if (!(x >= -1.0f && x <= 1.0f))
        return kNaN;
    if (x < -0.5f)
        return kPi - 2.0f * asin(sqrt(0.5f * (1.0f + x)));
    if (x > 0.5f)
        return 2.0f * asin(sqrt(0.5f * (1.0f - x)));
    return kPiOver2 - asin(x);
}

// log: x = 2^e (1 + m) with m in [sqrt(1/2) - 1, sqrt(2) - 1); series(m, m^2)
// is the polynomial part.
template <class Series>
float LogWith(float x, Series series)
{
    if (std::isnan(x) || x == kInf)
        return x;
    if (x <= 0.0f)
        return x == 0.0f ? -kInf : kNaN;
    int e;
    float m = RKFloatFrexp(x, &e);
    if (m < kSqrtHalf) {
        e -= 1;
        m = m + m - 1.0f;
    } else {
        m = m - 1.0f;
    }
    float z = m * m;
    float y = series(m, z);
    float fe = static_cast<float>(e);
    y += kLn2Lo * fe;
    y += -0.5f * z;
    return (m + y) + kLn2Hi * fe;
}

// exp: x = n ln 2 + r; series(r) is e^r.
template <class Series>
float ExpWith(float x, Series series)
{
    if (std::isnan(x))
        return x;
    if (x > kMaxExpArg)
        return kInf;
    if (x < kMinExpArg)
        return 0.0f;
    float n = RKFloatFloor(kLog2e * x + 0.5f);
    x -= n * kLn2Hi;
    x -= n * kLn2Lo;
    return RKFloatLdexp(series(x), static_cast<int>(n));
}

// The plain forms' arithmetic where it is passed in.
float Divide(float a, float b)
{
    return a / b;
}

float SqrtPlain(float x)
{
    return std::sqrt(x);
}

// --- 3DNow! helpers -------------------------------------------------------

RK_3DNOW inline __m64 Splat(float f)
{
    return RK3DNowPair(f, f);
}

RK_3DNOW inline float High(__m64 v)
{
    return FromBits(static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_srli_si64(v, 32))));
}

RK_3DNOW inline __m64 MulAdd(__m64 a, __m64 b, __m64 c)
{
    return _m_pfadd(_m_pfmul(a, b), c);
}

// 1 / x to full single precision: estimate and two refinement steps.
RK_3DNOW inline __m64 Reciprocal(__m64 x)
{
    __m64 r = _m_pfrcp(x);
    __m64 t = _m_pfrcpit1(x, r);
    return _m_pfrcpit2(t, r);
}

RK_3DNOW inline float Div(float a, float b)
{
    return RK3DNowLow(_m_pfmul(Splat(a), Reciprocal(Splat(b))));
}

RK_3DNOW inline float SqrtLane(float x)
{
    __m64 v = Splat(x);
    __m64 r = _m_pfrsqrt(v);
    __m64 t = RK_PFRSQIT1(_m_pfmul(r, r), v);
    __m64 y = _m_pfrcpit2(t, r);
    return RK3DNowLow(_m_pfmul(v, y));
}

// Cosine in the low lane, sine in the high lane, of a reduced angle.
RK_3DNOW inline __m64 SinCosPoly(float r)
{
    float z = r * r;
    __m64 zz = Splat(z);
    __m64 acc = RK3DNowPair(kCos[0], kSin[0]);
    acc = MulAdd(acc, zz, RK3DNowPair(kCos[1], kSin[1]));
    acc = MulAdd(acc, zz, RK3DNowPair(kCos[2], kSin[2]));
    __m64 scale = _m_pfmul(zz, RK3DNowPair(z, r));                        // z*z, z*r
    __m64 base = _m_pfadd(RK3DNowPair(1.0f, r), _m_pfmul(RK3DNowPair(-0.5f, 0.0f), zz)); // 1 - z/2, r
    return MulAdd(acc, scale, base);
}

RK_3DNOW float AtanReduced3DNow(float x)
{
    __m64 z = _m_pfmul(Splat(x), Splat(x));
    __m64 acc = MulAdd(Splat(kAtan[0]), z, Splat(kAtan[1]));
    acc = MulAdd(acc, z, Splat(kAtan[2]));
    acc = MulAdd(acc, z, Splat(kAtan[3]));
    acc = _m_pfmul(_m_pfmul(acc, z), Splat(x));
    return RK3DNowLow(_m_pfadd(acc, Splat(x)));
}

RK_3DNOW float AsinPoly3DNow(float x, float zf)
{
    __m64 z = Splat(zf);
    __m64 acc = MulAdd(Splat(kAsin[0]), z, Splat(kAsin[1]));
    acc = MulAdd(acc, z, Splat(kAsin[2]));
    acc = MulAdd(acc, z, Splat(kAsin[3]));
    acc = MulAdd(acc, z, Splat(kAsin[4]));
    acc = _m_pfmul(_m_pfmul(acc, z), Splat(x));
    return RK3DNowLow(_m_pfadd(acc, Splat(x)));
}

RK_3DNOW float Recip3DNow(float x)
{
    return RK3DNowLow(Reciprocal(Splat(x)));
}

RK_3DNOW float LogSeries3DNow(float m, float z)
{
    __m64 vm = Splat(m);
    __m64 acc = Splat(kLog[0]);
    for (int i = 1; i < 9; ++i)
        acc = MulAdd(acc, vm, Splat(kLog[i]));
    return RK3DNowLow(_m_pfmul(_m_pfmul(acc, vm), Splat(z)));
}

RK_3DNOW float ExpSeries3DNow(float x)
{
    __m64 vx = Splat(x);
    __m64 acc = Splat(kExp[0]);
    for (int i = 1; i < 6; ++i)
        acc = MulAdd(acc, vx, Splat(kExp[i]));
    return RK3DNowLow(_m_pfadd(_m_pfmul(acc, _m_pfmul(vx, vx)), Splat(x + 1.0f)));
}

float Atan3DNowImpl(float x)
{
    return AtanWith(x, Recip3DNow, Div, AtanReduced3DNow);
}

float Asin3DNowImpl(float x)
{
    return AsinWith(x, SqrtLane, AsinPoly3DNow);
}

float Log3DNowImpl(float x)
{
    return LogWith(x, LogSeries3DNow);
}

float Exp3DNowImpl(float x)
{
    return ExpWith(x, ExpSeries3DNow);
}

template <class Log, class Exp>
float PowWith(float x, float y, Log log, Exp exp)
{
    if (y == 0.0f || x == 1.0f)
        return 1.0f;
    if (std::isnan(x) || std::isnan(y))
        return kNaN;
    if (x == 0.0f)
        return y > 0 ? 0.0f : kInf;
    if (x < 0.0f) {
        float yi = RKFloatFloor(y);
        if (yi != y)
            return kNaN;
        float r = exp(y * log(-x));
        bool odd = std::fabs(yi) < 16777216.0f && (static_cast<int64_t>(yi) & 1);
        return odd ? -r : r;
    }
    return exp(y * log(x));
}

} // namespace

// --- 3DNow! forms ------------------------------------------------------------

RK_3DNOW float RK3DNowSqrt(float x)
{
    float r = SqrtLane(x);
    _m_femms();
    return r;
}

RK_3DNOW void RK3DNowSinCos(float angle, float* pair)
{
    if (!std::isfinite(angle)) {
        pair[0] = pair[1] = kNaN;
        return;
    }
    RKReducedAngle ra = ReduceAngle(angle < 0 ? -angle : angle);
    __m64 cs = SinCosPoly(ra.r);
    float c = RK3DNowLow(cs), s = High(cs);
    _m_femms();
    PlaceSinCos(ra.quadrant, s, c, angle < 0, pair);
}

float RK3DNowSin(float x)
{
    float pair[2];
    RK3DNowSinCos(x, pair);
    return pair[1];
}

float RK3DNowCos(float x)
{
    float pair[2];
    RK3DNowSinCos(x, pair);
    return pair[0];
}

RK_3DNOW float RK3DNowTan(float x)
{
    float pair[2];
    RK3DNowSinCos(x, pair);
    float r = Div(pair[1], pair[0]);
    _m_femms();
    return r;
}

RK_3DNOW float RK3DNowAtan(float x)
{
    float r = Atan3DNowImpl(x);
    _m_femms();
    return r;
}

RK_3DNOW float RK3DNowAtan2(float y, float x)
{
    float r = Atan2With(y, x, Div, Atan3DNowImpl);
    _m_femms();
    return r;
}

RK_3DNOW float RK3DNowAsin(float x)
{
    float r = Asin3DNowImpl(x);
    _m_femms();
    return r;
}

RK_3DNOW float RK3DNowAcos(float x)
{
    float r = AcosWith(x, SqrtLane, Asin3DNowImpl);
    _m_femms();
    return r;
}

RK_3DNOW float RK3DNowLog(float x)
{
    float r = Log3DNowImpl(x);
    _m_femms();
    return r;
}

RK_3DNOW float RK3DNowLog10(float x)
{
    float r = RK3DNowLow(_m_pfmul(Splat(Log3DNowImpl(x)), Splat(kLog10e)));
    _m_femms();
    return r;
}

RK_3DNOW float RK3DNowExp(float x)
{
    float r = Exp3DNowImpl(x);
    _m_femms();
    return r;
}

RK_3DNOW float RK3DNowPow(float x, float y)
{
    float r = PowWith(x, y, Log3DNowImpl, Exp3DNowImpl);
    _m_femms();
    return r;
}

// --- plain forms -------------------------------------------------------------

void RKFloatSinCosPlain(float angle, float* pair)
{
    if (!std::isfinite(angle)) {
        pair[0] = pair[1] = kNaN;
        return;
    }
    RKReducedAngle ra = ReduceAngle(angle < 0 ? -angle : angle);
    float r = ra.r, z = r * r;
    float s = ((kSin[0] * z + kSin[1]) * z + kSin[2]) * z * r + r;
    float c = ((kCos[0] * z + kCos[1]) * z + kCos[2]) * z * z + (1.0f - 0.5f * z);
    PlaceSinCos(ra.quadrant, s, c, angle < 0, pair);
}

float RKFloatSinPlain(float x)
{
    float pair[2];
    RKFloatSinCosPlain(x, pair);
    return pair[1];
}

float RKFloatCosPlain(float x)
{
    float pair[2];
    RKFloatSinCosPlain(x, pair);
    return pair[0];
}

float RKFloatTanPlain(float x)
{
    float pair[2];
    RKFloatSinCosPlain(x, pair);
    return pair[1] / pair[0];
}

float RKFloatAtanPlain(float x)
{
    return AtanWith(x, [](float a) { return 1.0f / a; }, Divide, [](float a) { return AtanReduced(a, a * a); });
}

float RKFloatAtan2Plain(float y, float x)
{
    return Atan2With(y, x, Divide, RKFloatAtanPlain);
}

float RKFloatAsinPlain(float x)
{
    return AsinWith(x, SqrtPlain, AsinPoly);
}

float RKFloatAcosPlain(float x)
{
    return AcosWith(x, SqrtPlain, RKFloatAsinPlain);
}

float RKFloatLogPlain(float x)
{
    return LogWith(x, [](float m, float z) {
        float acc = kLog[0];
        for (int i = 1; i < 9; ++i)
            acc = acc * m + kLog[i];
        return acc * m * z;
    });
}

float RKFloatLog10Plain(float x)
{
    return RKFloatLogPlain(x) * kLog10e;
}

float RKFloatExpPlain(float x)
{
    return ExpWith(x, [](float r) {
        float acc = kExp[0];
        for (int i = 1; i < 6; ++i)
            acc = acc * r + kExp[i];
        return acc * (r * r) + (r + 1.0f);
    });
}

float RKFloatPowPlain(float x, float y)
{
    return PowWith(x, y, RKFloatLogPlain, RKFloatExpPlain);
}

// --- bit-pattern functions ---------------------------------------------------

float RKFloatAbs(float x)
{
    return FromBits(Bits(x) & 0x7FFFFFFFu);
}

float RKFloatFloor(float x)
{
    uint32_t u = Bits(x);
    int e = static_cast<int>((u >> 23) & 0xFF) - 127;
    if (e >= 23)
        return x; // integral already, or infinite or NaN
    if (e >= 0) {
        uint32_t m = 0x007FFFFFu >> e;
        if ((u & m) == 0)
            return x;
        if (u >> 31)
            u += m;
        u &= ~m;
    } else if ((u >> 31) == 0) {
        u = 0;
    } else if (u << 1) {
        u = 0xBF800000u; // -1
    }
    return FromBits(u);
}

float RKFloatCeil(float x)
{
    uint32_t u = Bits(x);
    int e = static_cast<int>((u >> 23) & 0xFF) - 127;
    if (e >= 23)
        return x;
    if (e >= 0) {
        uint32_t m = 0x007FFFFFu >> e;
        if ((u & m) == 0)
            return x;
        if ((u >> 31) == 0)
            u += m;
        u &= ~m;
    } else if (u >> 31) {
        u = 0x80000000u; // -0
    } else if (u << 1) {
        u = 0x3F800000u; // 1
    }
    return FromBits(u);
}

float RKFloatFrexp(float x, int* exponent)
{
    uint32_t u = Bits(x);
    int e = static_cast<int>((u >> 23) & 0xFF);
    if (e == 0) {
        if (x == 0.0f) {
            *exponent = 0;
            return x;
        }
        // Subnormal: scale into the normal range first.
        float r = RKFloatFrexp(x * 18446744073709551616.0f, exponent);
        *exponent -= 64;
        return r;
    }
    if (e == 0xFF) {
        *exponent = 0;
        return x;
    }
    *exponent = e - 126;
    u = (u & 0x807FFFFFu) | 0x3F000000u;
    return FromBits(u);
}

float RKFloatLdexp(float x, int n)
{
    float y = x;
    constexpr float kUp = 1.7014118346046923e38f;    // 2^127
    constexpr float kDown = 1.1754943508222875e-38f * 16777216.0f; // 2^-126 * 2^24
    if (n > 127) {
        y *= kUp;
        n -= 127;
        if (n > 127) {
            y *= kUp;
            n -= 127;
            if (n > 127)
                n = 127;
        }
    } else if (n < -126) {
        y *= kDown;
        n += 126 - 24;
        if (n < -126) {
            y *= kDown;
            n += 126 - 24;
            if (n < -126)
                n = -126;
        }
    }
    return y * FromBits(static_cast<uint32_t>(0x7F + n) << 23);
}

float RKFloatModf(float x, float* integerPart)
{
    uint32_t u = Bits(x);
    int e = static_cast<int>((u >> 23) & 0xFF) - 127;
    if (e >= 23) {
        *integerPart = x;
        if (e == 128 && (u << 9) != 0)
            return x; // NaN
        return FromBits(u & 0x80000000u);
    }
    if (e < 0) {
        *integerPart = FromBits(u & 0x80000000u);
        return x;
    }
    uint32_t mask = 0x007FFFFFu >> e;
    if ((u & mask) == 0) {
        *integerPart = x;
        return FromBits(u & 0x80000000u);
    }
    *integerPart = FromBits(u & ~mask);
    return x - *integerPart;
}

float RKFloatFmod(float x, float y)
{
    uint32_t ux = Bits(x), uy = Bits(y);
    int ex = static_cast<int>((ux >> 23) & 0xFF);
    int ey = static_cast<int>((uy >> 23) & 0xFF);
    uint32_t sign = ux & 0x80000000u;
    if ((uy << 1) == 0 || std::isnan(y) || ex == 0xFF)
        return kNaN;
    if ((ux << 1) <= (uy << 1))
        return (ux << 1) == (uy << 1) ? FromBits(sign) : x;

    // Mantissas with the implicit bit, subnormals normalised.
    auto mantissa = [](uint32_t u, int& e) {
        if (e == 0) {
            for (uint32_t i = u << 9; (i >> 31) == 0; --e, i <<= 1) {
            }
            return u << (1 - e);
        }
        return (u & 0x007FFFFFu) | 0x00800000u;
    };
    uint32_t mx = mantissa(ux, ex);
    uint32_t my = mantissa(uy, ey);

    // Long division, one bit per exponent step.
    for (; ex > ey; --ex) {
        uint32_t i = mx - my;
        if ((i >> 31) == 0) {
            if (i == 0)
                return FromBits(sign);
            mx = i;
        }
        mx <<= 1;
    }
    uint32_t i = mx - my;
    if ((i >> 31) == 0) {
        if (i == 0)
            return FromBits(sign);
        mx = i;
    }
    for (; (mx >> 23) == 0; mx <<= 1, --ex) {
    }
    if (ex > 0) {
        mx -= 1u << 23;
        mx |= static_cast<uint32_t>(ex) << 23;
    } else {
        mx >>= 1 - ex;
    }
    return FromBits(mx | sign);
}

std::span<const RKFloatMathRoutine> RKFloatMathRoutines()
{
    static const RKFloatMathRoutine routines[] = {
        {"sin", RKFloatSinPlain, RK3DNowSin},     {"cos", RKFloatCosPlain, RK3DNowCos},
        {"tan", RKFloatTanPlain, RK3DNowTan},     {"atan", RKFloatAtanPlain, RK3DNowAtan},
        {"asin", RKFloatAsinPlain, RK3DNowAsin},  {"acos", RKFloatAcosPlain, RK3DNowAcos},
        {"log", RKFloatLogPlain, RK3DNowLog},     {"log10", RKFloatLog10Plain, RK3DNowLog10},
        {"exp", RKFloatExpPlain, RK3DNowExp},
    };
    return routines;
}

std::span<const RKFloatMathRoutine2> RKFloatMathRoutines2()
{
    static const RKFloatMathRoutine2 routines[] = {
        {"atan2", RKFloatAtan2Plain, RK3DNowAtan2},
        {"pow", RKFloatPowPlain, RK3DNowPow},
    };
    return routines;
}
