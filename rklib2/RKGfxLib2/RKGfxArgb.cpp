#include "rklib2/RKGfxLib2/RKGfxArgb.h"

#include <immintrin.h>

#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxBlitRows.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

enum Layout { k15, k16, k24, k32, kOther };

Layout LayoutOf(const RKGfxPixelFormat& f)
{
    switch (f.bitsPerPixel) {
    case 16: return f.greenMask == 0x3E0 ? k15 : k16;
    case 24: return k24;
    case 32: return k32;
    default: return kOther;
    }
}

inline uint32_t Opaque16(uint32_t sb, uint32_t sg, uint32_t sr, bool is15)
{
    return is15 ? (sb >> 3) | (sg >> 3) << 5 | (sr >> 3) << 10 : (sb >> 3) | (sg >> 2) << 5 | (sr >> 3) << 11;
}

inline uint32_t Over16(uint32_t S, uint32_t P, bool is15)
{
    uint32_t a = S >> 24, sb = S & 0xFF, sg = (S >> 8) & 0xFF, sr = (S >> 16) & 0xFF;
    uint32_t k = 255 - a;
    // The destination widened by a shift and a byte mask, channel below included.
    uint32_t db = (P << 3) & 0xFF;
    uint32_t dg = is15 ? (P >> 2) & 0xFF : (P >> 3) & 0xFF;
    uint32_t dr = is15 ? (P >> 7) & 0xFF : P >> 8;
    uint32_t cb = (sb * a) / 256 + (db * k) / 256;
    uint32_t cg = (sg * a) / 256 + (dg * k) / 256;
    uint32_t cr = (sr * a) / 256 + (dr * k) / 256;
    if (is15)
        return ((cb >> 3) & 0x1F) | ((cg << 2) & 0x3E0) | ((cr << 7) & 0x7C00);
    return ((cb >> 3) & 0x1F) | ((cg << 3) & 0x7E0) | ((cr << 8) & 0xF800);
}

// One pixel of the plain form; d points at the destination pixel.
inline void OverPixel(uint32_t S, uint8_t* d, Layout layout)
{
    uint32_t a = S >> 24;
    if (a == 0)
        return;
    uint32_t sb = S & 0xFF, sg = (S >> 8) & 0xFF, sr = (S >> 16) & 0xFF;
    switch (layout) {
    case k15:
    case k16: {
        uint16_t P;
        std::memcpy(&P, d, 2);
        uint16_t out = uint16_t(a == 255 ? Opaque16(sb, sg, sr, layout == k15) : Over16(S, P, layout == k15));
        std::memcpy(d, &out, 2);
        break;
    }
    case k24:
    case k32:
        if (a == 255) {
            d[0] = uint8_t(sb);
            d[1] = uint8_t(sg);
            d[2] = uint8_t(sr);
            if (layout == k32)
                d[3] = 0;
        } else {
            uint32_t k = 256 - a;
            d[0] = uint8_t((sb * a) / 256 + (d[0] * k) / 256);
            d[1] = uint8_t((sg * a) / 256 + (d[1] * k) / 256);
            d[2] = uint8_t((sr * a) / 256 + (d[2] * k) / 256);
        }
        break;
    default:
        break;
    }
}

template <class Row>
void ForRows(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D, Row row)
{
    int32_t n = D.right - D.left;
    if (n <= 0)
        return;
    for (int32_t i = 0; i < D.bottom - D.top; ++i)
        row(src->GetPixelAddress(S.left, S.top + i), dst->GetPixelAddress(D.left, D.top + i), n);
}

// ---- four and eight pixels at a time ------------------------------------------

inline __m128i MulHi8(__m128i v, __m128i w)
{
    return _mm_srli_epi16(_mm_mullo_epi16(v, w), 8);
}

// Four 32-bit destination pixels. Channels sit in the high byte of 16-bit
// lanes, so an unsigned high multiply gives floor(v w / 256) at once; the
// fourth lane has weight 0 against 256 and so keeps the destination's byte,
// and alpha 0 gives the destination exactly. Only opaque pixels need fixing.
inline __m128i Over32x4(__m128i s, __m128i d)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i k256 = _mm_set1_epi16(256);
    __m128i a32 = _mm_srli_epi32(s, 24);
    __m128i a2 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
    __m128i alo = _mm_and_si128(_mm_unpacklo_epi32(a2, a2), colour);
    __m128i ahi = _mm_and_si128(_mm_unpackhi_epi32(a2, a2), colour);
    __m128i clo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(z, s), alo),
                                _mm_mulhi_epu16(_mm_unpacklo_epi8(z, d), _mm_sub_epi16(k256, alo)));
    __m128i chi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(z, s), ahi),
                                _mm_mulhi_epu16(_mm_unpackhi_epi8(z, d), _mm_sub_epi16(k256, ahi)));
    __m128i out = _mm_packus_epi16(clo, chi);
    __m128i isOpaque = _mm_cmpeq_epi32(a32, _mm_set1_epi32(255));
    if (_mm_movemask_epi8(isOpaque))
        out = _mm_or_si128(_mm_and_si128(isOpaque, _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF))),
                           _mm_andnot_si128(isOpaque, out));
    return out;
}

// Over32x4 on eight pixels where the processor has AVX2: every step works
// within 128-bit halves, so each half is Over32x4's four pixels.
__attribute__((target("avx2"))) inline __m256i Over32x8(__m256i s, __m256i d)
{
    const __m256i z = _mm256_setzero_si256();
    const __m256i colour = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
    const __m256i k256 = _mm256_set1_epi16(256);
    __m256i a32 = _mm256_srli_epi32(s, 24);
    __m256i a2 = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 16));
    __m256i alo = _mm256_and_si256(_mm256_unpacklo_epi32(a2, a2), colour);
    __m256i ahi = _mm256_and_si256(_mm256_unpackhi_epi32(a2, a2), colour);
    __m256i clo = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(z, s), alo),
                                   _mm256_mulhi_epu16(_mm256_unpacklo_epi8(z, d), _mm256_sub_epi16(k256, alo)));
    __m256i chi = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(z, s), ahi),
                                   _mm256_mulhi_epu16(_mm256_unpackhi_epi8(z, d), _mm256_sub_epi16(k256, ahi)));
    __m256i out = _mm256_packus_epi16(clo, chi);
    __m256i isOpaque = _mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255));
    return _mm256_blendv_epi8(out, _mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF)), isOpaque);
}

// Sixteen 32-bit pixels a step from pixel i on; answers where it stopped.
__attribute__((target("avx2"))) inline int32_t Over32RowAvx2(const uint8_t* s, uint8_t* d, int32_t i, int32_t n)
{
    const __m256i top = _mm256_set1_epi32(int32_t(0xFF000000u));
    for (; n - i >= 16; i += 16) {
        const __m256i* sp = reinterpret_cast<const __m256i*>(s + 4 * i);
        __m256i* dp = reinterpret_cast<__m256i*>(d + 4 * i);
        __m256i s0 = _mm256_loadu_si256(sp), s1 = _mm256_loadu_si256(sp + 1);
        // Sixteen transparent pixels are left alone, sixteen opaque ones copied.
        if (_mm256_testz_si256(_mm256_or_si256(s0, s1), top))
            continue;
        __m256i all = _mm256_and_si256(_mm256_and_si256(s0, s1), top);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(all, top)) == -1) {
            _mm256_storeu_si256(dp, _mm256_andnot_si256(top, s0));
            _mm256_storeu_si256(dp + 1, _mm256_andnot_si256(top, s1));
            continue;
        }
        _mm256_storeu_si256(dp, Over32x8(s0, _mm256_loadu_si256(dp)));
        _mm256_storeu_si256(dp + 1, Over32x8(s1, _mm256_loadu_si256(dp + 1)));
    }
    return i;
}

// Eight 16-bit destination pixels from eight 32-bit sources (s0: pixels 0-3).
template <bool Is15>
inline __m128i Over16x8(__m128i s0, __m128i s1, __m128i P)
{
    const __m128i ff = _mm_set1_epi32(0xFF);
    auto lane = [&](int shift) {
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(s0, shift), ff),
                               _mm_and_si128(_mm_srli_epi32(s1, shift), ff));
    };
    __m128i sb = lane(0), sg = lane(8), sr = lane(16), a = lane(24);
    const __m128i f8 = _mm_set1_epi16(0xFF);
    __m128i k = _mm_sub_epi16(f8, a);
    __m128i db = _mm_and_si128(_mm_slli_epi16(P, 3), f8);
    __m128i dg = _mm_and_si128(_mm_srli_epi16(P, Is15 ? 2 : 3), f8);
    __m128i dr = Is15 ? _mm_and_si128(_mm_srli_epi16(P, 7), f8) : _mm_srli_epi16(P, 8);
    __m128i cb = _mm_add_epi16(MulHi8(sb, a), MulHi8(db, k));
    __m128i cg = _mm_add_epi16(MulHi8(sg, a), MulHi8(dg, k));
    __m128i cr = _mm_add_epi16(MulHi8(sr, a), MulHi8(dr, k));
    __m128i blended, opaque;
    if (Is15) {
        blended = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi16(cb, 3), _mm_set1_epi16(0x1F)),
                                            _mm_and_si128(_mm_slli_epi16(cg, 2), _mm_set1_epi16(0x3E0))),
                               _mm_and_si128(_mm_slli_epi16(cr, 7), _mm_set1_epi16(0x7C00)));
        opaque = _mm_or_si128(_mm_or_si128(_mm_srli_epi16(sb, 3), _mm_slli_epi16(_mm_srli_epi16(sg, 3), 5)),
                              _mm_slli_epi16(_mm_srli_epi16(sr, 3), 10));
    } else {
        blended = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi16(cb, 3), _mm_set1_epi16(0x1F)),
                                            _mm_and_si128(_mm_slli_epi16(cg, 3), _mm_set1_epi16(0x7E0))),
                               _mm_and_si128(_mm_slli_epi16(cr, 8), _mm_set1_epi16(int16_t(0xF800))));
        opaque = _mm_or_si128(_mm_or_si128(_mm_srli_epi16(sb, 3), _mm_slli_epi16(_mm_srli_epi16(sg, 2), 5)),
                              _mm_slli_epi16(_mm_srli_epi16(sr, 3), 11));
    }
    __m128i isOpaque = _mm_cmpeq_epi16(a, f8);
    __m128i isClear = _mm_cmpeq_epi16(a, _mm_setzero_si128());
    __m128i out = _mm_or_si128(_mm_and_si128(isOpaque, opaque), _mm_andnot_si128(isOpaque, blended));
    return _mm_or_si128(_mm_and_si128(isClear, P), _mm_andnot_si128(isClear, out));
}

} // namespace

namespace {

using Composite = void (*)(const RKGfxPixelBuffer*, const RKGfxPixelBuffer*, const RKRect&, const RKRect&);

// Reads the source from a copy when its rows share memory with the
// destination's, so that a composite within one buffer does not smear.
void SourceApart(Composite composite, const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S,
                 const RKRect& D)
{
    int32_t n = D.right - D.left, rows = D.bottom - D.top;
    if (n <= 0 || rows <= 0 || !src || !dst || !src->bits || !dst->bits)
        return;
    if (!RKGfxBlit::SharesRows(src, S.left, S.top, dst, D.left, D.top, rows, n)) {
        composite(src, dst, S, D);
        return;
    }
    std::vector<uint8_t> store;
    RKGfxPixelBuffer copy = RKGfxBlit::CopyRowsAside(src, S.left, S.top, rows, n, store);
    composite(&copy, dst, S, D);
}

void ArgbOverPlain(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D)
{
    Layout layout = LayoutOf(dst->format);
    if (layout == kOther)
        return;
    int32_t bytes = dst->format.bitsPerPixel / 8;
    ForRows(src, dst, S, D, [&](const uint8_t* s, uint8_t* d, int32_t n) {
        for (int32_t i = 0; i < n; ++i, s += 4, d += bytes) {
            uint32_t S32;
            std::memcpy(&S32, s, 4);
            OverPixel(S32, d, layout);
        }
    });
}

void ArgbOverSse2(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D)
{
    Layout layout = LayoutOf(dst->format);
    if (layout == k24 || layout == kOther) {
        ArgbOverPlain(src, dst, S, D);
        return;
    }
    int32_t bytes = dst->format.bitsPerPixel / 8;
    const bool wide = (RKCpuGetExtensions() & RK_CPU_EXT_AVX2) != 0;
    ForRows(src, dst, S, D, [&](const uint8_t* s, uint8_t* d, int32_t n) {
        int32_t i = 0;
        if (layout == k32) {
            if (wide)
                i = Over32RowAvx2(s, d, 0, n);
            const __m128i z = _mm_setzero_si128(), top = _mm_set1_epi32(int32_t(0xFF000000u));
            for (; n - i >= 8; i += 8) {
                const __m128i* sp = reinterpret_cast<const __m128i*>(s + 4 * i);
                __m128i* dp = reinterpret_cast<__m128i*>(d + 4 * i);
                __m128i s0 = _mm_loadu_si128(sp), s1 = _mm_loadu_si128(sp + 1);
                // Eight transparent pixels are left alone, eight opaque ones copied.
                __m128i any = _mm_and_si128(_mm_or_si128(s0, s1), top);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, z)) == 0xFFFF)
                    continue;
                __m128i all = _mm_and_si128(_mm_and_si128(s0, s1), top);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(all, top)) == 0xFFFF) {
                    _mm_storeu_si128(dp, _mm_andnot_si128(top, s0));
                    _mm_storeu_si128(dp + 1, _mm_andnot_si128(top, s1));
                    continue;
                }
                _mm_storeu_si128(dp, Over32x4(s0, _mm_loadu_si128(dp)));
                _mm_storeu_si128(dp + 1, Over32x4(s1, _mm_loadu_si128(dp + 1)));
            }
        } else {
            for (; n - i >= 8; i += 8) {
                __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
                __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i + 16));
                __m128i* dp = reinterpret_cast<__m128i*>(d + 2 * i);
                __m128i P = _mm_loadu_si128(dp);
                _mm_storeu_si128(dp, layout == k15 ? Over16x8<true>(s0, s1, P) : Over16x8<false>(s0, s1, P));
            }
        }
        for (; i < n; ++i) {
            uint32_t S32;
            std::memcpy(&S32, s + 4 * i, 4);
            OverPixel(S32, d + bytes * i, layout);
        }
    });
}

} // namespace

void CompositeArgbOverPlain(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S,
                            const RKRect& D)
{
    SourceApart(ArgbOverPlain, src, dst, S, D);
}

void CompositeArgbOverSse2(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S,
                           const RKRect& D)
{
    SourceApart(ArgbOverSse2, src, dst, S, D);
}

void CompositeArgbOver(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D)
{
    SourceApart(RKCpuHasSSE2() ? ArgbOverSse2 : ArgbOverPlain, src, dst, S, D);
}

void SetAlphaByte32(const RKGfxPixelBuffer* buffer, const RKRect& r, uint32_t value)
{
    int32_t n = r.right - r.left;
    for (int32_t y = r.top; y < r.bottom && n > 0; ++y) {
        uint8_t* p = buffer->GetPixelAddress(r.left, y);
        for (int32_t i = 0; i < n; ++i)
            p[4 * i + 3] = uint8_t(value);
    }
}

namespace {

inline uint8_t RampValue(int32_t j, int32_t row, int32_t w, int32_t h)
{
    // 64-bit products: 128 j overflows 32 bits on rows wider than 2^24.
    int64_t v = 255 - (int64_t(128) * j) / w - (int64_t(128) * row) / h;
    return uint8_t(v < 0 ? 0 : v);
}

} // namespace

void RampAlphaByte32(const RKGfxPixelBuffer* buffer, const RKRect& r)
{
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = buffer->GetPixelAddress(r.left, y);
        for (int32_t j = 0; j < w; ++j)
            p[4 * j + 3] = RampValue(j, y - r.top, w, h);
    }
}

void RampAlphaPlane(const RKGfxPixelBuffer* plane, const RKRect& r, uint32_t andFlag)
{
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = plane->GetPixelAddress(r.left, y);
        for (int32_t j = 0; j < w; ++j) {
            uint8_t v = RampValue(j, y - r.top, w, h);
            p[j] = (andFlag & 0xFF) ? uint8_t(v & p[j]) : v;
        }
    }
}

void AlphaPlaneFromArgb32(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r)
{
    int32_t n = r.right - r.left;
    for (int32_t y = r.top; y < r.bottom && n > 0; ++y) {
        const uint8_t* s = src->GetPixelAddress(r.left, y);
        uint8_t* d = dst->GetPixelAddress(r.left, y);
        for (int32_t i = 0; i < n; ++i)
            d[i] = s[4 * i + 3];
    }
}
