#include "rklib2/RKGfxLib2/RKGfxMaskPaint32.h"

#include <immintrin.h>

#include <cstring>

#include "rklib2/RKUtil2/RKCpuFeatures.h"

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

// The feature word is read once.
inline bool HasAvx2()
{
    static const bool has = (RKCpuGetExtensions() & RK_CPU_EXT_AVX2) != 0;
    return has;
}

// Eight pixels at p under the 16-bit weights w, as RKGfxBlendFour32 twice.
template <bool Opaque>
__attribute__((target("avx2"))) inline void Blend8Wide(uint8_t* p, __m128i w, __m256i colour16, __m256i colour)
{
    const __m256i z = _mm256_setzero_si256();
    const __m256i ff = _mm256_set1_epi16(255);
    const __m256i pairs = _mm256_set_m128i(_mm_unpackhi_epi16(w, w), _mm_unpacklo_epi16(w, w));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i alo = _mm256_unpacklo_epi32(pairs, pairs), ahi = _mm256_unpackhi_epi32(pairs, pairs);
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(colour16, alo),
                                                          _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, z),
                                                                             _mm256_xor_si256(alo, ff))),
                                         8);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(colour16, ahi),
                                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, z),
                                                                             _mm256_xor_si256(ahi, ff))),
                                         8);
    __m256i out = _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF));
    if constexpr (Opaque)
        out = _mm256_blendv_epi8(out, colour, _mm256_cmpeq_epi32(pairs, _mm256_set1_epi32(0x00FF00FF)));
    out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(pairs, z));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), out);
}

// Whole blocks of 32 mask bytes; the pixels past the last block are left to
// the caller. Returns the count painted.
template <bool Opaque>
__attribute__((target("avx2"))) int32_t PaintBlocksWide(uint8_t* d, const uint8_t* m, int32_t n, uint32_t c,
                                                        uint32_t opacity, bool invert)
{
    const __m256i z = _mm256_setzero_si256();
    const __m256i flip = invert ? _mm256_set1_epi8(static_cast<char>(0xFF)) : z;
    const __m256i ones = _mm256_set1_epi8(static_cast<char>(0xFF));
    const __m256i colour = _mm256_set1_epi32(static_cast<int>(c));
    const __m256i colour16 = _mm256_unpacklo_epi8(colour, z);
    const __m128i opacity16 = _mm_set1_epi16(static_cast<int16_t>(opacity));
    int32_t k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256i v = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + k)), flip);
        const uint32_t none = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, z)));
        if (none == 0xFFFFFFFFu)
            continue;
        uint8_t* p = d + 4 * k;
        if (Opaque && static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, ones))) == 0xFFFFFFFFu) {
            for (int q = 0; q < 4; ++q)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32 * q), colour);
            continue;
        }
        const __m128i halves[2] = {_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)};
        for (int q = 0; q < 4; ++q) {
            if (((none >> (8 * q)) & 0xFF) == 0xFF)
                continue;
            const __m128i bytes = q % 2 ? _mm_srli_si128(halves[q / 2], 8) : halves[q / 2];
            __m128i w = _mm_cvtepu8_epi16(bytes);
            if constexpr (!Opaque)
                w = _mm_srli_epi16(_mm_mullo_epi16(w, opacity16), 8);
            Blend8Wide<Opaque>(p + 32 * q, w, colour16, colour);
        }
    }
    return k;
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
    int32_t k = n >= 32 && HasAvx2() ? PaintBlocksWide<Opaque>(d, m, n, c, opacity, invert) : 0;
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
        // A small mask (a letter) waits on each row's pixels in turn: asked
        // for all at once, they come together.
        if (r.Height() <= 64 && r.Width() <= 64)
            for (int32_t y = r.top; y < r.bottom; ++y) {
                _mm_prefetch(reinterpret_cast<const char*>(dest.GetPixelAddress(r.left, y)), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(dest.GetPixelAddress(r.right - 1, y)), _MM_HINT_T0);
            }
        for (int32_t y = r.top; y < r.bottom; ++y)
            RKGfxPaintMaskRow32(dest.GetPixelAddress(r.left, y), mask.GetPixelAddress(r.left - offset.x, y - offset.y),
                                r.Width(), colourPixel, opacity, invert);
    }
    return true;
}
