#include "rklib2/RKGfxLib2/RKGfxMaskPaint32.h"

#include <emmintrin.h>

#include <cstring>

namespace RKGfxMaskPaint32Detail {

// Per channel floor((c a + d (255 - a)) / 256), the top byte cleared: the
// colour span routines' blend.
inline uint32_t BlendPixel(uint32_t c, uint32_t d, uint32_t a)
{
    const uint32_t na = a ^ 255u;
    const uint32_t wl = (c & 0xFFu) * a + (d & 0xFFu) * na;
    const uint32_t wm = (c & 0xFF00u) * a + (d & 0xFF00u) * na;
    const uint32_t wh = (c & 0xFF0000u) * a + (d & 0xFF0000u) * na;
    return ((wl & 0xFF00u) | (wm & 0xFF0000u) | (wh & 0xFF000000u)) >> 8;
}

template <bool Opaque>
inline void PaintPixel(uint8_t* p, uint32_t coverage, uint32_t c, uint32_t opacity)
{
    if constexpr (Opaque) {
        if (coverage == 0)
            return;
        if (coverage == 255) {
            std::memcpy(p, &c, 4);
            return;
        }
    } else {
        coverage = (coverage * opacity) >> 8;
        if (coverage == 0)
            return;
    }
    uint32_t d;
    std::memcpy(&d, p, 4);
    d = BlendPixel(c, d, coverage);
    std::memcpy(p, &d, 4);
}

// Eight pixels under the 16-bit weights w (one a pixel).
template <bool Opaque>
inline void Blend8(uint8_t* p, __m128i w, __m128i colour16, __m128i colour)
{
    RKGfxBlendFour32<Opaque>(p, _mm_unpacklo_epi16(w, w), colour16, colour);
    RKGfxBlendFour32<Opaque>(p + 16, _mm_unpackhi_epi16(w, w), colour16, colour);
}

// Coverage bytes as 16-bit weights: themselves opaque, (c o) >> 8 otherwise.
template <bool Opaque>
inline __m128i Weights(__m128i c16, __m128i opacity16)
{
    if constexpr (Opaque)
        return c16;
    else
        return _mm_srli_epi16(_mm_mullo_epi16(c16, opacity16), 8);
}

template <bool Opaque>
void PaintRow(uint8_t* d, const uint8_t* m, int32_t n, uint32_t c, uint32_t opacity, bool invert)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i flip = invert ? _mm_set1_epi8(static_cast<char>(0xFF)) : z;
    const __m128i colour = _mm_set1_epi32(static_cast<int>(c));
    const __m128i colour16 = _mm_unpacklo_epi8(colour, z);
    const __m128i opacity16 = _mm_set1_epi16(static_cast<int16_t>(opacity));
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
    int32_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + k)), flip);
        const int none = _mm_movemask_epi8(_mm_cmpeq_epi8(v, z));
        if (none == 0xFFFF)
            continue; // glyph masks are mostly empty
        uint8_t* p = d + 4 * k;
        if (Opaque && _mm_movemask_epi8(_mm_cmpeq_epi8(v, ones)) == 0xFFFF) {
            for (int q = 0; q < 4; ++q)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * q), colour);
            continue;
        }
        if ((none & 0xFF) != 0xFF)
            Blend8<Opaque>(p, Weights<Opaque>(_mm_unpacklo_epi8(v, z), opacity16), colour16, colour);
        if ((none >> 8) != 0xFF)
            Blend8<Opaque>(p + 32, Weights<Opaque>(_mm_unpackhi_epi8(v, z), opacity16), colour16, colour);
    }
    for (; k + 4 <= n; k += 4) {
        uint32_t four;
        std::memcpy(&four, m + k, 4);
        if (invert)
            four = ~four;
        if (four == 0)
            continue;
        const __m128i c16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), z);
        const __m128i w = Weights<Opaque>(c16, opacity16);
        RKGfxBlendFour32<Opaque>(d + 4 * k, _mm_unpacklo_epi16(w, w), colour16, colour);
    }
    for (; k < n; ++k)
        PaintPixel<Opaque>(d + 4 * k, invert ? 255u - m[k] : m[k], c, opacity);
}

} // namespace RKGfxMaskPaint32Detail

void RKGfxPaintMaskRow32(uint8_t* d, const uint8_t* m, int32_t n, uint32_t colourPixel, uint8_t opacity, bool invert)
{
    using namespace RKGfxMaskPaint32Detail;
    if (n <= 0 || opacity == 0)
        return;
    if (opacity == 255)
        PaintRow<true>(d, m, n, colourPixel, 255, invert);
    else
        PaintRow<false>(d, m, n, colourPixel, opacity, invert);
}

bool RKGfxPaintMask32(const RKGfxPixelBuffer& dest, const RKGfxPixelBuffer& mask, const RKRect& maskRect,
                      const RKPoint& offset, const RKGfxRegion& area, uint32_t colourPixel, uint8_t opacity,
                      bool invert)
{
    if (dest.format.bitsPerPixel != 32 || mask.format.bitsPerPixel != 8)
        return false;
    RKRect placed = maskRect;
    placed.Offset(offset.x, offset.y);
    RKGfxRegion region(area);
    region.ClipToRect(placed);
    int32_t count = 0;
    const RKRect* rects = region.GetRects(&count);
    for (int32_t i = 0; i < count && rects; ++i) {
        const RKRect& r = rects[i];
        for (int32_t y = r.top; y < r.bottom; ++y)
            RKGfxPaintMaskRow32(dest.GetPixelAddress(r.left, y), mask.GetPixelAddress(r.left - offset.x, y - offset.y),
                                r.Width(), colourPixel, opacity, invert);
    }
    return true;
}
