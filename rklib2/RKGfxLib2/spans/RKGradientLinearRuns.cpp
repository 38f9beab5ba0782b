#include "rklib2/RKGfxLib2/spans/RKGradientLinearRuns.h"

#include <immintrin.h>

#include <cfloat>
#include <cstddef>
#include <cmath>
#include <cstring>

#include "rklib2/RKGfxLib2/spans/RKGradientPixels.h"
#include "rklib2/RKGfxLib2/spans/RKGradientShapes.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

#define RK_GRADIENT_AVX2 __attribute__((target("avx2")))

namespace RKGradientLinearRunsDetail {

// Which of the shape's three forms a parameter block takes.
enum Form : int { kAlongU = 0, kAlongV = 1, kSloped = 2 };

// Runs up to this long take single steps.
constexpr int32_t kFewPixels = 8;

struct Lanes {
    float left, right, top, bottom;
    float originX, originY, linearScale, slopeNorm, slope;
    double inverseSlope, scale;
    bool reverse;
};

inline float ClampTo(float x, float lo, float hi)
{
    if (x < lo)
        x = lo;
    if (x > hi)
        x = hi;
    return x;
}

// One step of the walk's own form.
inline int32_t Single(const RKGfxGradientParams& p, const RKGradientLinearClamp& c, float u, float v)
{
    return RKGradientShape<0>::Index(p, RKGradientSpanConstant{}, ClampTo(u, c.left, c.right),
                                     ClampTo(v, c.top, c.bottom));
}

// ---- four lanes ----

inline __m128d Lo2(__m128 x)
{
    return _mm_cvtps_pd(x);
}
inline __m128d Hi2(__m128 x)
{
    return _mm_cvtps_pd(_mm_movehl_ps(x, x));
}
inline __m128 Join2(__m128d lo, __m128d hi)
{
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

// The ramp index of 999 q: in [0, 999) truncated, finite above 999, else 0.
inline __m128i RampIndex2(__m128d x)
{
    const __m128d ok = _mm_and_pd(_mm_cmpge_pd(x, _mm_setzero_pd()), _mm_cmplt_pd(x, _mm_set1_pd(999.0)));
    const __m128d big = _mm_and_pd(_mm_cmpge_pd(x, _mm_set1_pd(999.0)), _mm_cmple_pd(x, _mm_set1_pd(DBL_MAX)));
    const __m128d y = _mm_or_pd(_mm_and_pd(ok, x), _mm_and_pd(big, _mm_set1_pd(999.0)));
    return _mm_cvttpd_epi32(y);
}

template <int F>
inline __m128i Index4(const Lanes& l, __m128 cu, __m128 cv)
{
    __m128 q;
    if constexpr (F == kAlongU) {
        q = _mm_mul_ps(_mm_sub_ps(cu, _mm_set1_ps(l.originX)), _mm_set1_ps(l.linearScale));
    } else if constexpr (F == kAlongV) {
        q = _mm_mul_ps(_mm_sub_ps(cv, _mm_set1_ps(l.originY)), _mm_set1_ps(l.linearScale));
    } else {
        const __m128 a = _mm_sub_ps(cu, _mm_set1_ps(l.originX));
        const __m128 b = _mm_sub_ps(cv, _mm_set1_ps(l.originY));
        const __m128d is = _mm_set1_pd(l.inverseSlope);
        const __m128 w = Join2(_mm_add_pd(_mm_mul_pd(Lo2(a), is), Lo2(b)), _mm_add_pd(_mm_mul_pd(Hi2(a), is), Hi2(b)));
        const __m128 d = _mm_mul_ps(w, _mm_set1_ps(l.slopeNorm));
        const __m128 e = _mm_mul_ps(d, _mm_set1_ps(l.slope));
        const __m128d ls = _mm_set1_pd(double(l.linearScale));
        auto root = [&](__m128d dd, __m128d ee) {
            return _mm_mul_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dd, dd), _mm_mul_pd(ee, ee))), ls);
        };
        q = Join2(root(Lo2(d), Lo2(e)), root(Hi2(d), Hi2(e)));
    }
    q = _mm_max_ps(_mm_setzero_ps(), q);
    const __m128d k = _mm_set1_pd(l.scale);
    __m128i i = _mm_unpacklo_epi64(RampIndex2(_mm_mul_pd(Lo2(q), k)), RampIndex2(_mm_mul_pd(Hi2(q), k)));
    if (l.reverse)
        i = _mm_sub_epi32(_mm_set1_epi32(999), i);
    return i;
}

template <int F>
void Run4(const Lanes& l, float u, float du, float v, float dv, int32_t k, int32_t* out)
{
    const __m128 lane = _mm_setr_ps(0, 1, 2, 3);
    for (int32_t t = 0; t < k; t += 4) {
        const __m128 tt = _mm_add_ps(_mm_set1_ps(float(t)), lane);
        const __m128 uu = _mm_add_ps(_mm_mul_ps(tt, _mm_set1_ps(du)), _mm_set1_ps(u));
        const __m128 vv = _mm_add_ps(_mm_mul_ps(tt, _mm_set1_ps(dv)), _mm_set1_ps(v));
        const __m128 cu = _mm_min_ps(_mm_set1_ps(l.right), _mm_max_ps(_mm_set1_ps(l.left), uu));
        const __m128 cv = _mm_min_ps(_mm_set1_ps(l.bottom), _mm_max_ps(_mm_set1_ps(l.top), vv));
        const __m128i i = Index4<F>(l, cu, cv);
        if (k - t >= 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t), i);
        } else {
            int32_t rest[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), i);
            std::memcpy(out + t, rest, size_t(k - t) * 4);
        }
    }
}

// ---- eight lanes ----

RK_GRADIENT_AVX2 inline __m256d Lo4(__m256 x)
{
    return _mm256_cvtps_pd(_mm256_castps256_ps128(x));
}
RK_GRADIENT_AVX2 inline __m256d Hi4(__m256 x)
{
    return _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1));
}
RK_GRADIENT_AVX2 inline __m256 Join4(__m256d lo, __m256d hi)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo)), _mm256_cvtpd_ps(hi), 1);
}

RK_GRADIENT_AVX2 inline __m128i RampIndex4(__m256d x)
{
    const __m256d top = _mm256_set1_pd(999.0);
    const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_GE_OQ), _mm256_cmp_pd(x, top, _CMP_LT_OQ));
    const __m256d big = _mm256_and_pd(_mm256_cmp_pd(x, top, _CMP_GE_OQ), _mm256_cmp_pd(x, _mm256_set1_pd(DBL_MAX), _CMP_LE_OQ));
    const __m256d y = _mm256_blendv_pd(_mm256_and_pd(big, top), x, ok);
    return _mm256_cvttpd_epi32(y);
}

template <int F>
RK_GRADIENT_AVX2 inline __m256i Index8(const Lanes& l, __m256 cu, __m256 cv)
{
    __m256 q;
    if constexpr (F == kAlongU) {
        q = _mm256_mul_ps(_mm256_sub_ps(cu, _mm256_set1_ps(l.originX)), _mm256_set1_ps(l.linearScale));
    } else if constexpr (F == kAlongV) {
        q = _mm256_mul_ps(_mm256_sub_ps(cv, _mm256_set1_ps(l.originY)), _mm256_set1_ps(l.linearScale));
    } else {
        const __m256 a = _mm256_sub_ps(cu, _mm256_set1_ps(l.originX));
        const __m256 b = _mm256_sub_ps(cv, _mm256_set1_ps(l.originY));
        const __m256d is = _mm256_set1_pd(l.inverseSlope);
        const __m256 w = Join4(_mm256_add_pd(_mm256_mul_pd(Lo4(a), is), Lo4(b)),
                               _mm256_add_pd(_mm256_mul_pd(Hi4(a), is), Hi4(b)));
        const __m256 d = _mm256_mul_ps(w, _mm256_set1_ps(l.slopeNorm));
        const __m256 e = _mm256_mul_ps(d, _mm256_set1_ps(l.slope));
        const __m256d ls = _mm256_set1_pd(double(l.linearScale));
        const __m256d dl = Lo4(d), el = Lo4(e), dh = Hi4(d), eh = Hi4(e);
        const __m256d rl = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dl, dl), _mm256_mul_pd(el, el))), ls);
        const __m256d rh = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dh, dh), _mm256_mul_pd(eh, eh))), ls);
        q = Join4(rl, rh);
    }
    q = _mm256_max_ps(_mm256_setzero_ps(), q);
    const __m256d k = _mm256_set1_pd(l.scale);
    __m256i i = _mm256_setr_m128i(RampIndex4(_mm256_mul_pd(Lo4(q), k)), RampIndex4(_mm256_mul_pd(Hi4(q), k)));
    if (l.reverse)
        i = _mm256_sub_epi32(_mm256_set1_epi32(999), i);
    return i;
}

template <int F>
RK_GRADIENT_AVX2 void Run8(const Lanes& l, float u, float du, float v, float dv, int32_t k, int32_t* out)
{
    const __m256 lane = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    for (int32_t t = 0; t < k; t += 8) {
        const __m256 tt = _mm256_add_ps(_mm256_set1_ps(float(t)), lane);
        const __m256 uu = _mm256_add_ps(_mm256_mul_ps(tt, _mm256_set1_ps(du)), _mm256_set1_ps(u));
        const __m256 vv = _mm256_add_ps(_mm256_mul_ps(tt, _mm256_set1_ps(dv)), _mm256_set1_ps(v));
        const __m256 cu = _mm256_min_ps(_mm256_set1_ps(l.right), _mm256_max_ps(_mm256_set1_ps(l.left), uu));
        const __m256 cv = _mm256_min_ps(_mm256_set1_ps(l.bottom), _mm256_max_ps(_mm256_set1_ps(l.top), vv));
        const __m256i i = Index8<F>(l, cu, cv);
        if (k - t >= 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + t), i);
        } else {
            int32_t rest[8];
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(rest), i);
            std::memcpy(out + t, rest, size_t(k - t) * 4);
        }
    }
}

// 2^n for n in [-1022, 1023].
inline double Pow2(int n)
{
    const uint64_t bits = uint64_t(n + 1023) << 52;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// x to an integer, ties to even, for |x| < 2^52 (the default rounding).
inline double RoundEven(double x)
{
    return x >= 0 ? (x + 0x1p52) - 0x1p52 : (x - 0x1p52) + 0x1p52;
}

// The exponent of a finite value's lowest set bit (x not 0); far below
// any grid for subnormals.
inline int LowestBit(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    const int biased = int(bits >> 52 & 0x7FF);
    if (biased == 0)
        return -2000;
    const uint64_t significand = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    return __builtin_ctzll(significand) + biased - 1075;
}

using RunFn = void (*)(const Lanes&, float, float, float, float, int32_t, int32_t*);

bool Wide()
{
    static const bool wide = (RKCpuGetExtensions() & RK_CPU_EXT_AVX2) != 0;
    return wide;
}

} // namespace RKGradientLinearRunsDetail

int32_t RKGradientConstantSteps(float u, double du, int32_t limit, float& delta)
{
    using namespace RKGradientLinearRunsDetail;
    delta = 0;
    if (limit <= 0 || !std::isfinite(u) || !std::isfinite(du))
        return 0;
    if (du == 0)
        return u == 0 && std::signbit(u) ? 0 : limit; // -0 + 0 is +0
    // u and du on one grid 2^q, every position and step below 2^(24 + q):
    // each sum is exact, across binades too.
    const int uLow = u == 0 ? 1 << 20 : LowestBit(u), duLow = LowestBit(du);
    if (!std::signbit(u) || u != 0) {
        const int q = uLow < duLow ? uLow : duLow;
        if (q >= -149 && q <= 103) {
            const double top = Pow2(24 + q), step = std::fabs(du);
            const double r = (top - std::fabs(double(u))) / step;
            if (r >= 2) {
                int64_t k = int64_t(r) - 1; // rounding room
                const int64_t most = int64_t(top / step);
                if (k > most)
                    k = most;
                if (k > limit)
                    k = limit;
                delta = float(du);
                return int32_t(k);
            }
        }
    }
    uint32_t bits;
    std::memcpy(&bits, &u, 4);
    const int biased = int(bits >> 23 & 0xFF);
    if (biased == 0)
        return 0; // zero or subnormal
    const int e = biased - 126; // |u| in [2^(e-1), 2^e)
    const double lo = Pow2(e - 1), hi = Pow2(e);
    if (std::fabs(du) >= lo)
        return 0;
    // The double sum rounds the step to 2^(e-53) (u is an even multiple of
    // it), the float rounding then to g = 2^(e-24), which ties only on an
    // odd multiple of g / 2.
    const double r = RoundEven(du * Pow2(53 - e)) * 0x1p-29; // in units of g
    const double t = RoundEven(r);
    if (std::fabs(r - t) == 0.5)
        return 0;
    const double d = t * Pow2(e - 24);
    delta = float(d);
    // Every position and every double sum of the stretch stays inside the
    // binade, the sums with room for their own rounding.
    const double sign = u < 0 ? -1.0 : 1.0, margin = lo * 0x1p-40;
    auto fits = [&](int32_t k) {
        const double last = sign * (double(u) + double(k) * d);
        const double first = sign * (double(u) + du);
        const double end = sign * (double(u) + double(k - 1) * d + du);
        return last >= lo && last < hi && first >= lo + margin && first <= hi - margin && end >= lo + margin &&
               end <= hi - margin;
    };
    int32_t k = limit;
    if (d != 0) {
        const double sd = sign * d, su = sign * double(u);
        double room = sd > 0 ? (hi - margin - std::fabs(du) - su) / sd : (lo + margin + std::fabs(du) - su) / sd;
        room += 1; // the last sum is a step short of the last position
        if (!(room >= 1))
            k = 1;
        else if (room < double(limit))
            k = int32_t(room);
    }
    for (int tries = 0; k > 0 && !fits(k); ++tries)
        k = tries < 3 ? k - 1 : k / 2;
    return k;
}

namespace RKGradientLinearRunsDetail {

// The last proof asked for at one call site: the rows of a shape ask the
// same one again and again. Keyed by the bits, so -0 and +0 stay apart.
struct StepsMemo {
    uint32_t uBits = 0;
    uint64_t duBits = 0;
    int32_t limit = -1;
    int32_t steps = 0;
    float delta = 0;
};

inline int32_t MemoSteps(StepsMemo& m, float u, double du, int32_t limit, float& delta)
{
    uint32_t uBits;
    uint64_t duBits;
    std::memcpy(&uBits, &u, 4);
    std::memcpy(&duBits, &du, 8);
    if (limit != m.limit || uBits != m.uBits || duBits != m.duBits) {
        m.steps = RKGradientConstantSteps(u, du, limit, m.delta);
        m.uBits = uBits;
        m.duBits = duBits;
        m.limit = limit;
    }
    delta = m.delta;
    return m.steps;
}

} // namespace RKGradientLinearRunsDetail

namespace RKGradientLinearRunsDetail {

// The last run of a gradient along one coordinate whose other coordinate
// does not move: the rows of a shape start it from the same place again
// and again, and its indices depend only on what is kept here (floats by
// their bits, so -0 and +0 stay apart).
struct RowMemo {
    static constexpr int32_t kMost = 256;
    int f = -1;
    int32_t n = 0;
    uint32_t startBits = 0;
    uint64_t stepBits = 0;
    uint32_t fields[4] = {};
    uint8_t reverse = 0;
    float end = 0;
    int32_t out[kMost];
};

inline uint32_t BitsOf(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
}

void WalkIndices(const RKGfxGradientParams& p, const RKGradientLinearClamp& clamp, float& u, float& v, double du,
                 double dv, int32_t n, int32_t* out, int form)
{
    const int f = p.slope == 0 ? kAlongU : p.inverseSlope == 0 ? kAlongV : kSloped;
    const bool wide = form == RK_GRADIENT_LINEAR_AVX2 || (form == RK_GRADIENT_LINEAR_AUTO && Wide());
    static constexpr RunFn kNarrow[3] = {&Run4<kAlongU>, &Run4<kAlongV>, &Run4<kSloped>};
    static constexpr RunFn kWide[3] = {&Run8<kAlongU>, &Run8<kAlongV>, &Run8<kSloped>};
    const RunFn run = wide ? kWide[f] : kNarrow[f];
    const Lanes l{clamp.left,  clamp.right, clamp.top,        clamp.bottom,          p.originX, p.originY,
                  p.linearScale, p.slopeNorm, p.slope, double(p.inverseSlope), double(999.0f), p.reverse != 0};
    int32_t j = 0;
    while (j < n) {
        float deltaU = 0, deltaV = 0;
        thread_local StepsMemo memoU, memoV;
        int32_t k = MemoSteps(memoU, u, du, n - j < (1 << 20) ? n - j : (1 << 20), deltaU);
        if (k > 0)
            k = MemoSteps(memoV, v, dv, k, deltaV);
        if (k == 0) {
            out[j++] = Single(p, clamp, u, v);
            u = float(double(u) + du);
            v = float(double(v) + dv);
            continue;
        }
        run(l, u, deltaU, v, deltaV, k, out + j);
        u = float(double(u) + double(k) * double(deltaU));
        v = float(double(v) + double(k) * double(deltaV));
        j += k;
    }
}

} // namespace RKGradientLinearRunsDetail

void RKGradientLinearIndices(const RKGfxGradientParams& p, const RKGradientLinearClamp& clamp, float& u, float& v,
                             double du, double dv, int32_t n, int32_t* out, int form)
{
    using namespace RKGradientLinearRunsDetail;
    const int f = p.slope == 0 ? kAlongU : p.inverseSlope == 0 ? kAlongV : kSloped;
    // A few pixels along one coordinate (a frame's side, a row at a time)
    // cost less stepped one by one than proved and run in lanes: the walk's
    // own steps and index, so the same.
    if (n <= kFewPixels && f != kSloped) {
        const bool alongU = f == kAlongU;
        const float lo = alongU ? clamp.left : clamp.top, hi = alongU ? clamp.right : clamp.bottom;
        const float origin = alongU ? p.originX : p.originY;
        float& moving = alongU ? u : v;
        float& still = alongU ? v : u;
        const double step = alongU ? du : dv, stillStep = alongU ? dv : du;
        float m = moving;
        for (int32_t j = 0; j < n; ++j) {
            float q = (ClampTo(m, lo, hi) - origin) * p.linearScale;
            if (q < 0)
                q = 0;
            const int32_t i = RKGradientRampIndex(double(999.0f) * double(q));
            out[j] = p.reverse ? 999 - i : i;
            m = float(double(m) + step);
        }
        moving = m;
        for (int32_t j = 0; j < n; ++j)
            still = float(double(still) + stillStep);
        return;
    }
    if (n >= 1 && n <= RowMemo::kMost && ((f == kAlongU && dv == 0) || (f == kAlongV && du == 0))) {
        thread_local RowMemo memo;
        const bool alongU = f == kAlongU;
        float& moving = alongU ? u : v;
        float& still = alongU ? v : u;
        const double step = alongU ? du : dv;
        uint64_t stepBits;
        std::memcpy(&stepBits, &step, 8);
        const uint32_t fields[4] = {BitsOf(alongU ? p.originX : p.originY), BitsOf(p.linearScale),
                                    BitsOf(alongU ? clamp.left : clamp.top),
                                    BitsOf(alongU ? clamp.right : clamp.bottom)};
        const uint32_t startBits = BitsOf(moving);
        if (memo.f == f && memo.n == n && memo.startBits == startBits && memo.stepBits == stepBits &&
            memo.reverse == p.reverse && std::memcmp(memo.fields, fields, sizeof fields) == 0) {
            std::memcpy(out, memo.out, size_t(n) * 4);
            moving = memo.end;
            // A step of 0 leaves the value, and turns -0 to +0.
            still = float(double(still) + 0.0);
            return;
        }
        WalkIndices(p, clamp, u, v, du, dv, n, out, form);
        memo.f = f;
        memo.n = n;
        memo.startBits = startBits;
        memo.stepBits = stepBits;
        std::memcpy(memo.fields, fields, sizeof fields);
        memo.reverse = p.reverse;
        memo.end = moving;
        std::memcpy(memo.out, out, size_t(n) * 4);
        return;
    }
    WalkIndices(p, clamp, u, v, du, dv, n, out, form);
}

namespace RKGradientLinearRunsDetail {

// Fields of 16-bit pixels, eight to a step; the tail through the pixel writers.
void BlendRun16(uint8_t* dst, const uint8_t* src, int32_t count, bool is565, uint32_t w)
{
    const __m128i sw = _mm_set1_epi16(int16_t(w + 1)), dw = _mm_set1_epi16(int16_t(255 - w));
    const __m128i five = _mm_set1_epi16(31), green = _mm_set1_epi16(is565 ? 63 : 31);
    const int redShift = is565 ? 11 : 10;
    auto field = [&](__m128i s, __m128i d, int shift, __m128i mask) {
        const __m128i fs = _mm_and_si128(_mm_srl_epi16(s, _mm_cvtsi32_si128(shift)), mask);
        const __m128i fd = _mm_and_si128(_mm_srl_epi16(d, _mm_cvtsi32_si128(shift)), mask);
        const __m128i x = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(fs, sw), _mm_mullo_epi16(fd, dw)), 8);
        return _mm_sll_epi16(x, _mm_cvtsi32_si128(shift));
    };
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + ptrdiff_t(i) * 2));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + ptrdiff_t(i) * 2));
        const __m128i out = _mm_or_si128(_mm_or_si128(field(s, d, 0, five), field(s, d, 5, green)),
                                         field(s, d, redShift, five));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + ptrdiff_t(i) * 2), out);
    }
    for (; i < count; ++i) {
        uint16_t s, d;
        std::memcpy(&s, src + ptrdiff_t(i) * 2, 2);
        std::memcpy(&d, dst + ptrdiff_t(i) * 2, 2);
        d = is565 ? RKGfxCoverageBlend565(s, d, w) : RKGfxCoverageBlend555(s, d, w);
        std::memcpy(dst + ptrdiff_t(i) * 2, &d, 2);
    }
}

// Every byte of 24-bit pixels, and of 32-bit ones but the fourth, blends alike.
void BlendRunBytes(uint8_t* dst, const uint8_t* src, int32_t count, int bytesPerPixel, uint32_t w)
{
    const size_t bytes = size_t(count) * size_t(bytesPerPixel);
    const __m128i sw = _mm_set1_epi16(int16_t(w + 1)), dw = _mm_set1_epi16(int16_t(255 - w));
    const __m128i keep = bytesPerPixel == 4 ? _mm_set1_epi32(0x00FFFFFF) : _mm_set1_epi32(-1);
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), sw),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), dw)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), sw),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), dw)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
    }
    for (; i < bytes; ++i)
        dst[i] = bytesPerPixel == 4 && i % 4 == 3 ? 0 : uint8_t(((w + 1) * src[i] + (255 - w) * dst[i]) >> 8);
}

} // namespace RKGradientLinearRunsDetail

void RKGradientBlendRun(uint8_t* dst, const uint8_t* src, int32_t count, int depth, uint32_t w)
{
    using namespace RKGradientLinearRunsDetail;
    if (depth == 15 || depth == 16)
        BlendRun16(dst, src, count, depth == 16, w);
    else
        BlendRunBytes(dst, src, count, depth == 24 ? 3 : 4, w);
}
