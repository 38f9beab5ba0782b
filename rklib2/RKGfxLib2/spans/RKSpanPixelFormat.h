#pragma once
// Texel and destination pixel layouts of the texture span routines, with the
// integer blend and composite kernels every routine shares. Plain kernels
// work on the fields at their own width or in place; the lane kernels widen
// the fields to 8 bits in 16-bit lanes (SSE2 standing in for MMX).
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "rklib2/RKGfxLib2/RKReciprocalTable.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace RKSpanPixelFormatDetail {

template <int Depth>
struct Layout;

template <>
struct Layout<15> {
    static constexpr int bytes = 2;
    static constexpr uint32_t mask[3] = {0x001F, 0x03E0, 0x7C00};
    static constexpr int shift[3] = {0, 5, 10};
    static constexpr int widen[3] = {3, 3, 3};
};
template <>
struct Layout<16> {
    static constexpr int bytes = 2;
    static constexpr uint32_t mask[3] = {0x001F, 0x07E0, 0xF800};
    static constexpr int shift[3] = {0, 5, 11};
    static constexpr int widen[3] = {3, 2, 3};
};
template <>
struct Layout<24> {
    static constexpr int bytes = 3;
    static constexpr uint32_t mask[3] = {0xFF, 0xFF00, 0xFF0000};
    static constexpr int shift[3] = {0, 8, 16};
    static constexpr int widen[3] = {0, 0, 0};
};
template <>
struct Layout<32> {
    static constexpr int bytes = 4;
    static constexpr uint32_t mask[3] = {0xFF, 0xFF00, 0xFF0000};
    static constexpr int shift[3] = {0, 8, 16};
    static constexpr int widen[3] = {0, 0, 0};
};

} // namespace RKSpanPixelFormatDetail

template <int Depth>
struct RKSpanPixelFormat {
    using L = RKSpanPixelFormatDetail::Layout<Depth>;
    static constexpr int bytes = L::bytes;

    static uint32_t Load(const uint8_t* p)
    {
        uint32_t v = 0;
        std::memcpy(&v, p, bytes); // little-endian hosts only
        return v;
    }
    static void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, bytes); }
    static uint32_t Field(uint32_t pixel, int f) { return (pixel & L::mask[f]) >> L::shift[f]; }

    // floor((D (256 - w) + S w) / 256) per field; bit 15 and the fourth
    // byte become 0.
    static uint32_t BlendPlain(uint32_t d, uint32_t s, uint32_t w)
    {
        uint32_t out = 0;
        for (int f = 0; f < 3; ++f) {
            uint32_t df = Field(d, f), sf = Field(s, f);
            out |= ((df * (256 - w) + sf * w) >> 8) << L::shift[f];
        }
        return out;
    }

    static __m128i Widen(uint32_t p)
    {
        int16_t lane[4];
        for (int f = 0; f < 3; ++f)
            lane[f] = int16_t(Field(p, f) << L::widen[f]);
        lane[3] = Depth == 32 ? int16_t(p >> 24) : int16_t(0);
        return _mm_set_epi16(0, 0, 0, 0, lane[3], lane[2], lane[1], lane[0]);
    }
    // Top bits of each 8-bit lane back into its field; the fourth lane is the
    // fourth byte at depth 32 when keepFourth.
    static uint32_t Narrow(__m128i v, bool keepFourth)
    {
        alignas(16) uint16_t lane[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lane), _mm_packus_epi16(v, _mm_setzero_si128()));
        const uint8_t* b = reinterpret_cast<const uint8_t*>(lane);
        uint32_t out = 0;
        for (int f = 0; f < 3; ++f)
            out |= (uint32_t(b[f]) >> L::widen[f]) << L::shift[f];
        if (Depth == 32 && keepFourth)
            out |= uint32_t(b[3]) << 24;
        return out;
    }

    // Lane blend: weight w in the colour lanes, 0 in the fourth, so the
    // fourth byte keeps the destination's value.
    static uint32_t BlendLanes(uint32_t d, uint32_t s, uint32_t w)
    {
        __m128i dv = Widen(d), sv = Widen(s);
        __m128i wv = _mm_set_epi16(0, 0, 0, 0, 0, int16_t(w), int16_t(w), int16_t(w));
        __m128i r = _mm_add_epi16(_mm_slli_epi16(dv, 8), _mm_mullo_epi16(wv, _mm_sub_epi16(sv, dv)));
        return Narrow(_mm_srli_epi16(r, 8), true);
    }

    static uint32_t NewAlpha(uint32_t t, uint32_t da) { return t + (((255 - t) * da + 255) >> 8); }

    // Straight source-over with the fields in place; the top field divides
    // after the shift when topRule is set.
    static uint32_t CompositePlain(uint32_t d, uint32_t s, uint32_t t, uint32_t da, uint32_t newAlpha,
                                   bool topRule = true)
    {
        uint32_t out = 0;
        uint64_t r = RKReciprocalTable[newAlpha];
        for (int f = 0; f < 3; ++f) {
            uint64_t m = L::mask[f];
            uint64_t sum = (s & m) * uint64_t(t) + uint64_t(255 - t) * (((d & m) * uint64_t(da)) >> 8);
            uint64_t v;
            if (newAlpha == 255)
                v = sum >> 8;
            else if (f == 2 && topRule)
                v = (sum >> 16) * r;
            else
                v = (sum * r) >> 16;
            out |= uint32_t(v & m);
        }
        return out;
    }

    // Packed source-over: 4 floor(floor(sum / 2) floor(R / 2) / 65536),
    // saturated at 255; the fourth byte becomes 0.
    static uint32_t CompositeLanes(uint32_t d, uint32_t s, uint32_t t, uint32_t da, uint32_t newAlpha)
    {
        uint32_t k = ((255 - t) * da) >> 8;
        __m128i dv = Widen(d), sv = Widen(s);
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(sv, _mm_set1_epi16(int16_t(t))),
                                    _mm_mullo_epi16(dv, _mm_set1_epi16(int16_t(k))));
        __m128i q = _mm_mulhi_epu16(_mm_srli_epi16(sum, 1), _mm_set1_epi16(int16_t(RKReciprocalTable[newAlpha] >> 1)));
        // q stays below 16384; limit it before the shift so the lanes stay signed.
        __m128i o = _mm_min_epi16(_mm_slli_epi16(_mm_min_epi16(q, _mm_set1_epi16(64)), 2), _mm_set1_epi16(255));
        return Narrow(o, false);
    }
};

// Whether the eight-pixel AVX2 steps of the span routines may run (the
// feature word is read once).
inline bool RKSpanWideSteps()
{
    static const bool wide = (RKCpuGetExtensions() & RK_CPU_EXT_AVX2) != 0;
    return wide;
}

#define RK_SPAN_AVX2 __attribute__((target("avx2")))
// Each 32-bit lane's low 16 bits into its pixel's four 16-bit lanes, for the
// pixels that unpacklo (hi false) or unpackhi of the bytes would widen.
RK_SPAN_AVX2 inline __m256i RKSpanSpread8(__m256i v32, bool hi)
{
    const __m256i lo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5,
                                        4, 5, 4, 5, 4, 5);
    return _mm256_shuffle_epi8(v32, hi ? _mm256_add_epi8(lo, _mm256_set1_epi8(8)) : lo);
}
RK_SPAN_AVX2 inline __m256i RKSpanSelect8(__m256i mask, __m256i yes, __m256i no)
{
    return _mm256_blendv_epi8(no, yes, mask);
}
