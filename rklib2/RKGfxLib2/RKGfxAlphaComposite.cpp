#include "rklib2/RKGfxLib2/RKGfxAlphaComposite.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

namespace {

inline void SetBit(uint8_t* p, int32_t bit, bool on)
{
    if (on)
        *p = uint8_t(*p | (1u << bit));
    else
        *p = uint8_t(*p & ~(1u << bit));
}

inline int32_t Ramp(int32_t s, int32_t low, int32_t high, bool invert, bool mmx)
{
    int32_t v;
    if (s >= high) {
        v = 0;
    } else if (s < low) {
        v = 255;
    } else {
        // 64 bits: thresholds may lie far outside the byte range.
        const int64_t above = int64_t(high) - s, width = int64_t(high) - low;
        int64_t w;
        if (mmx) {
            const int64_t k = width > 0 ? int64_t(uint16_t(4096 / width)) : 0;
            w = (k * above) / 16;
        } else {
            w = (above * 256) / width;
        }
        v = int32_t(std::clamp<int64_t>(w, 0, 255));
    }
    return invert ? 255 - v : v;
}

void Threshold(const RKGfxPixelBuffer* dst, const RKGfxPixelBuffer* src, const RKPoint& offset, const RKRect& r,
               int32_t low, int32_t high, bool invert, bool mmx)
{
    int32_t n = r.right - r.left;
    if (n <= 0)
        return;
    // Each source byte's ramp value, once a call.
    uint8_t ramp[256];
    for (int32_t v = 0; v < 256; ++v)
        ramp[v] = uint8_t(Ramp(v, low, high, invert, mmx));
    // The MMX form treats four pixels a step: a group wholly above high
    // takes what the ramp gives each of them; one wholly not above low (and
    // not wholly above high) takes the below-low value, where the ramp may
    // give a little less for a source equal to low, or 0 when high lies
    // below low.
    const uint8_t belowLow = uint8_t(invert ? 0 : 255);
    bool groupRule = false;
    for (int32_t v = 0; v < 256 && !groupRule; ++v)
        groupRule = v <= low && v <= high && ramp[v] != belowLow;
    groupRule = groupRule || (low >= 0 && high < 255 && high < low);
    const __m128i lowv = _mm_set1_epi8(char(uint8_t(std::clamp(low, 0, 255))));
    const __m128i highv = _mm_set1_epi8(char(uint8_t(std::clamp(high + 1, 0, 255))));
    const uint32_t lowNone = low < 0 ? 0 : 0xFFFF, highAll = high < -1 ? 0xFFFF : 0;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* d = dst->GetPixelAddress(r.left, y);
        const uint8_t* s = src->GetPixelAddress(r.left - offset.x, y - offset.y);
        int32_t i = 0;
        if (mmx && groupRule) {
            for (; n - i >= 16; i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                // Not above low: max(v, low) == low; above high: min(v, high + 1) == high + 1.
                uint32_t notAbove = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, lowv), lowv)));
                uint32_t above = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, highv), highv)));
                notAbove = low > 255 ? 0xFFFF : notAbove & lowNone;
                above = high > 254 ? 0 : above | highAll;
                for (int32_t k = 0; k < 16; ++k)
                    d[i + k] = ramp[s[i + k]];
                for (int32_t g = 0; g < 4; ++g)
                    if (((notAbove >> (4 * g)) & 0xF) == 0xF && ((above >> (4 * g)) & 0xF) != 0xF)
                        std::memset(d + i + 4 * g, belowLow, 4);
            }
            for (; n - i >= 4; i += 4) {
                bool noneAbove = true, allAbove = true;
                for (int32_t k = i; k < i + 4; ++k) {
                    d[k] = ramp[s[k]];
                    noneAbove = noneAbove && s[k] <= low;
                    allAbove = allAbove && s[k] > high;
                }
                if (noneAbove && !allAbove)
                    std::memset(d + i, belowLow, 4);
            }
            // The last few pixels take the plain ramp.
            for (; i < n; ++i)
                d[i] = uint8_t(Ramp(s[i], low, high, invert, false));
            continue;
        }
        if (mmx) {
            const int32_t groups = n & ~3;
            for (; i < groups; ++i)
                d[i] = ramp[s[i]];
            for (; i < n; ++i)
                d[i] = uint8_t(Ramp(s[i], low, high, invert, false));
            continue;
        }
        for (; i < n; ++i)
            d[i] = ramp[s[i]];
    }
}

} // namespace

void RKGfxAlphaFillRect(const RKGfxPixelBuffer* alpha, const RKRect& r, uint8_t value)
{
    int32_t n = r.right - r.left;
    if (n <= 0)
        return;
    if (alpha->format.bitsPerPixel != 1) {
        size_t bytes = size_t(int64_t(n) * alpha->format.bitsPerPixel / 8);
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memset(alpha->GetPixelAddress(r.left, y), value, bytes);
        return;
    }
    const uint8_t fill = value ? 0xFF : 0x00;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        int32_t x = r.left;
        while (x < r.right) {
            int32_t bit;
            uint8_t* p = alpha->GetBitAddress(x, y, &bit);
            int32_t left = r.right - x;
            if (bit == 7 && left > 7) {
                // Whole bytes (words while more than 31 pixels remain).
                size_t bytes = size_t(left / 8);
                std::memset(p, fill, bytes);
                x += int32_t(bytes) * 8;
                continue;
            }
            SetBit(p, bit, value != 0);
            ++x;
        }
    }
}

bool RKGfxAlphaOverlaps(const RKGfxPixelBuffer* a, const RKGfxPixelBuffer* b, const RKRect& r)
{
    int32_t n = r.right - r.left;
    if (n <= 0)
        return false;
    const __m128i z = _mm_setzero_si128();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint8_t* pa = a->GetPixelAddress(r.left, y);
        const uint8_t* pb = b->GetPixelAddress(r.left, y);
        int32_t i = 0;
        for (; n - i >= 16; i += 16) {
            __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i));
            __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + i));
            // Lanes where either byte is zero compare equal to zero.
            __m128i none = _mm_or_si128(_mm_cmpeq_epi8(va, z), _mm_cmpeq_epi8(vb, z));
            if (_mm_movemask_epi8(none) != 0xFFFF)
                return true;
        }
        for (; i < n; ++i)
            if (pa[i] && pb[i])
                return true;
    }
    return false;
}

void RKGfxAlphaThreshold(const RKGfxPixelBuffer* dst, const RKGfxPixelBuffer* src, const RKPoint& offset,
                         const RKRect& r, int32_t low, int32_t high, bool invert)
{
    Threshold(dst, src, offset, r, low, high, invert, false);
}

void RKGfxAlphaThresholdMmx(const RKGfxPixelBuffer* dst, const RKGfxPixelBuffer* src, const RKPoint& offset,
                            const RKRect& r, int32_t low, int32_t high, bool invert)
{
    Threshold(dst, src, offset, r, low, high, invert, true);
}

void RKGfxSplitAlpha32(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* colour, const RKGfxPixelBuffer* alpha,
                       const RKRect& r)
{
    int32_t n = r.right - r.left;
    if (n <= 0)
        return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint8_t* s = src->GetPixelAddress(r.left, y);
        uint8_t* c = colour->GetPixelAddress(r.left, y);
        uint8_t* a = alpha->GetPixelAddress(r.left, y);
        for (int32_t i = 0; i < n; ++i, s += 4, c += 3) {
            c[0] = s[0];
            c[1] = s[1];
            c[2] = s[2];
            a[i] = s[3];
        }
    }
}

void RKGfxMergeAlpha32(const RKGfxPixelBuffer* colour, const RKGfxPixelBuffer* alpha, const RKGfxPixelBuffer* dst,
                       const RKRect& r)
{
    int32_t n = r.right - r.left;
    if (n <= 0)
        return;
    bool wide = colour->format.bitsPerPixel == 32;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint8_t* c = colour->GetPixelAddress(r.left, y);
        const uint8_t* a = alpha->GetPixelAddress(r.left, y);
        uint8_t* d = dst->GetPixelAddress(r.left, y);
        for (int32_t i = 0; i < n; ++i, d += 4) {
            uint32_t w;
            if (wide) {
                std::memcpy(&w, c + 4 * i, 4);
            } else {
                const uint8_t* p = c + 3 * i;
                w = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            }
            w |= uint32_t(a[i]) << 24;
            std::memcpy(d, &w, 4);
        }
    }
}

void RKGfxPremultiplyAlpha(const RKGfxPixelBuffer* colour, const RKGfxPixelBuffer* alpha, const RKGfxPixelBuffer* dst,
                           const RKRect& r)
{
    int32_t n = r.right - r.left;
    if (n <= 0)
        return;
    int32_t bytes = colour->format.bitsPerPixel / 8;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint8_t* c = colour->GetPixelAddress(r.left, y);
        const uint8_t* a = alpha->GetPixelAddress(r.left, y);
        uint8_t* d = dst->GetPixelAddress(r.left, y);
        for (int32_t i = 0; i < n; ++i, c += bytes, d += 4) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, c, size_t(bytes));
            uint32_t rgb = colour->format.PixelToColour(pixel);
            uint32_t av = a[i];
            uint32_t red = rgb & 0xFF, green = (rgb >> 8) & 0xFF, blue = (rgb >> 16) & 0xFF;
            uint32_t w = (av * blue / 256) | (av * green / 256) << 8 | (av * red / 256) << 16 | av << 24;
            std::memcpy(d, &w, 4);
        }
    }
}
