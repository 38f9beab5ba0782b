#pragma once
// SSE2 building blocks of the vector routines: byte lanes widened to 16-bit
// words and blended as d * 256 + (s - d) * w in wrapping 16-bit arithmetic,
// which is exact for weights 0 to 256 because the result fits.
#include <emmintrin.h>

#include <cstdint>

namespace RKGfxSimd {

inline __m128i BlendWords(__m128i s, __m128i d, __m128i w)
{
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(s, d), w), _mm_slli_epi16(d, 8));
    return _mm_srli_epi16(v, 8);
}

// Four 32-bit pixels; wlo weights pixels 0-1 (four words each), whi 2-3.
inline __m128i Blend4x32(__m128i s, __m128i d, __m128i wlo, __m128i whi)
{
    const __m128i z = _mm_setzero_si128();
    __m128i lo = BlendWords(_mm_unpacklo_epi8(s, z), _mm_unpacklo_epi8(d, z), wlo);
    __m128i hi = BlendWords(_mm_unpackhi_epi8(s, z), _mm_unpackhi_epi8(d, z), whi);
    return _mm_packus_epi16(lo, hi);
}

// Four per-pixel weights (words 0-3 of w4) spread over the colour lanes of
// two pixel pairs; the fourth lane of every pixel gets weight 0.
inline void SpreadWeights(__m128i w4, __m128i& wlo, __m128i& whi)
{
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    __m128i t = _mm_unpacklo_epi16(w4, w4);
    wlo = _mm_and_si128(_mm_unpacklo_epi32(t, t), colour);
    whi = _mm_and_si128(_mm_unpackhi_epi32(t, t), colour);
}

// Four alpha bytes widened to words 0-3.
inline __m128i AlphaWords4(uint32_t a4)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(a4)), _mm_setzero_si128());
}

// Eight alpha bytes widened to words.
inline __m128i AlphaWords8(const uint8_t* a)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)), _mm_setzero_si128());
}

// Weight 255 raised to 256 so that an opaque pixel is reproduced exactly.
inline __m128i Raise255(__m128i w)
{
    return _mm_sub_epi16(w, _mm_cmpeq_epi16(w, _mm_set1_epi16(255)));
}

// Eight 16-bit pixels (one per word) of the 5-5-5 or 5-6-5 layout blended
// channel by channel at their own precision with per-pixel weights.
template <bool Is565>
inline __m128i Blend16(__m128i s, __m128i d, __m128i w)
{
    const __m128i mb = _mm_set1_epi16(0x001F);
    const __m128i mg = _mm_set1_epi16(Is565 ? 0x07E0 : 0x03E0);
    const __m128i mr = _mm_set1_epi16(int16_t(Is565 ? 0xF800 : 0x7C00));
    auto channel = [&](__m128i m, int k) {
        __m128i sc = _mm_and_si128(s, m), dc = _mm_and_si128(d, m);
        if (k == 4) {
            sc = _mm_srli_epi16(sc, 4);
            dc = _mm_srli_epi16(dc, 4);
        } else if (k == 8) {
            sc = _mm_srli_epi16(sc, 8);
            dc = _mm_srli_epi16(dc, 8);
        }
        return _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(sc, dc), w), _mm_slli_epi16(dc, 8));
    };
    __m128i b = _mm_and_si128(_mm_srli_epi16(channel(mb, 0), 8), mb);
    __m128i g = _mm_and_si128(_mm_srli_epi16(channel(mg, 4), 4), mg);
    __m128i r = _mm_and_si128(channel(mr, 8), mr);
    return _mm_or_si128(_mm_or_si128(b, g), r);
}

inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

} // namespace RKGfxSimd
