#pragma once
// The one-to-one span walk: each span places its start texel from the
// coordinates once, then walks the texture row one texel per pixel. One
// template over depth, alpha kind (0 none, 1 texture, 2 destination, 3
// both), translucency and path. The paths walk alike; the plain path blends
// and composites fields in place, the others in widened 16-bit lanes. Spans
// are clipped to the clamp rectangle, so no texel outside it is read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKGfxLib2/spans/RKSpanNearest.h"
#include "rklib2/RKGfxLib2/spans/RKSpanPixelFormat.h"
#include "rklib2/RKUtil2/RKCpuDispatch.h"
#include "rklib2/RKUtil2/RKMemRoutines.h"

namespace RKSpanCopyDetail {

// Truncation toward zero; a NaN takes the lower bound, and values beyond
// the int32 range stop at its ends (both then fall outside the clamp).
inline int64_t TruncateIndex(float x, int32_t lower)
{
    if (std::isnan(x))
        return lower;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    if (x >= 2147483648.0f)
        return INT32_MAX;
    return int64_t(int32_t(x));
}

enum PixelClass { kFull, kRun, kPartial };

template <int Depth, int Kind, bool Translucent, int Path>
struct SpanCopyPixel {
    using F = RKSpanPixelFormat<Depth>;
    static constexpr bool lanes = Path != RK_SPAN_PATH_PLAIN;
    uint32_t w; // translucency weight

    static void Copy(uint8_t* dst, const uint8_t* tex) { std::memcpy(dst, tex, F::bytes); }
    static void Blend(uint8_t* dst, const uint8_t* tex, uint32_t k)
    {
        uint32_t d = F::Load(dst), s = F::Load(tex);
        F::Store(dst, lanes ? F::BlendLanes(d, s, k) : F::BlendPlain(d, s, k));
    }
    // Copy, blend or over, in that order. Over the plain path, the 15- and
    // 16-bit top field divides like the others except with both planes
    // translucent.
    static constexpr bool topRuleAtAllDepths = Kind == 3 && Translucent;
    static void Composite(uint8_t* dst, const uint8_t* tex, uint32_t s, uint8_t* da)
    {
        uint32_t a = *da;
        if (s == 255 || a == 0) {
            Copy(dst, tex);
            *da = uint8_t(s);
        } else if (a == 255) {
            Blend(dst, tex, s);
        } else {
            uint32_t na = F::NewAlpha(s, a);
            uint32_t d = F::Load(dst), t = F::Load(tex);
            F::Store(dst, lanes ? F::CompositeLanes(d, t, s, a, na)
                                : F::CompositePlain(d, t, s, a, na, topRuleAtAllDepths || Depth >= 24));
            *da = uint8_t(na);
        }
    }

    void Draw(PixelClass pc, uint32_t h, uint8_t* dst, const uint8_t* tex, const uint8_t* ta, uint8_t* da) const
    {
        if constexpr (Kind == 0) {
            if constexpr (!Translucent) {
                if (pc == kPartial)
                    Blend(dst, tex, h);
                else
                    Copy(dst, tex);
            } else if (pc == kPartial) {
                uint32_t t = (h * w) >> 8;
                if (t)
                    Blend(dst, tex, t);
            } else if (w == 255) {
                Copy(dst, tex);
            } else if (pc == kRun || w != 0) {
                Blend(dst, tex, w);
            }
        } else if constexpr (Kind == 1) {
            uint32_t a = *ta;
            uint32_t k;
            if constexpr (!Translucent) {
                k = pc == kPartial ? (h * a) >> 8 : a;
            } else if (pc == kFull) {
                k = w == 255 ? a : (w * a) >> 8;
            } else if (pc == kRun) {
                if (a == 0)
                    return;
                if (a == 255) {
                    if (w == 255)
                        Copy(dst, tex);
                    else
                        Blend(dst, tex, w);
                    return;
                }
                Blend(dst, tex, w == 255 ? a : (a * w) >> 8);
                return;
            } else {
                k = (((h * w) >> 8) * a) >> 8;
            }
            if (k == 0)
                return;
            if (k == 255)
                Copy(dst, tex);
            else
                Blend(dst, tex, k);
        } else if constexpr (Kind == 2) {
            uint32_t s;
            if constexpr (!Translucent) {
                s = pc == kPartial ? h : 255;
            } else if (pc == kPartial) {
                s = (h * w) >> 8;
                if (!s)
                    return;
            } else {
                s = w;
                if (pc == kFull && !s)
                    return;
            }
            if (s == 255) {
                Copy(dst, tex);
                *da = 255;
            } else {
                Composite(dst, tex, s, da);
            }
        } else {
            static_assert(Kind == 3, "unknown kind");
            uint32_t q = *ta;
            uint32_t s;
            if constexpr (!Translucent) {
                s = pc == kPartial ? (h * q) >> 8 : q;
                if (!s)
                    return;
            } else if (pc == kFull) {
                s = w == 255 ? q : (q * w) >> 8;
                if (!s)
                    return;
            } else if (pc == kRun) {
                // Composited even when the weight comes out 0.
                if (!q)
                    return;
                s = q == 255 ? w : w == 255 ? q : (q * w) >> 8;
            } else {
                s = (q * ((h * w) >> 8)) >> 8;
                if (!s)
                    return;
            }
            if (s == 255) {
                Copy(dst, tex);
                *da = 255;
            } else {
                Composite(dst, tex, s, da);
            }
        }
    }
};

} // namespace RKSpanCopyDetail

// Whole full spans at 32 bits, four pixels at a time: the same arithmetic
// as the per-pixel kernels, picked per pixel by its weight and alpha.
namespace RKSpanCopyWide {

inline __m128i Load4(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(int(v));
}
inline void Store4(uint8_t* p, __m128i v)
{
    uint32_t w = uint32_t(_mm_cvtsi128_si32(v));
    std::memcpy(p, &w, 4);
}
// Four bytes into the low 16 bits of four 32-bit lanes.
inline __m128i Bytes32(__m128i v)
{
    const __m128i z = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(v, z), z);
}
// Each 32-bit lane's low 16 bits into that pixel's four 16-bit lanes, for
// pixels 0-1 (lo) or 2-3 (hi).
inline __m128i Spread(__m128i v32, bool hi)
{
    __m128i two = hi ? _mm_unpackhi_epi32(v32, v32) : _mm_unpacklo_epi32(v32, v32);
    return _mm_or_si128(two, _mm_slli_epi32(two, 16));
}
// floor((D (256 - w) + S w) / 256) per 16-bit lane.
inline __m128i Blend16(__m128i d, __m128i s, __m128i w)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(d, 8), _mm_mullo_epi16(w, _mm_sub_epi16(s, d))), 8);
}
inline __m128i Select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}
// Colour lanes weighted, the fourth lane weight 0 (it keeps the destination).
inline __m128i BlendPixels(__m128i d, __m128i s, __m128i k32)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    __m128i lo = Blend16(_mm_unpacklo_epi8(d, z), _mm_unpacklo_epi8(s, z), _mm_and_si128(Spread(k32, false), colour));
    __m128i hi = Blend16(_mm_unpackhi_epi8(d, z), _mm_unpackhi_epi8(s, z), _mm_and_si128(Spread(k32, true), colour));
    return _mm_packus_epi16(lo, hi);
}

// Texture alpha, opaque: weight 0 keeps, 255 copies, else blends; the blend
// keeps the fourth byte on the lane paths and clears it on the plain one.
inline void TextureAlpha32(uint8_t* dst, const uint8_t* tex, const uint8_t* ta, ptrdiff_t n, bool keepFourth)
{
    const __m128i fourth = keepFourth ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00FFFFFF);
    for (ptrdiff_t i = 0; i + 4 <= n; i += 4) {
        __m128i k = Bytes32(Load4(ta + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tex + 4 * i));
        __m128i out = _mm_and_si128(BlendPixels(d, s, k), fourth);
        out = Select(_mm_cmpeq_epi32(k, _mm_set1_epi32(255)), s, out);
        out = Select(_mm_cmpeq_epi32(k, _mm_setzero_si128()), d, out);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), out);
    }
}

// The same eight pixels a step where the processor has AVX2; answers where
// it stopped.
RK_SPAN_AVX2 inline ptrdiff_t TextureAlpha32Avx2(uint8_t* dst, const uint8_t* tex, const uint8_t* ta, ptrdiff_t n,
                                                 bool keepFourth);

// Both planes, opaque, lane paths: weight 0 keeps; 255 or a clear
// destination copies; an opaque destination blends; else source-over.
// The destination alpha becomes t + ((255 - t) a + 255) / 256 in every case.
// From pixel i while four remain; answers where it stopped.
inline ptrdiff_t BothAlpha32Lanes(uint8_t* dst, const uint8_t* tex, const uint8_t* ta, uint8_t* da, ptrdiff_t i,
                                  ptrdiff_t n)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi32(255);
    for (; i + 4 <= n; i += 4) {
        __m128i t = Bytes32(Load4(ta + i));
        __m128i a = Bytes32(Load4(da + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tex + 4 * i));
        __m128i inv = _mm_sub_epi32(c255, t);
        __m128i ia = _mm_mullo_epi16(inv, a); // below 65536: exact in the low half
        __m128i na = _mm_add_epi32(t, _mm_srli_epi32(_mm_add_epi32(ia, c255), 8));
        __m128i k = _mm_srli_epi32(ia, 8);
        alignas(16) uint32_t nav[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(nav), na);
        __m128i r = _mm_set_epi32(int(RKReciprocalTable[nav[3]] >> 1), int(RKReciprocalTable[nav[2]] >> 1),
                                  int(RKReciprocalTable[nav[1]] >> 1), int(RKReciprocalTable[nav[0]] >> 1));
        __m128i over[2];
        for (int h = 0; h < 2; ++h) {
            __m128i dv = h ? _mm_unpackhi_epi8(d, z) : _mm_unpacklo_epi8(d, z);
            __m128i sv = h ? _mm_unpackhi_epi8(s, z) : _mm_unpacklo_epi8(s, z);
            __m128i sum = _mm_add_epi16(_mm_mullo_epi16(sv, Spread(t, h)), _mm_mullo_epi16(dv, Spread(k, h)));
            __m128i q = _mm_mulhi_epu16(_mm_srli_epi16(sum, 1), Spread(r, h));
            over[h] = _mm_min_epi16(_mm_slli_epi16(_mm_min_epi16(q, _mm_set1_epi16(64)), 2), _mm_set1_epi16(255));
        }
        __m128i out = _mm_and_si128(_mm_packus_epi16(over[0], over[1]), _mm_set1_epi32(0x00FFFFFF));
        out = Select(_mm_cmpeq_epi32(a, c255), BlendPixels(d, s, t), out);
        out = Select(_mm_or_si128(_mm_cmpeq_epi32(a, z), _mm_cmpeq_epi32(t, c255)), s, out);
        out = Select(_mm_cmpeq_epi32(t, z), d, out);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), out);
        __m128i nab = _mm_packus_epi16(_mm_packs_epi32(na, z), z);
        Store4(da + i, nab);
    }
    return i;
}

// The same eight pixels a step where the processor has AVX2: each 128-bit
// half holds four pixels and works as above.
RK_SPAN_AVX2 inline __m256i Bytes8(const uint8_t* p)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

RK_SPAN_AVX2 inline ptrdiff_t BothAlpha32LanesAvx2(uint8_t* dst, const uint8_t* tex, const uint8_t* ta, uint8_t* da,
                                                   ptrdiff_t n)
{
    const __m256i z = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i colour = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
    ptrdiff_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i t = Bytes8(ta + i), a = Bytes8(da + i);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * i));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tex + 4 * i));
        const __m256i ia = _mm256_mullo_epi16(_mm256_sub_epi32(c255, t), a);
        const __m256i na = _mm256_add_epi32(t, _mm256_srli_epi32(_mm256_add_epi32(ia, c255), 8));
        const __m256i k = _mm256_srli_epi32(ia, 8);
        // The table's floor(65536 / na) by a float division: 65536 / na is
        // never within half a unit in the last place of the next integer.
        const __m256i q16 = _mm256_cvttps_epi32(
            _mm256_div_ps(_mm256_set1_ps(65536.0f), _mm256_cvtepi32_ps(_mm256_max_epi32(na, _mm256_set1_epi32(1)))));
        const __m256i r = _mm256_srli_epi32(_mm256_min_epi32(q16, _mm256_set1_epi32(65535)), 1);
        __m256i over[2], blend[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i dv = h ? _mm256_unpackhi_epi8(d, z) : _mm256_unpacklo_epi8(d, z);
            const __m256i sv = h ? _mm256_unpackhi_epi8(s, z) : _mm256_unpacklo_epi8(s, z);
            const __m256i th = RKSpanSpread8(t, h != 0);
            __m256i sum =
                _mm256_add_epi16(_mm256_mullo_epi16(sv, th), _mm256_mullo_epi16(dv, RKSpanSpread8(k, h != 0)));
            __m256i q = _mm256_mulhi_epu16(_mm256_srli_epi16(sum, 1), RKSpanSpread8(r, h != 0));
            over[h] = _mm256_min_epi16(_mm256_slli_epi16(_mm256_min_epi16(q, _mm256_set1_epi16(64)), 2),
                                       _mm256_set1_epi16(255));
            const __m256i w = _mm256_and_si256(th, colour);
            blend[h] = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_slli_epi16(dv, 8), _mm256_mullo_epi16(w, _mm256_sub_epi16(sv, dv))), 8);
        }
        __m256i out = _mm256_and_si256(_mm256_packus_epi16(over[0], over[1]), _mm256_set1_epi32(0x00FFFFFF));
        out = RKSpanSelect8(_mm256_cmpeq_epi32(a, c255), _mm256_packus_epi16(blend[0], blend[1]), out);
        out = RKSpanSelect8(_mm256_or_si256(_mm256_cmpeq_epi32(a, z), _mm256_cmpeq_epi32(t, c255)), s, out);
        out = RKSpanSelect8(_mm256_cmpeq_epi32(t, z), d, out);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), out);
        const __m256i nab = _mm256_packus_epi16(_mm256_packs_epi32(na, z), z);
        Store4(da + i, _mm256_castsi256_si128(nab));
        Store4(da + i + 4, _mm256_extracti128_si256(nab, 1));
    }
    return i;
}


RK_SPAN_AVX2 inline ptrdiff_t TextureAlpha32Avx2(uint8_t* dst, const uint8_t* tex, const uint8_t* ta, ptrdiff_t n,
                                                 bool keepFourth)
{
    const __m256i z = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i colour = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
    const __m256i fourth = keepFourth ? _mm256_set1_epi32(-1) : _mm256_set1_epi32(0x00FFFFFF);
    ptrdiff_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t bytes;
        std::memcpy(&bytes, ta + i, 8);
        if (bytes == 0) // nothing to draw: the destination stays
            continue;
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tex + 4 * i));
        if (bytes == ~uint64_t(0)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), s);
            continue;
        }
        const __m256i k = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(bytes)));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * i));
        __m256i blend[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i dv = h ? _mm256_unpackhi_epi8(d, z) : _mm256_unpacklo_epi8(d, z);
            const __m256i sv = h ? _mm256_unpackhi_epi8(s, z) : _mm256_unpacklo_epi8(s, z);
            const __m256i w = _mm256_and_si256(RKSpanSpread8(k, h != 0), colour);
            blend[h] = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_slli_epi16(dv, 8), _mm256_mullo_epi16(w, _mm256_sub_epi16(sv, dv))), 8);
        }
        __m256i out = _mm256_and_si256(_mm256_packus_epi16(blend[0], blend[1]), fourth);
        out = RKSpanSelect8(_mm256_cmpeq_epi32(k, c255), s, out);
        out = RKSpanSelect8(_mm256_cmpeq_epi32(k, z), d, out);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), out);
    }
    return i;
}

// A texture row into a destination row. Rows a span apart often sit a whole
// number of pages apart, where the library copy slows down; the 32-byte
// copy does not.
inline void CopyRow(uint8_t* dst, const uint8_t* src, size_t bytes)
{
    if (RKSpanWideSteps())
        RKFastCopyAVX2(dst, src, bytes);
    else
        RKMemCopy(dst, src, bytes);
}

} // namespace RKSpanCopyWide

// Wide = false keeps every pixel on the per-pixel kernels (the reference the
// whole-span forms are checked against).
template <int Depth, int Kind, bool Translucent, int Path, bool Wide = true>
void RKSpanCopyWalk(RKGfxSpanContext* ctx, RKGfxSpanLine* line, float u0, float v0, const float* pdu,
                    const float* pdv)
{
    using namespace RKSpanCopyDetail;
    using F = RKSpanPixelFormat<Depth>;
    const SpanCopyPixel<Depth, Kind, Translucent, Path> px{uint32_t(255 - ctx->transparency)};
    const float du = *pdu, dv = *pdv;
    const RKRect clamp = ctx->clamp;
    for (int32_t si = 0; si < line->count; ++si) {
        const RKGfxSpan& span = line->spans[si];
        int32_t n = span.x1 - span.x0;
        if ((span.kind != 1 && span.kind != 2) || n <= 0)
            continue;
        double off = double(span.x0) - double(ctx->originX);
        int64_t col = TruncateIndex(float(double(u0) + off * double(du)), clamp.left);
        int64_t row = TruncateIndex(float(double(v0) + off * double(dv)), clamp.top);
        if (row < clamp.top || row > clamp.bottom)
            continue;
        // Pixels whose texels lie outside the clamp rectangle stay as they are.
        int64_t first = clamp.left > col ? clamp.left - col : 0;
        int64_t last = int64_t(clamp.right) - col + 1;
        if (last > n)
            last = n;
        if (first >= last)
            continue;
        // Addresses from the first texel inside the rectangle on.
        const ptrdiff_t c0 = ptrdiff_t(col + first);
        const uint8_t* tex = ctx->sourceOrigin + ptrdiff_t(row) * ctx->sourcePitch + c0 * F::bytes;
        const uint8_t* ta = nullptr;
        if constexpr (Kind == 1 || Kind == 3)
            ta = ctx->sourceAlphaOrigin + ptrdiff_t(row) * ctx->sourceAlphaPitch + c0;
        const ptrdiff_t x = ptrdiff_t(span.x0) + ptrdiff_t(first);
        uint8_t* dst = ctx->destRow + x * F::bytes;
        uint8_t* da = (Kind == 2 || Kind == 3) ? ctx->destAlphaRow + x : nullptr;
        const uint8_t* cov = span.kind == 2 ? line->CoverageAt(int32_t(x)) : nullptr;
        if constexpr (Kind == 0 && !Translucent) {
            if (!cov) { // a full span is one row copy
                RKSpanCopyWide::CopyRow(dst, tex, size_t(last - first) * F::bytes);
                continue;
            }
        }
        ptrdiff_t i = 0;
        if constexpr (Wide && !Translucent) {
            const ptrdiff_t count = ptrdiff_t(last - first);
            if constexpr (Kind == 2) {
                if (!cov) { // every pixel copies and becomes opaque
                    RKSpanCopyWide::CopyRow(dst, tex, size_t(count) * F::bytes);
                    std::memset(da, 255, size_t(count));
                    continue;
                }
            } else if constexpr (Depth == 32 && Kind == 0) {
                // A coverage span (a mask's row): 0 keeps, 255 copies, the
                // rest blend, as the per-pixel kernel does.
                i = RKSpanWideSteps()
                        ? RKSpanCopyWide::TextureAlpha32Avx2(dst, tex, cov, count, Path != RK_SPAN_PATH_PLAIN)
                        : 0;
                RKSpanCopyWide::TextureAlpha32(dst + 4 * i, tex + 4 * i, cov + i, count - i,
                                               Path != RK_SPAN_PATH_PLAIN);
                i += (count - i) & ~ptrdiff_t(3);
            } else if constexpr (Depth == 32 && Kind == 1) {
                if (!cov) {
                    RKSpanCopyWide::TextureAlpha32(dst, tex, ta, count, Path != RK_SPAN_PATH_PLAIN);
                    i = count & ~ptrdiff_t(3);
                }
            } else if constexpr (Depth == 32 && Kind == 3 && Path != RK_SPAN_PATH_PLAIN) {
                if (!cov) {
                    i = RKSpanWideSteps() ? RKSpanCopyWide::BothAlpha32LanesAvx2(dst, tex, ta, da, count) : 0;
                    i = RKSpanCopyWide::BothAlpha32Lanes(dst, tex, ta, da, i, count);
                }
            }
        }
        for (; i < ptrdiff_t(last - first); ++i) {
            PixelClass pc = kFull;
            uint32_t h = 255;
            if (cov) {
                h = cov[i];
                if (!h)
                    continue;
                pc = h == 255 ? kRun : kPartial;
            }
            px.Draw(pc, h, dst + i * F::bytes, tex + i * F::bytes, ta ? ta + i : nullptr, da ? da + i : nullptr);
        }
    }
}
