#include "rklib2/RKGfxLib2/RKGfxColourKey.h"

#include <emmintrin.h>

#include <algorithm>

#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKGfxLib2/RKGfxBlitRows.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

using namespace RKGfxBlit;

template <class F>
void ForEachPixelRow(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, F f)
{
    int32_t n = r.right - r.left;
    if (n <= 0)
        return;
    for (int32_t y = r.top; y < r.bottom; ++y)
        f(surface->GetPixelAddress(r.left, y), mask->GetPixelAddress(r.left, y), n);
}

inline bool InRange(uint32_t v, uint32_t low, uint32_t high, int shift)
{
    uint32_t lo = (low >> shift) & 0xFF, hi = (high >> shift) & 0xFF;
    return v >= lo && v <= hi;
}

// r, g, b against bound bits 0-7, 8-15, 16-23.
inline bool Matches(uint32_t r, uint32_t g, uint32_t b, uint32_t low, uint32_t high)
{
    return InRange(r, low, high, 0) && InRange(g, low, high, 8) && InRange(b, low, high, 16);
}

template <int Depth>
void Range(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t low, uint32_t high)
{
    constexpr int B = Px<Depth>::bytes;
    ForEachPixelRow(surface, mask, r, [&](const uint8_t* s, uint8_t* m, int32_t n) {
        for (int32_t i = 0; i < n; ++i, s += B) {
            uint32_t red, green, blue;
            if constexpr (Depth == 15) {
                uint32_t P = Load<15>(s);
                red = (P & 0x7C00) >> 7, green = (P & 0x03E0) >> 2, blue = (P & 0x001F) << 3;
            } else if constexpr (Depth == 16) {
                uint32_t P = Load<16>(s);
                red = (P >> 11) << 3, green = (P & 0x07E0) >> 3, blue = (P & 0x001F) << 3;
            } else {
                red = s[2], green = s[1], blue = s[0];
            }
            m[i] = Matches(red, green, blue, low, high) ? 0 : 255;
        }
    });
}

} // namespace

void MakeKeyMask8(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t key)
{
    ForEachPixelRow(surface, mask, r, [&](const uint8_t* s, uint8_t* m, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            m[i] = s[i] == key ? 0 : 255;
    });
}

void MakeKeyMask16(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t key)
{
    ForEachPixelRow(surface, mask, r, [&](const uint8_t* s, uint8_t* m, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            m[i] = Load<16>(s + 2 * i) == key ? 0 : 255;
    });
}

void MakeKeyMask24(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t key)
{
    ForEachPixelRow(surface, mask, r, [&](const uint8_t* s, uint8_t* m, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            m[i] = Load<24>(s + 3 * i) == key ? 0 : 255;
    });
}

void MakeKeyMask32(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t key)
{
    ForEachPixelRow(surface, mask, r, [&](const uint8_t* s, uint8_t* m, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            m[i] = Load<32>(s + 4 * i) == key ? 0 : 255;
    });
}

void MakeKeyMask32Mmx(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t key)
{
    const __m128i k = _mm_set1_epi32(int32_t(key));
    ForEachPixelRow(surface, mask, r, [&](const uint8_t* s, uint8_t* m, int32_t n) {
        int32_t i = 0;
        for (; n - i > 3; i += 4) {
            __m128i eq = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i)), k);
            // 0 where equal, 255 elsewhere, one byte per pixel.
            __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(eq, eq), _mm_setzero_si128());
            uint32_t v = ~uint32_t(_mm_cvtsi128_si32(bytes));
            std::memcpy(m + i, &v, 4);
        }
        for (; i < n; ++i)
            m[i] = Load<32>(s + 4 * i) == key ? 0 : 255;
    });
}

void MakeKeyRangeMask8(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t low,
                       uint32_t high, const RKSysRGBQuad* palette)
{
    ForEachPixelRow(surface, mask, r, [&](const uint8_t* s, uint8_t* m, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const RKSysRGBQuad& e = palette[s[i]];
            m[i] = Matches(e.rgbRed, e.rgbGreen, e.rgbBlue, low, high) ? 0 : 255;
        }
    });
}

void MakeKeyRangeMask15(const RKGfxPixelBuffer* s, const RKGfxPixelBuffer* m, const RKRect& r, uint32_t lo, uint32_t hi)
{
    Range<15>(s, m, r, lo, hi);
}
void MakeKeyRangeMask16(const RKGfxPixelBuffer* s, const RKGfxPixelBuffer* m, const RKRect& r, uint32_t lo, uint32_t hi)
{
    Range<16>(s, m, r, lo, hi);
}
void MakeKeyRangeMask24(const RKGfxPixelBuffer* s, const RKGfxPixelBuffer* m, const RKRect& r, uint32_t lo, uint32_t hi)
{
    Range<24>(s, m, r, lo, hi);
}
void MakeKeyRangeMask32(const RKGfxPixelBuffer* s, const RKGfxPixelBuffer* m, const RKRect& r, uint32_t lo, uint32_t hi)
{
    Range<32>(s, m, r, lo, hi);
}

void MakeKeyRangeMask32Mmx(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r,
                           uint32_t low, uint32_t high)
{
    // Bounds in pixel byte order (blue, green, red); the fourth byte always passes.
    auto toPixel = [](uint32_t c, uint8_t top) {
        return int32_t((c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16 | uint32_t(top) << 24);
    };
    const __m128i lo = _mm_set1_epi32(toPixel(low, 0x00));
    const __m128i hi = _mm_set1_epi32(toPixel(high, 0xFF));
    ForEachPixelRow(surface, mask, r, [&](const uint8_t* s, uint8_t* m, int32_t n) {
        int32_t i = 0;
        for (; n - i > 3; i += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
            // v in [lo, hi] per byte: max(v, lo) == v and min(v, hi) == v.
            __m128i in = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, lo), v), _mm_cmpeq_epi8(_mm_min_epu8(v, hi), v));
            __m128i all = _mm_cmpeq_epi32(in, _mm_set1_epi32(-1));
            __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(all, all), _mm_setzero_si128());
            uint32_t out = ~uint32_t(_mm_cvtsi128_si32(bytes));
            std::memcpy(m + i, &out, 4);
        }
        for (; i < n; ++i) {
            const uint8_t* p = s + 4 * i;
            m[i] = Matches(p[2], p[1], p[0], low, high) ? 0 : 255;
        }
    });
}

void RKGfxKeyBounds(uint32_t colour, int32_t tolerance, uint32_t* low, uint32_t* high)
{
    uint32_t lo = 0, hi = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int32_t c = int32_t((colour >> shift) & 0xFF);
        lo |= uint32_t(std::max(c - tolerance, 0)) << shift;
        hi |= uint32_t(std::min(c + tolerance, 255)) << shift;
    }
    *low = lo;
    *high = hi;
}

RKGfxKeyMaskRoutine RKGfxSelectKeyMaskRoutine(int32_t depth, uint32_t features)
{
    switch (depth) {
    case 15:
    case 16: return MakeKeyMask16;
    case 24: return MakeKeyMask24;
    case 32: return (features & RK_CPU_MMX) ? MakeKeyMask32Mmx : MakeKeyMask32;
    default: return nullptr;
    }
}

RKGfxKeyRangeRoutine RKGfxSelectKeyRangeRoutine(int32_t depth, uint32_t features)
{
    switch (depth) {
    case 15: return MakeKeyRangeMask15;
    case 16: return MakeKeyRangeMask16;
    case 24: return MakeKeyRangeMask24;
    case 32: return (features & RK_CPU_MMX) ? MakeKeyRangeMask32Mmx : MakeKeyRangeMask32;
    default: return nullptr;
    }
}
