#include "rklib2/RKGfxLib2/RKGfxEffectSpans.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

namespace RKGfxEffectSpansDetail {

inline uint8_t ClampByte(int32_t v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

uint16_t Bump16(uint16_t p, int32_t d, bool green6)
{
    int32_t b = (p & 0x1F) << 3;
    int32_t g = green6 ? (p & 0x7E0) >> 3 : (p & 0x3E0) >> 2;
    int32_t r = green6 ? (p & 0xF800) >> 8 : (p & 0x7C00) >> 7;
    b = ClampByte(b + d);
    g = ClampByte(g + d);
    r = ClampByte(r + d);
    if (green6)
        return uint16_t((b >> 3) | ((g << 3) & 0x7E0) | ((r << 8) & 0xF800));
    return uint16_t((b >> 3) | ((g << 2) & 0x3E0) | ((r << 7) & 0x7C00));
}

// One 16-bit pixel in place, green on six bits or on five.
inline void BumpPixel16(uint8_t* d, int32_t delta, bool green6)
{
    uint16_t p;
    std::memcpy(&p, d, 2);
    p = Bump16(p, delta, green6);
    std::memcpy(d, &p, 2);
}

// The three colour bytes of a 24- or 32-bit pixel; a fourth byte is kept.
inline void BumpPixel24(uint8_t* d, int32_t delta)
{
    for (int k = 0; k < 3; ++k)
        d[k] = ClampByte(d[k] + delta);
}

// Walks the pass area; f(pixel, height) changes one pixel.
template <typename F>
void ForEachPixel(const RKGfxBumpPass& pass, F&& f)
{
    if (!pass.source || !pass.destination)
        return;
    const RKRect& a = pass.area;
    const int32_t bytes = pass.destination->BitsPerPixel() / 8;
    for (int32_t y = a.top; y < a.bottom; ++y) {
        uint8_t* d = pass.destination->GetPixelAddress(a.left, y);
        const uint8_t* t = pass.source->GetPixelAddress(pass.source_position.left,
                                                        pass.source_position.top + (y - a.top));
        for (int32_t x = a.left; x < a.right; ++x, d += bytes, ++t)
            f(d, *t);
    }
}

// The texel under pixel x of a span, or false outside the source.
inline bool Texel(const RKGfxSpanContext* c, float pu, float pv, uint8_t& out)
{
    float cu = std::clamp(pu, float(c->clamp.left), float(c->clamp.right));
    float cv = std::clamp(pv, float(c->clamp.top), float(c->clamp.bottom));
    if (!(cu == cu) || !(cv == cv))
        return false;
    int32_t tu = int32_t(cu), tv = int32_t(cv);
    const RKGfxPixelBuffer* s = c->sourceAlphaBits;
    if (!s->rect.Contains(tu, tv))
        return false;
    out = *s->GetPixelAddress(tu, tv);
    return true;
}

// Calls f(x, texel, coverage) for every covered pixel of the line that lies
// inside the destination buffer.
template <typename F>
void ForEachMapped(RKGfxSpanContext* c, const RKGfxPixelBuffer* dest, RKGfxSpanLine* line, float u, float v,
                   const float* du, const float* dv, F&& f)
{
    if (!c->sourceAlphaBits || !dest || line->y < dest->rect.top || line->y >= dest->rect.bottom)
        return;
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& s = line->spans[i];
        if (s.kind != 1 && s.kind != 2)
            continue;
        int32_t x0 = std::max(s.x0, dest->rect.left);
        int32_t x1 = std::min(s.x1, dest->rect.right);
        for (int32_t x = x0; x < x1; ++x) {
            uint32_t coverage = s.kind == 2 ? *line->CoverageAt(x) : 255;
            if (coverage == 0)
                continue;
            float pu = u + float(x - c->originX) * *du;
            float pv = v + float(x - c->originX) * *dv;
            uint8_t texel;
            if (Texel(c, pu, pv, texel))
                f(x, texel, coverage);
        }
    }
}

float StrengthOf(const RKGfxSpanContext* c)
{
    return c->params ? RKGfxEffectSpans::ClampStrength(*static_cast<const float*>(c->params)) : 0.0f;
}

} // namespace RKGfxEffectSpansDetail

float RKGfxEffectSpans::ClampStrength(float strength)
{
    if (!(strength == strength))
        return 0.0f;
    return std::clamp(strength, -255.0f, 255.0f);
}

int32_t RKGfxEffectSpans::PlainBumpDelta(uint8_t height, float strength)
{
    return int32_t(float(int32_t(height) - 128) * strength);
}

int32_t RKGfxEffectSpans::PackedBumpFactor(float strength)
{
    return int32_t(strength * 128.0f);
}

namespace RKGfxEffectSpansDetail {

template <bool Green6>
void BumpPass16(const RKGfxBumpPass& pass)
{
    const float s = RKGfxEffectSpans::ClampStrength(pass.strength);
    ForEachPixel(pass, [s](uint8_t* d, uint8_t t) { BumpPixel16(d, RKGfxEffectSpans::PlainBumpDelta(t, s), Green6); });
}

template <bool Green6>
void BumpSpan16(RKGfxSpanContext* c, RKGfxSpanLine* line, float u, float v, const float* du, const float* dv)
{
    RKGfxPixelBuffer* dest = c->destBits;
    const float s = StrengthOf(c);
    ForEachMapped(c, dest, line, u, v, du, dv, [&](int32_t x, uint8_t t, uint32_t) {
        BumpPixel16(dest->GetPixelAddress(x, line->y), RKGfxEffectSpans::PlainBumpDelta(t, s), Green6);
    });
}

} // namespace RKGfxEffectSpansDetail

void RKGfxEffectSpans::Bump555(const RKGfxBumpPass& pass)
{
    RKGfxEffectSpansDetail::BumpPass16<false>(pass);
}

void RKGfxEffectSpans::Bump565(const RKGfxBumpPass& pass)
{
    RKGfxEffectSpansDetail::BumpPass16<true>(pass);
}

void RKGfxEffectSpans::Bump24(const RKGfxBumpPass& pass)
{
    const float s = ClampStrength(pass.strength);
    RKGfxEffectSpansDetail::ForEachPixel(
        pass, [s](uint8_t* d, uint8_t t) { RKGfxEffectSpansDetail::BumpPixel24(d, PlainBumpDelta(t, s)); });
}

void RKGfxEffectSpans::Bump24Mmx(const RKGfxBumpPass& pass)
{
    const int32_t k = PackedBumpFactor(ClampStrength(pass.strength));
    RKGfxEffectSpansDetail::ForEachPixel(pass, [k](uint8_t* d, uint8_t t) {
        // Arithmetic shift: a negative quotient goes to the next lower integer.
        RKGfxEffectSpansDetail::BumpPixel24(d, ((int32_t(t) - 128) * k) >> 7);
    });
}

void RKGfxEffectSpans::Bump32(const RKGfxBumpPass& pass)
{
    Bump24(pass); // the same three bytes; the walk steps by the destination's pixel size
}

void RKGfxEffectSpans::Bump32Mmx(const RKGfxBumpPass& pass)
{
    const int32_t k = PackedBumpFactor(ClampStrength(pass.strength));
    RKGfxEffectSpansDetail::ForEachPixel(pass, [k](uint8_t* d, uint8_t t) {
        // The fourth byte is kept, as by the plain form.
        RKGfxEffectSpansDetail::BumpPixel24(d, ((int32_t(t) * k) >> 7) - k);
    });
}

RKGfxBumpPassRoutine RKGfxEffectSpans::SelectBumpPass(int32_t depth, bool mmx)
{
    switch (depth) {
    case 15:
        return Bump555;
    case 16:
        return Bump565;
    case 24:
        return mmx ? Bump24Mmx : Bump24;
    case 32:
        return mmx ? Bump32Mmx : Bump32;
    default:
        return nullptr;
    }
}

void RKGfxEffectSpans::AlphaEffectSpan(RKGfxSpanContext* c, RKGfxSpanLine* line, float u, float v, const float* du,
                                       const float* dv)
{
    RKGfxPixelBuffer* dest = c->destAlphaBits;
    RKGfxEffectSpansDetail::ForEachMapped(c, dest, line, u, v, du, dv,
                                          [&](int32_t x, uint8_t texel, uint32_t coverage) {
                                              uint8_t* a = dest->GetPixelAddress(x, line->y);
                                              uint32_t w = coverage == 255 ? texel : (coverage * texel) / 256;
                                              *a = uint8_t((uint32_t(*a) * w) >> 8);
                                          });
}

void RKGfxEffectSpans::BumpSpan555(RKGfxSpanContext* c, RKGfxSpanLine* line, float u, float v, const float* du,
                                   const float* dv)
{
    RKGfxEffectSpansDetail::BumpSpan16<false>(c, line, u, v, du, dv);
}

void RKGfxEffectSpans::BumpSpan565(RKGfxSpanContext* c, RKGfxSpanLine* line, float u, float v, const float* du,
                                   const float* dv)
{
    RKGfxEffectSpansDetail::BumpSpan16<true>(c, line, u, v, du, dv);
}

void RKGfxEffectSpans::BumpSpan24(RKGfxSpanContext* c, RKGfxSpanLine* line, float u, float v, const float* du,
                                  const float* dv)
{
    RKGfxPixelBuffer* dest = c->destBits;
    const float s = RKGfxEffectSpansDetail::StrengthOf(c);
    RKGfxEffectSpansDetail::ForEachMapped(c, dest, line, u, v, du, dv, [&](int32_t x, uint8_t t, uint32_t) {
        RKGfxEffectSpansDetail::BumpPixel24(dest->GetPixelAddress(x, line->y), PlainBumpDelta(t, s));
    });
}

void RKGfxEffectSpans::BumpSpan32(RKGfxSpanContext* c, RKGfxSpanLine* line, float u, float v, const float* du,
                                  const float* dv)
{
    BumpSpan24(c, line, u, v, du, dv); // the same three bytes; the fourth is kept
}

RKGfxSpanRoutine RKGfxEffectSpans::SelectBumpSpan(const RKGfxPixelBuffer* destination)
{
    if (!destination)
        return nullptr;
    switch (destination->BitsPerPixel()) {
    case 16:
        return destination->format.greenMask == 0x7E0 ? BumpSpan565 : BumpSpan555;
    case 24:
        return BumpSpan24;
    case 32:
        return BumpSpan32;
    default:
        return nullptr;
    }
}
