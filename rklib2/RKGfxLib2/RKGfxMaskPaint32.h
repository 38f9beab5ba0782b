#pragma once
// A solid colour painted through an 8-bit mask onto 32-bit pixels, straight
// from the mask rows: the bytes the opaque and translucent colour span
// routines give when the renderer's mask walk feeds them coverage rows, with
// no row copied or inverted on the way.
#include <emmintrin.h>

#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKRect.h"

// Paints colourPixel at opacity (255: opaque) into dest through mask, whose
// pixel (x, y) covers destination pixel (x + offset.x, y + offset.y), over
// area clipped to the mask's place. An inverted mask covers by 255 - byte.
// False (nothing written) when the buffers are not 32-bit pixels and an
// 8-bit mask.
bool RKGfxPaintMask32(const RKGfxPixelBuffer& dest, const RKGfxPixelBuffer& mask, const RKRect& maskRect,
                      const RKPoint& offset, const RKGfxRegion& area, uint32_t colourPixel, uint8_t opacity,
                      bool invert);

// One row of n pixels at d under the n mask bytes at m.
void RKGfxPaintMaskRow32(uint8_t* d, const uint8_t* m, int32_t n, uint32_t colourPixel, uint8_t opacity,
                         bool invert);

// Four 32-bit pixels at p blended with the colour (colour16: its bytes as
// 16-bit lanes) under weights given as 16-bit pairs (a0 a0 a1 a1 a2 a2 a3 a3),
// per channel floor((c a + d (255 - a)) / 256), the top byte cleared; a
// weight of 0 leaves the pixel and, opaque, 255 stores the colour.
template <bool Opaque>
inline void RKGfxBlendFour32(uint8_t* p, __m128i pairs, __m128i colour16, __m128i colour)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i ff = _mm_set1_epi16(255);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i alo = _mm_unpacklo_epi32(pairs, pairs), ahi = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(colour16, alo), _mm_mullo_epi16(_mm_unpacklo_epi8(d, z), _mm_xor_si128(alo, ff))),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(colour16, ahi), _mm_mullo_epi16(_mm_unpackhi_epi8(d, z), _mm_xor_si128(ahi, ff))),
        8);
    __m128i out = _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
    if constexpr (Opaque) {
        const __m128i full = _mm_cmpeq_epi32(pairs, _mm_set1_epi32(0x00FF00FF));
        out = _mm_or_si128(_mm_andnot_si128(full, out), _mm_and_si128(full, colour));
    }
    const __m128i none = _mm_cmpeq_epi32(pairs, z);
    out = _mm_or_si128(_mm_andnot_si128(none, out), _mm_and_si128(none, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
}
