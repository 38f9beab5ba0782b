#pragma once
// The pixel writers of the gradient span routines: the dither carry and
// packing at 15 and 16 bits, the coverage blends and the composites over a
// destination alpha plane. Fields are worked in place, in unsigned 32-bit
// arithmetic (the in-place blends wrap by design).
#include <cstdint>

#include "rklib2/RKGfxLib2/RKReciprocalTable.h"

// The low bits each channel's last quantisation dropped, carried to the
// next pixel of the span.
struct RKGfxDitherCarry {
    int32_t blue = 0;
    int32_t green = 0;
    int32_t red = 0;
    void Reset() { blue = green = red = 0; }
};

namespace RKGradientPixelsDetail {

inline uint32_t Quantise(uint32_t byte, int32_t& carry, uint32_t keep)
{
    uint32_t v = byte + uint32_t(carry);
    if (v > 255)
        v = 255;
    const uint32_t q = v & keep;
    carry = int32_t(v - q);
    return q;
}

// floor(((c + 1) S + (255 - c) D) / 256) per field, bits outside the fields 0.
inline uint32_t CoverageBlend(uint32_t s, uint32_t d, uint32_t c, const uint32_t (&masks)[3])
{
    uint32_t out = 0;
    for (uint32_t m : masks)
        out |= ((s & m) * 256u + (255u - c) * ((d & m) - (s & m))) & (m * 256u);
    return out >> 8;
}

// Source-over of a colour S with coverage c onto D with alpha A; the top
// field divides after its shift.
inline uint32_t AlphaComposite(uint32_t s, uint32_t d, uint32_t c, uint32_t a, uint32_t& newAlpha,
                               const uint32_t (&masks)[3])
{
    const uint32_t cc = 255u - c;
    const uint32_t n = c + ((cc * a + 255u) >> 8);
    newAlpha = n;
    const uint32_t r = RKReciprocalTable[n];
    uint32_t out = 0;
    for (int f = 0; f < 3; ++f) {
        const uint32_t m = masks[f];
        const uint32_t t = (s & m) * c + cc * (((d & m) * a) >> 8);
        if (n == 255)
            out |= (t >> 8) & m;
        else if (f == 2)
            out |= ((t >> 16) * r) & m;
        else
            out |= uint32_t((uint64_t(t) * r) >> 16) & m;
    }
    return out;
}

inline constexpr uint32_t kMasks555[3] = {0x001F, 0x03E0, 0x7C00};
inline constexpr uint32_t kMasks565[3] = {0x001F, 0x07E0, 0xF800};
inline constexpr uint32_t kMasks888[3] = {0xFF, 0xFF00, 0xFF0000};

} // namespace RKGradientPixelsDetail

// Ramp entry: blue in bits 0-7, green 8-15, red 16-23.
inline uint16_t RKGfxDitherPack555(uint32_t entry, RKGfxDitherCarry& carry)
{
    using namespace RKGradientPixelsDetail;
    const uint32_t b = Quantise(entry & 0xFF, carry.blue, 0xF8);
    const uint32_t g = Quantise((entry >> 8) & 0xFF, carry.green, 0xF8);
    const uint32_t r = Quantise((entry >> 16) & 0xFF, carry.red, 0xF8);
    return uint16_t(r << 7 | g << 2 | b >> 3);
}

inline uint16_t RKGfxDitherPack565(uint32_t entry, RKGfxDitherCarry& carry)
{
    using namespace RKGradientPixelsDetail;
    const uint32_t b = Quantise(entry & 0xFF, carry.blue, 0xF8);
    const uint32_t g = Quantise((entry >> 8) & 0xFF, carry.green, 0xFC);
    const uint32_t r = Quantise((entry >> 16) & 0xFF, carry.red, 0xF8);
    return uint16_t(r << 8 | g << 3 | b >> 3);
}

inline uint16_t RKGfxCoverageBlend555(uint16_t p, uint16_t d, uint32_t c)
{
    return uint16_t(RKGradientPixelsDetail::CoverageBlend(p, d, c, RKGradientPixelsDetail::kMasks555));
}

inline uint16_t RKGfxCoverageBlend565(uint16_t p, uint16_t d, uint32_t c)
{
    return uint16_t(RKGradientPixelsDetail::CoverageBlend(p, d, c, RKGradientPixelsDetail::kMasks565));
}

inline uint32_t RKGfxCoverageBlend888(uint32_t e, uint32_t d, uint32_t c)
{
    return RKGradientPixelsDetail::CoverageBlend(e, d, c, RKGradientPixelsDetail::kMasks888);
}

inline uint16_t RKGfxAlphaComposite555(uint16_t p, uint16_t d, uint32_t c, uint32_t a, uint32_t& newAlpha)
{
    return uint16_t(RKGradientPixelsDetail::AlphaComposite(p, d, c, a, newAlpha, RKGradientPixelsDetail::kMasks555));
}

inline uint16_t RKGfxAlphaComposite565(uint16_t p, uint16_t d, uint32_t c, uint32_t a, uint32_t& newAlpha)
{
    return uint16_t(RKGradientPixelsDetail::AlphaComposite(p, d, c, a, newAlpha, RKGradientPixelsDetail::kMasks565));
}

inline uint32_t RKGfxAlphaComposite888(uint32_t e, uint32_t d, uint32_t c, uint32_t a, uint32_t& newAlpha)
{
    return RKGradientPixelsDetail::AlphaComposite(e, d, c, a, newAlpha, RKGradientPixelsDetail::kMasks888);
}
