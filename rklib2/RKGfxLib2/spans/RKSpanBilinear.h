#pragma once
// The bilinear span walk, one template over depth, alpha kind, translucency
// and the blend path. Each pixel mixes the 2 x 2 texels around its clamped
// position with weights in 256ths (the remainder of the truncated products
// goes to the top-left texel); positions within 1/256 of a texel copy it
// whole, and within 1/256 of a column mix only that column's two texels.
//   Kind 0: no alpha planes; 1: texture alpha (weights scaled by each
//   texel's alpha, the mix divided by the filtered alpha); 2: destination
//   alpha (straight-colour source-over); 3: both.
//   Translucent: the weight is the constant opacity (kind 1 spans) or the
//   coverage times it (kind 2 spans) instead of the coverage.
//   Path plain: fields in place; MMX: blends and composites in 16-bit lanes
//   (SSE2 standing in for MMX); everything before the write is shared.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKGfxLib2/RKReciprocalTable.h"
#include "rklib2/RKGfxLib2/spans/RKSpanNearest.h"
#include "rklib2/RKGfxLib2/spans/RKSpanPixelFormat.h"

namespace RKSpanBilinearDetail {

// One coordinate of a sample: the clamped position's texel, its neighbour
// inside the clamp range and the fraction in 256ths (0..256).
struct Axis {
    int32_t i, i1;
    uint32_t f;
};

// A NaN takes the lower bound; bounds beyond float precision are held to
// the integer range.
inline Axis Sample(float x, int32_t lo, int32_t hi)
{
    float c = x;
    if (!(c >= float(lo)))
        c = float(lo);
    if (c > float(hi))
        c = float(hi);
    Axis a;
    if (c < 16777216.0f && c > -16777216.0f) {
        // Below 2^24 the fraction and its 256ths are exact in single
        // precision, and the bounds themselves are floats.
        const int32_t i = int32_t(c);
        const int32_t f = int32_t((c - float(i)) * 256.0f);
        a.i = i;
        a.f = f < 0 ? 0u : uint32_t(f);
        a.i1 = i + 1 > hi ? hi : i + 1 < lo ? lo : i + 1;
        return a;
    }
    const double dc = c;
    int64_t i = int64_t(dc); // toward zero
    if (i > hi)
        i = hi;
    if (i < lo)
        i = lo;
    const double fd = (dc - double(i)) * 256.0;
    a.i = int32_t(i);
    a.f = fd < 0.0 ? 0u : fd > 256.0 ? 256u : uint32_t(fd);
    int64_t n = i + 1;
    a.i1 = int32_t(n > hi ? hi : n < lo ? lo : n);
    return a;
}

// A texel weighted by w in 256ths, each field truncated by itself. At 24
// and 32 bits the low and high byte products cannot meet, so two
// multiplications weigh all three; the 5- and 6-bit fields' products would
// overlap, so there each field has its own.
template <int Depth>
inline uint32_t Weigh(uint32_t t, uint32_t w)
{
    if constexpr (Depth == 24 || Depth == 32) {
        return ((((t & 0xFF00FFu) * w) & 0xFF00FF00u) | (((t & 0xFF00u) * w) & 0xFF0000u)) >> 8;
    } else {
        using L = typename RKSpanPixelFormat<Depth>::L;
        return ((((t & L::mask[0]) * w) & (L::mask[0] << 8)) | (((t & L::mask[1]) * w) & (L::mask[1] << 8)) |
                (((t & L::mask[2]) * w) & (L::mask[2] << 8))) >> 8;
    }
}

// The sum of four weighted texels, the weights summing to 256. At 32 bits
// the three bytes of all four texels go through 16-bit lanes at once (at 24
// bits the three-byte loads make the lanes slower than Weigh): byte x weight fits in 16 bits and each term is truncated by itself,
// as Weigh does, so the sum is the same bytes (the fourth byte is dropped).
template <int Depth>
inline uint32_t Weigh4(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t w00, uint32_t w10,
                       uint32_t w01, uint32_t w11)
{
    if constexpr (Depth == 32) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t00)), _mm_cvtsi32_si128(int(t10)));
        const __m128i bot = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t01)), _mm_cvtsi32_si128(int(t11)));
        const __m128i wTop = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(w00)), _mm_set1_epi16(int16_t(w10)));
        const __m128i wBot = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(w01)), _mm_set1_epi16(int16_t(w11)));
        const __m128i a = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), wTop), 8);
        const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(bot, zero), wBot), 8);
        __m128i sum = _mm_add_epi16(a, b);
        sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
        return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero))) & 0xFFFFFFu;
    } else {
        return Weigh<Depth>(t00, w00) + Weigh<Depth>(t10, w10) + Weigh<Depth>(t01, w01) + Weigh<Depth>(t11, w11);
    }
}

template <int Depth, int Kind, bool Translucent, int Path>
struct Pixel {
    using F = RKSpanPixelFormat<Depth>;
    static constexpr bool lanes = Path != RK_SPAN_PATH_PLAIN;
    static constexpr bool texAlpha = Kind == 1 || Kind == 3;
    // The translucent family's plain composite divides the 5- and 6-bit top
    // fields like the others; every other composite divides the top field
    // after its shift.
    static constexpr bool topRule = !(Translucent && Kind == 2 && Depth < 24);

    // The context's fields held by value: the pixel stores go through byte
    // pointers, which would otherwise make every read of the context a load.
    const uint8_t* source;
    ptrdiff_t pitch;
    const uint8_t* alpha;
    ptrdiff_t alphaPitch;
    uint8_t* destAlphaRow;
    int32_t left, right, top, bottom;
    uint32_t opacity;

    explicit Pixel(const RKGfxSpanContext* ctx)
        : source(ctx->sourceOrigin), pitch(ctx->sourcePitch), alpha(ctx->sourceAlphaOrigin),
          alphaPitch(ctx->sourceAlphaPitch), destAlphaRow(ctx->destAlphaRow), left(ctx->clamp.left),
          right(ctx->clamp.right), top(ctx->clamp.top), bottom(ctx->clamp.bottom),
          opacity(uint32_t(255 - ctx->transparency))
    {
    }

    static uint32_t Texel(const uint8_t* row, int32_t iu) { return F::Load(row + ptrdiff_t(iu) * F::bytes); }
    uint32_t TexAlpha(int32_t iu, int32_t iv) const { return alpha[ptrdiff_t(iv) * alphaPitch + iu]; }

    static void Blend(uint8_t* dst, uint32_t s, uint32_t w)
    {
        const uint32_t d = F::Load(dst);
        F::Store(dst, lanes ? F::BlendLanes(d, s, w) : F::BlendPlain(d, s, w));
    }
    // Straight-colour source-over onto the destination alpha byte.
    static void Over(uint8_t* dst, uint8_t* da, uint32_t s, uint32_t t)
    {
        if (t == 255) {
            F::Store(dst, s);
            *da = 255;
        } else if (*da == 0) {
            F::Store(dst, s);
            *da = uint8_t(t);
        } else if (*da == 255) {
            Blend(dst, s, t);
        } else {
            const uint32_t a = *da, na = F::NewAlpha(t, a), d = F::Load(dst);
            F::Store(dst, lanes ? F::CompositeLanes(d, s, t, a, na) : F::CompositePlain(d, s, t, a, na, topRule));
            *da = uint8_t(na);
        }
    }

    // Each field times 65536 / alpha, held at the field's maximum: a bright
    // texel beside transparent ones must not wrap to dark.
    static uint32_t Undo(uint32_t colour, uint32_t alpha)
    {
        const uint32_t r = RKReciprocalTable[alpha];
        uint32_t out = 0;
        for (int f = 0; f < 3; ++f) {
            const uint32_t top = F::L::mask[f] >> F::L::shift[f];
            uint32_t q = (F::Field(colour, f) * r) >> 8;
            out |= (q > top ? top : q) << F::L::shift[f];
        }
        return out;
    }

    // c: the coverage byte, 255 on full runs.
    // av: the sample's row, which the walk holds for a whole span when v
    // does not move along it.
    void Draw(uint8_t* dst, int32_t x, float u, const Axis& av, uint32_t c, bool full) const
    {
        uint32_t w = c;
        if constexpr (Translucent) {
            w = full ? opacity : (c * opacity) >> 8;
            if (!full && w == 0)
                return;
        }
        const Axis au = Sample(u, left, right);
        const uint32_t fu = au.f, fv = av.f;
        uint32_t w00 = ((256 - fu) * (256 - fv)) >> 8, w10 = (fu * (256 - fv)) >> 8;
        uint32_t w01 = ((256 - fu) * fv) >> 8, w11 = (fu * fv) >> 8;
        w00 += 256 - (w00 + w10 + w01 + w11);

        uint32_t ta = 255;
        if constexpr (texAlpha) {
            const uint32_t a00 = TexAlpha(au.i, av.i), a10 = TexAlpha(au.i1, av.i);
            const uint32_t a01 = TexAlpha(au.i, av.i1), a11 = TexAlpha(au.i1, av.i1);
            if (a00 == a10 && a00 == a01 && a00 == a11)
                ta = a00;
            else
                ta = (a00 * w00 + a10 * w10 + a01 * w01 + a11 * w11) >> 8;
            if (ta == 0)
                return;
            w = w == 255 ? ta : (ta * w) >> 8;
            if (a00 != 255)
                w00 = (w00 * a00) >> 8;
            if (a10 != 255)
                w10 = (w10 * a10) >> 8;
            if (a01 != 255)
                w01 = (w01 * a01) >> 8;
            if (a11 != 255)
                w11 = (w11 * a11) >> 8;
            if (w == 0)
                return;
        }

        const uint8_t* row0 = source + ptrdiff_t(av.i) * pitch;
        const uint8_t* row1 = source + ptrdiff_t(av.i1) * pitch;
        uint32_t s;
        bool whole = false;
        if (fu <= 1 || fu >= 255) [[unlikely]] {
            const int32_t col = fu <= 1 ? au.i : au.i1;
            const uint32_t wt = fu <= 1 ? w00 : w10, wb = fu <= 1 ? w01 : w11;
            if (fv <= 1) {
                s = Texel(row0, col);
                whole = true;
            } else if (fv >= 255) {
                s = Texel(row1, col);
                whole = true;
            } else {
                s = Weigh<Depth>(Texel(row0, col), wt) + Weigh<Depth>(Texel(row1, col), wb);
            }
        } else {
            s = Weigh4<Depth>(Texel(row0, au.i), Texel(row0, au.i1), Texel(row1, au.i), Texel(row1, au.i1), w00,
                              w10, w01, w11);
        }
        if constexpr (texAlpha) {
            if (!whole && ta < 255)
                s = Undo(s, ta);
        }

        if constexpr (Kind == 0 || Kind == 1) {
            if (w == 255)
                F::Store(dst, s);
            else
                Blend(dst, s, w);
        } else {
            Over(dst, destAlphaRow + x, s, w);
        }
    }
};

// Eight positions at once that are, bit for bit, what eight serial float
// adds of the step give. Inside one binade (one sign and exponent) every
// add rounds the step to the same multiple of the binade's unit, unless the
// step lies exactly half way between two (then the parity of each sum
// decides): so there x + du is x + d for one d, and x + k d is exact. Known
// for the binade of key once the first add of a block stays inside it.
struct FloatSteps {
    float du;
    float d = 0.0f, d8 = 0.0f;
    uint32_t key = ~0u;
    // Bits of x + 8 d that stay in the binade: from low, span of them (the
    // binade's lower bound left out unless d is 0).
    uint32_t low = 0, span = 0;
};

inline uint32_t FloatBits(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
}

// Whether x and the eight positions after it lie in x's binade, none on its
// lower bound, with the binade's d known; then x + 8 d into next.
inline bool Steps8(float x, FloatSteps& s, float& next)
{
    const uint32_t key = FloatBits(x) >> 23;
    if (key != s.key) [[unlikely]] {
        s.key = key;
        s.span = 0; // unknown
        const uint32_t field = key & 0xFFu;
        if (field > 24 && field < 255) {
            const float x1 = x + s.du;
            const uint32_t b1 = FloatBits(x1);
            if ((b1 >> 23) == key && ((b1 & 0x7FFFFFu) != 0 || x1 == x)) {
                const float d = x1 - x; // exact: both on the binade's grid
                const uint32_t halfBits = (field - 24) << 23;
                float half;
                std::memcpy(&half, &halfBits, 4);
                if (std::fabs(s.du - d) != half) {
                    s.d = d;
                    s.d8 = 8.0f * d;
                    s.low = (key << 23) + (d == 0.0f ? 0u : 1u);
                    s.span = d == 0.0f ? 0x800000u : 0x7FFFFFu;
                }
            }
        }
    }
    next = x + s.d8;
    return FloatBits(next) - s.low < s.span;
}

// The eight positions from x by s.du, x moved past them.
RK_SPAN_AVX2 inline __m256 Positions8(float& x, FloatSteps& s)
{
    float next;
    if (Steps8(x, s, next)) {
        const __m256 k = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256 out = _mm256_add_ps(_mm256_set1_ps(x), _mm256_mul_ps(k, _mm256_set1_ps(s.d)));
        x = next;
        return out;
    }
    alignas(32) float at[8];
    for (int k = 0; k < 8; ++k, x += s.du)
        at[k] = x;
    return _mm256_load_ps(at);
}

// Sample for eight positions whose clamp bounds lie within 2^24: texel,
// neighbour and fraction in 32-bit lanes.
struct Axis8 {
    __m256i i, i1, f;
};
RK_SPAN_AVX2 inline Axis8 Sample8(__m256 x, int32_t lo, int32_t hi)
{
    // maxps answers its second operand for a NaN lane: the lower bound.
    const __m256 c = _mm256_min_ps(_mm256_max_ps(x, _mm256_set1_ps(float(lo))), _mm256_set1_ps(float(hi)));
    Axis8 a;
    a.i = _mm256_cvttps_epi32(c);
    a.f = _mm256_max_epi32(
        _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(c, _mm256_cvtepi32_ps(a.i)), _mm256_set1_ps(256.0f))),
        _mm256_setzero_si256());
    a.i1 = _mm256_min_epi32(_mm256_add_epi32(a.i, _mm256_set1_epi32(1)), _mm256_set1_epi32(hi));
    return a;
}

// The four texels of one pixel as two 8-byte groups, top row then bottom:
// at 32 bits [t00 t10 | t01 t11], at 24 bits each group the two texels'
// six bytes and two spare.
template <int Depth>
RK_SPAN_AVX2 inline __m128i Quad(const uint8_t* a0, const uint8_t* a1)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a0)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a1)));
}
// The same layout texel by texel, for a neighbour that is not the next
// texel or a group that would read past the clamp rectangle's last byte.
template <int Depth>
inline __m128i QuadApart(const uint8_t* r0, const uint8_t* r1, int32_t i, int32_t i1)
{
    using F = RKSpanPixelFormat<Depth>;
    constexpr int shift = Depth == 32 ? 32 : 24;
    const uint64_t top = uint64_t(F::Load(r0 + ptrdiff_t(i) * F::bytes)) |
                         uint64_t(F::Load(r0 + ptrdiff_t(i1) * F::bytes)) << shift;
    const uint64_t bottom = uint64_t(F::Load(r1 + ptrdiff_t(i) * F::bytes)) |
                            uint64_t(F::Load(r1 + ptrdiff_t(i1) * F::bytes)) << shift;
    return _mm_set_epi64x(int64_t(bottom), int64_t(top));
}

// The terms of four pixels' texels (those unpacklo, or with high set
// unpackhi, widens into the high halves of 16-bit lanes) by their weights,
// the 32-bit weight lanes spread into words by m.
RK_SPAN_AVX2 inline __m256i Term4(__m256i t, __m256i w, __m256i m, bool high)
{
    const __m256i z = _mm256_setzero_si256();
    return _mm256_mulhi_epu16(high ? _mm256_unpackhi_epi8(z, t) : _mm256_unpacklo_epi8(z, t),
                              _mm256_shuffle_epi8(w, m));
}

// The first column of eight texels that would hold eight pixels' along a
// row, kept inside the clamp rectangle's right edge.
RK_SPAN_AVX2 inline int32_t WindowStart(const Axis8& a, int32_t right)
{
    return std::min(std::min(_mm256_cvtsi256_si32(a.i), _mm256_extract_epi32(a.i, 7)), right - 7);
}

// Eight full opaque pixels a step at 24 and 32 bits where the processor has
// AVX2, along a row (StillV) or across rows: the positions are the serial
// float steps, the weights, the column and whole-texel cases and the
// truncated terms are Draw's, lane by lane. Each product is one 16-bit
// high multiply of the byte in the high half by its weight. Answers the
// pixels written (0 where the clamp rectangle or the pitch leave the
// 32-bit offsets or 2^24) and moves u and v past them.
template <int Depth, bool StillV>
RK_SPAN_AVX2 inline int32_t BilinearRunAvx2(uint8_t* dst, int32_t n, float& u, float& v, float du, float dv,
                                            const Axis& av, const uint8_t* source, ptrdiff_t pitch, int32_t left,
                                            int32_t right, int32_t top, int32_t bottom)
{
    static_assert(Depth == 24 || Depth == 32, "three- and four-byte texels");
    using F = RKSpanPixelFormat<Depth>;
    constexpr int bytes = F::bytes;
    // A group of two texels reads 8 bytes: at 24 bits two bytes of the texel
    // after the pair.
    constexpr int32_t spare = Depth == 24 ? 2 : 1;
    constexpr int64_t limit = 16777216;
    if (n < 8 || left > right || top > bottom || left <= -limit || right >= limit || top <= -limit ||
        bottom >= limit)
        return 0;
    const int64_t rowSpan = std::max<int64_t>(std::abs(int64_t(top)), std::abs(int64_t(bottom))) *
                            std::abs(int64_t(pitch));
    const int64_t colSpan = (std::max<int64_t>(std::abs(int64_t(left)), std::abs(int64_t(right))) + 2) * bytes;
    if (!StillV && rowSpan + colSpan >= (int64_t(1) << 31))
        return 0;

    const uint8_t* row0 = source + ptrdiff_t(av.i) * pitch;
    const uint8_t* row1 = source + ptrdiff_t(av.i1) * pitch;
    const __m256i c256 = _mm256_set1_epi32(256);
    const __m256i z = _mm256_setzero_si256();
    const __m256i pitchV = _mm256_set1_epi32(int32_t(pitch));
    const __m256i lastPair = _mm256_set1_epi32(right - spare);
    // Weight words of pixels k and k + 4: [w w w 0 w' w' w' 0] per lane.
    __m256i spread[4];
    for (int k = 0; k < 4; ++k) {
        const char a = char(2 * k), b = char(2 * k + 1), c = char(8 + 2 * k), d = char(9 + 2 * k), o = char(0x80);
        spread[k] = _mm256_setr_epi8(a, b, a, b, a, b, o, o, c, d, c, d, c, d, o, o, a, b, a, b, a, b, o, o, c, d, c,
                                     d, c, d, o, o);
    }
    // Weight words of the pixels that unpacklo (first) or unpackhi of the
    // bytes widens: [w w w 0] for each.
    __m256i pairWords[2];
    for (int h = 0; h < 2; ++h) {
        const char a = char(8 * h), b = char(8 * h + 1), c = char(8 * h + 4), d = char(8 * h + 5), o = char(0x80);
        pairWords[h] = _mm256_setr_epi8(a, b, a, b, a, b, o, o, c, d, c, d, c, d, o, o, a, b, a, b, a, b, o, o, c, d,
                                        c, d, c, d, o, o);
    }
    // Bytes into the high halves of 16-bit lanes; at 24 bits the fourth word
    // of each texel is 0.
    __m256i lowWords, highWords;
    if constexpr (Depth == 24) {
        const char o = char(0x80);
        lowWords = _mm256_setr_epi8(o, 0, o, 1, o, 2, o, o, o, 3, o, 4, o, 5, o, o, o, 0, o, 1, o, 2, o, o, o, 3, o,
                                    4, o, 5, o, o);
        highWords = _mm256_add_epi8(lowWords, _mm256_setr_epi8(0, 8, 0, 8, 0, 8, 0, 0, 0, 8, 0, 8, 0, 8, 0, 0, 0, 8,
                                                               0, 8, 0, 8, 0, 0, 0, 8, 0, 8, 0, 8, 0, 0));
    } else {
        lowWords = highWords = z;
    }
    FloatSteps su{du}, sv{dv};
    // Held here, not behind the references, so each step is one add.
    float uu = u, vv = v;
    int32_t done = 0;
    // The next eight positions are sampled a step ahead: their chain of
    // conversions then overlaps this step's loads and products.
    Axis8 nextU = Sample8(Positions8(uu, su), left, right), nextV{};
    if constexpr (!StillV)
        nextV = Sample8(Positions8(vv, sv), top, bottom);
    // Where the window of the next eight starts, worked out a step ahead
    // too so that its loads need not wait.
    int32_t nextStart = Depth == 32 && StillV ? WindowStart(nextU, right) : 0;
#pragma GCC unroll 2
    for (; done + 8 <= n; done += 8) {
        const Axis8 au = nextU;
        const int32_t windowStart = nextStart;
        __m256i fv, iv, iv1;
        if constexpr (StillV) {
            fv = _mm256_set1_epi32(int32_t(av.f));
            iv = iv1 = z;
        } else {
            fv = nextV.f;
            iv = nextV.i;
            iv1 = nextV.i1;
        }
        if (done + 16 <= n) {
            nextU = Sample8(Positions8(uu, su), left, right);
            if constexpr (Depth == 32 && StillV)
                nextStart = WindowStart(nextU, right);
            if constexpr (!StillV)
                nextV = Sample8(Positions8(vv, sv), top, bottom);
        }
        const __m256i fu = au.f, ifu = _mm256_sub_epi32(c256, fu), ifv = _mm256_sub_epi32(c256, fv);
        // Both factors lie in 0..256 with their high halves clear: the
        // 16-bit multiply-add gives the product.
        __m256i w10 = _mm256_srli_epi32(_mm256_madd_epi16(fu, ifv), 8);
        __m256i w01 = _mm256_srli_epi32(_mm256_madd_epi16(ifu, fv), 8);
        __m256i w11 = _mm256_srli_epi32(_mm256_madd_epi16(fu, fv), 8);
        __m256i w00 = _mm256_sub_epi32(c256, _mm256_add_epi32(_mm256_add_epi32(w10, w01), w11));
        // Within 1/256 of a column only that column's two texels mix.
        const __m256i colL = _mm256_cmpgt_epi32(_mm256_set1_epi32(2), fu);
        const __m256i colR = _mm256_cmpgt_epi32(fu, _mm256_set1_epi32(254));
        w10 = _mm256_andnot_si256(colL, w10);
        w11 = _mm256_andnot_si256(colL, w11);
        w00 = _mm256_andnot_si256(colR, w00);
        w01 = _mm256_andnot_si256(colR, w01);
        uint8_t* at = dst + ptrdiff_t(done) * bytes;
        bool written = false;
        if constexpr (Depth == 32 && StillV) {
            // Steps under a texel keep the eight pixels' texels within eight
            // columns: two 32-byte loads hold them and a lane permute picks
            // each pixel's, the terms widened four pixels at a time.
            const int32_t start = windowStart;
            const __m256i a = _mm256_sub_epi32(au.i, _mm256_set1_epi32(start));
            const __m256i b = _mm256_sub_epi32(au.i1, _mm256_set1_epi32(start));
            if (start >= left && _mm256_testz_si256(_mm256_or_si256(a, b), _mm256_set1_epi32(~7))) {
                const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + 4 * ptrdiff_t(start)));
                const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + 4 * ptrdiff_t(start)));
                const __m256i t00 = _mm256_permutevar8x32_epi32(r0, a), t10 = _mm256_permutevar8x32_epi32(r0, b);
                const __m256i t01 = _mm256_permutevar8x32_epi32(r1, a), t11 = _mm256_permutevar8x32_epi32(r1, b);
                __m256i half[2];
                for (int h = 0; h < 2; ++h) {
                    const __m256i m = pairWords[h];
                    half[h] = _mm256_add_epi16(_mm256_add_epi16(Term4(t00, w00, m, h), Term4(t10, w10, m, h)),
                                               _mm256_add_epi16(Term4(t01, w01, m, h), Term4(t11, w11, m, h)));
                }
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_packus_epi16(half[0], half[1]));
                written = true;
            }
        }
        if (!written) {
            const __m256i upper = _mm256_packus_epi32(w00, w10), lower = _mm256_packus_epi32(w01, w11);

            __m256i off0 =
                Depth == 32 ? _mm256_slli_epi32(au.i, 2) : _mm256_add_epi32(au.i, _mm256_slli_epi32(au.i, 1));
            __m256i off1 = off0;
            if constexpr (!StillV) {
                off1 = _mm256_add_epi32(off0, _mm256_mullo_epi32(iv1, pitchV));
                off0 = _mm256_add_epi32(off0, _mm256_mullo_epi32(iv, pitchV));
            }
            alignas(32) int32_t o0[8], o1[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(o0), off0);
            if constexpr (!StillV)
                _mm256_store_si256(reinterpret_cast<__m256i*>(o1), off1);
            const uint8_t* base0 = StillV ? row0 : source;
            const uint8_t* base1 = StillV ? row1 : source;
            __m128i quad[8];
            if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(au.i, lastPair)) == 0) {
                for (int k = 0; k < 8; ++k)
                    quad[k] = Quad<Depth>(base0 + o0[k], base1 + (StillV ? o0[k] : o1[k]));
            } else {
                alignas(32) int32_t ia[8], ib[8], ra[8], rb[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(ia), au.i);
                _mm256_store_si256(reinterpret_cast<__m256i*>(ib), au.i1);
                _mm256_store_si256(reinterpret_cast<__m256i*>(ra), iv);
                _mm256_store_si256(reinterpret_cast<__m256i*>(rb), iv1);
                for (int k = 0; k < 8; ++k)
                    quad[k] = StillV ? QuadApart<Depth>(row0, row1, ia[k], ib[k])
                                     : QuadApart<Depth>(source + ptrdiff_t(ra[k]) * pitch,
                                                        source + ptrdiff_t(rb[k]) * pitch, ia[k], ib[k]);
            }
            __m256i sum[4];
            for (int k = 0; k < 4; ++k) {
                const __m256i q = _mm256_inserti128_si256(_mm256_castsi128_si256(quad[k]), quad[k + 4], 1);
                __m256i lo, hi;
                if constexpr (Depth == 32) {
                    lo = _mm256_unpacklo_epi8(z, q);
                    hi = _mm256_unpackhi_epi8(z, q);
                } else {
                    lo = _mm256_shuffle_epi8(q, lowWords);
                    hi = _mm256_shuffle_epi8(q, highWords);
                }
                sum[k] = _mm256_add_epi16(_mm256_mulhi_epu16(lo, _mm256_shuffle_epi8(upper, spread[k])),
                                          _mm256_mulhi_epu16(hi, _mm256_shuffle_epi8(lower, spread[k])));
            }
            // [left column | right column] of pixels k and k + 4 into whole
            // pixels: lanes hold pixels 0 1 | 4 5 and 2 3 | 6 7.
            const __m256i p01 =
                _mm256_add_epi16(_mm256_unpacklo_epi64(sum[0], sum[1]), _mm256_unpackhi_epi64(sum[0], sum[1]));
            const __m256i p23 =
                _mm256_add_epi16(_mm256_unpacklo_epi64(sum[2], sum[3]), _mm256_unpackhi_epi64(sum[2], sum[3]));
            const __m256i out = _mm256_packus_epi16(p01, p23);
            if constexpr (Depth == 32) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), out);
            } else {
                const __m256i threes = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1,
                                                        2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
                const __m256i packed = _mm256_shuffle_epi8(out, threes);
                const __m128i high = _mm256_extracti128_si256(packed, 1);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(packed));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 12), high);
                const int32_t last = _mm_extract_epi32(high, 2);
                std::memcpy(at + 20, &last, 4);
            }
        }
        // Near a texel both ways: that texel whole, its fourth byte too.
        int whole;
        if constexpr (StillV) {
            whole = av.f <= 1 || av.f >= 255 ? _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(colL, colR))) : 0;
        } else {
            const __m256i rowNear = _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(2), fv),
                                                    _mm256_cmpgt_epi32(fv, _mm256_set1_epi32(254)));
            whole = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(rowNear, _mm256_or_si256(colL, colR))));
        }
        if (whole) [[unlikely]] {
            alignas(32) int32_t ia[8], ib[8], ra[8], rb[8], fa[8], fb[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(ia), au.i);
            _mm256_store_si256(reinterpret_cast<__m256i*>(ib), au.i1);
            _mm256_store_si256(reinterpret_cast<__m256i*>(ra), iv);
            _mm256_store_si256(reinterpret_cast<__m256i*>(rb), iv1);
            _mm256_store_si256(reinterpret_cast<__m256i*>(fa), fu);
            _mm256_store_si256(reinterpret_cast<__m256i*>(fb), fv);
            for (int k = 0; k < 8; ++k)
                if (whole >> k & 1) {
                    const uint8_t* r = fb[k] <= 1 ? (StillV ? row0 : source + ptrdiff_t(ra[k]) * pitch)
                                                  : (StillV ? row1 : source + ptrdiff_t(rb[k]) * pitch);
                    const int32_t col = fa[k] <= 1 ? ia[k] : ib[k];
                    std::memcpy(at + k * bytes, r + ptrdiff_t(col) * bytes, bytes);
                }
        }
    }
    u = uu;
    v = vv;
    return done;
}

} // namespace RKSpanBilinearDetail

// Wide = false keeps every pixel on Draw (the reference the whole-run form
// is checked against).
template <int Depth, int Kind, bool Translucent, int Path, bool Wide = true>
void RKSpanBilinearWalk(RKGfxSpanContext* ctx, RKGfxSpanLine* line, float u0, float v0, const float* pdu,
                        const float* pdv)
{
    static_assert(Path == RK_SPAN_PATH_PLAIN || Path == RK_SPAN_PATH_MMX, "bilinear members are plain or MMX");
    using namespace RKSpanBilinearDetail;
    using F = RKSpanPixelFormat<Depth>;
    const Pixel<Depth, Kind, Translucent, Path> px(ctx);
    const float du = *pdu, dv = *pdv;
    for (int32_t si = 0; si < line->count; ++si) {
        const RKGfxSpan& span = line->spans[si];
        int32_t rem = span.x1 - span.x0;
        if ((span.kind != 1 && span.kind != 2) || rem <= 0)
            continue;
        const bool full = span.kind == 1;
        const double off = double(span.x0) - double(ctx->originX);
        float u = float(double(u0) + off * double(du));
        float v = float(double(v0) + off * double(dv));
        int32_t x = span.x0;
        uint8_t* dst = ctx->destRow + ptrdiff_t(x) * F::bytes;
        // v + 0 is v (or NaN again), so a still v samples the same row.
        const bool stillV = dv == 0.0f;
        Axis av = Sample(v, px.top, px.bottom);
        const uint8_t* cov = full ? nullptr : line->CoverageAt(x);
        if constexpr (Wide && (Depth == 24 || Depth == 32) && Kind == 0 && !Translucent) {
            if (full && RKSpanWideSteps()) {
                const int32_t done =
                    stillV ? BilinearRunAvx2<Depth, true>(dst, rem, u, v, du, dv, av, px.source, px.pitch, px.left,
                                                          px.right, px.top, px.bottom)
                           : BilinearRunAvx2<Depth, false>(dst, rem, u, v, du, dv, av, px.source, px.pitch, px.left,
                                                           px.right, px.top, px.bottom);
                x += done;
                dst += ptrdiff_t(done) * F::bytes;
                rem -= done;
            }
        }
        while (rem > 0) {
            if (!full) {
                const int32_t k = RKSpanNearestDetail::CountZeros(cov, rem);
                if (k) {
                    x += k;
                    dst += ptrdiff_t(k) * F::bytes;
                    cov += k;
                    u = float(double(u) + double(k) * double(du));
                    v = float(double(v) + double(k) * double(dv));
                    rem -= k;
                    continue;
                }
            }
            if (!stillV)
                av = Sample(v, px.top, px.bottom);
            px.Draw(dst, x, u, av, full ? 255u : *cov, full);
            ++x;
            dst += F::bytes;
            if (!full)
                ++cov;
            u += du;
            v += dv;
            --rem;
        }
    }
}

// The members of the bilinear families that draw nothing: they take a span
// routine's arguments and leave every pixel and alpha byte as it was.
inline void RKSpanBilinearEmptyWalk(RKGfxSpanContext*, RKGfxSpanLine*, float, float, const float*, const float*) {}
