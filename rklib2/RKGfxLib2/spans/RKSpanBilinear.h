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
#include <cstddef>
#include <cstdint>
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

// Four pixels' bytes (those unpacklo or unpackhi widens) times their
// weights in 256ths, each truncated.
RK_SPAN_AVX2 inline __m256i Term8(__m256i texels, __m256i w, bool high)
{
    const __m256i z = _mm256_setzero_si256();
    const __m256i b = high ? _mm256_unpackhi_epi8(texels, z) : _mm256_unpacklo_epi8(texels, z);
    return _mm256_srli_epi16(_mm256_mullo_epi16(b, RKSpanSpread8(w, high)), 8);
}

RK_SPAN_AVX2 inline __m256i Load8(const int* row, const int32_t* at)
{
    return _mm256_setr_epi32(row[at[0]], row[at[1]], row[at[2]], row[at[3]], row[at[4]], row[at[5]], row[at[6]],
                             row[at[7]]);
}

// The texels at at[k] and at[k] + 1 of eight pixels from eight 8-byte
// loads: the same texels as two Load8 calls (left and right) when every
// right neighbour is the next texel.
RK_SPAN_AVX2 inline void LoadPairs8(const int* row, const int32_t* at, __m256i& left, __m256i& right)
{
    __m128i q[4];
    for (int k = 0; k < 4; ++k) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[2 * k]));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[2 * k + 1]));
        // [a0 a1 b0 b1] to [a0 b0 a1 b1]
        q[k] = _mm_shuffle_epi32(_mm_unpacklo_epi64(a, b), _MM_SHUFFLE(3, 1, 2, 0));
    }
    left = _mm256_set_m128i(_mm_unpacklo_epi64(q[2], q[3]), _mm_unpacklo_epi64(q[0], q[1]));
    right = _mm256_set_m128i(_mm_unpackhi_epi64(q[2], q[3]), _mm_unpackhi_epi64(q[0], q[1]));
}

// A full opaque run at 32 bits with v still along it, eight pixels a step
// where the processor has AVX2: the positions come from the same float
// steps, the weights, the column and whole-texel cases and the truncated
// terms are Draw's, lane by lane. Stops before any eight whose positions
// reach 2^24 (Draw's double-precision case); answers the pixels written
// and moves u past them.
RK_SPAN_AVX2 inline int32_t BilinearRun32Avx2(uint8_t* dst, int32_t n, float& u, float du, const Axis& av,
                                              const uint8_t* source, ptrdiff_t pitch, int32_t left, int32_t right)
{
    const int* row0 = reinterpret_cast<const int*>(source + ptrdiff_t(av.i) * pitch);
    const int* row1 = reinterpret_cast<const int*>(source + ptrdiff_t(av.i1) * pitch);
    const __m256i c256 = _mm256_set1_epi32(256), fv = _mm256_set1_epi32(int(av.f));
    const __m256i ifv = _mm256_sub_epi32(c256, fv);
    const bool vLow = av.f <= 1, vHigh = av.f >= 255;
    const __m256 lo = _mm256_set1_ps(float(left)), hi = _mm256_set1_ps(float(right));
    const __m256i loI = _mm256_set1_epi32(left), hiI = _mm256_set1_epi32(right);
    const __m256i z = _mm256_setzero_si256();
    alignas(32) float us[8];
    int32_t done = 0;
    for (; done + 8 <= n; done += 8) {
        float next = u;
        for (int k = 0; k < 8; ++k, next += du)
            us[k] = next;
        // maxps answers its second operand for a NaN lane: the lower bound.
        const __m256 c = _mm256_min_ps(_mm256_max_ps(_mm256_load_ps(us), lo), hi);
        const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(c, _mm256_set1_ps(16777216.0f), _CMP_LT_OQ),
                                            _mm256_cmp_ps(c, _mm256_set1_ps(-16777216.0f), _CMP_GT_OQ));
        if (_mm256_movemask_ps(inside) != 0xFF)
            break;
        const __m256i i = _mm256_cvttps_epi32(c);
        const __m256i fu = _mm256_max_epi32(
            _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(c, _mm256_cvtepi32_ps(i)), _mm256_set1_ps(256.0f))), z);
        const __m256i i1p = _mm256_add_epi32(i, _mm256_set1_epi32(1));
        const __m256i i1 = RKSpanSelect8(_mm256_cmpgt_epi32(i1p, hiI), hiI, _mm256_max_epi32(i1p, loI));
        const __m256i ifu = _mm256_sub_epi32(c256, fu);
        // Both factors lie in 0..256 with their high halves clear: the
        // 16-bit multiply-add gives the product.
        __m256i w00 = _mm256_srli_epi32(_mm256_madd_epi16(ifu, ifv), 8);
        __m256i w10 = _mm256_srli_epi32(_mm256_madd_epi16(fu, ifv), 8);
        __m256i w01 = _mm256_srli_epi32(_mm256_madd_epi16(ifu, fv), 8);
        __m256i w11 = _mm256_srli_epi32(_mm256_madd_epi16(fu, fv), 8);
        w00 = _mm256_add_epi32(
            w00, _mm256_sub_epi32(c256, _mm256_add_epi32(_mm256_add_epi32(w00, w10), _mm256_add_epi32(w01, w11))));
        // Within 1/256 of a column only that column's two texels mix.
        const __m256i colL = _mm256_cmpgt_epi32(_mm256_set1_epi32(2), fu);
        const __m256i colR = _mm256_cmpgt_epi32(fu, _mm256_set1_epi32(254));
        w10 = _mm256_andnot_si256(colL, w10);
        w11 = _mm256_andnot_si256(colL, w11);
        w00 = _mm256_andnot_si256(colR, w00);
        w01 = _mm256_andnot_si256(colR, w01);
        // Loads one by one: the gather instruction is slower on some processors.
        alignas(32) int32_t ia[8], ib[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(ia), i);
        _mm256_store_si256(reinterpret_cast<__m256i*>(ib), i1);
        __m256i t00, t10, t01, t11;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(i1, i1p)) == -1) {
            LoadPairs8(row0, ia, t00, t10);
            LoadPairs8(row1, ia, t01, t11);
        } else {
            t00 = Load8(row0, ia);
            t10 = Load8(row0, ib);
            t01 = Load8(row1, ia);
            t11 = Load8(row1, ib);
        }
        __m256i sum[2];
        for (int h = 0; h < 2; ++h) {
            const bool high = h != 0;
            sum[h] = _mm256_add_epi16(_mm256_add_epi16(Term8(t00, w00, high), Term8(t10, w10, high)),
                                      _mm256_add_epi16(Term8(t01, w01, high), Term8(t11, w11, high)));
        }
        __m256i out = _mm256_and_si256(_mm256_packus_epi16(sum[0], sum[1]), _mm256_set1_epi32(0x00FFFFFF));
        if (vLow || vHigh) // a column's texel whole, its fourth byte too
            out = RKSpanSelect8(colL, vLow ? t00 : t01, RKSpanSelect8(colR, vLow ? t10 : t11, out));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * ptrdiff_t(done)), out);
        u = next;
    }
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
        if constexpr (Wide && Depth == 32 && Kind == 0 && !Translucent) {
            if (full && stillV && RKSpanWideSteps()) {
                const int32_t done =
                    BilinearRun32Avx2(dst, rem, u, du, av, px.source, px.pitch, px.left, px.right);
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
