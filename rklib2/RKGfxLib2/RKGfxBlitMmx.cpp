// Set 2 of the blit table: the blend families with the roundings of the MMX
// set. The four-pixel paths that matter for speed use SSE2 instructions;
// their results are those of the MMX forms, pixel for pixel.
#include "rklib2/RKGfxLib2/RKGfxBlitRoutines.h"
#include "rklib2/RKGfxLib2/RKGfxBlitRows.h"
#include "rklib2/RKGfxLib2/RKGfxSimd.h"
#include "rklib2/RKGfxLib2/RKReciprocalTable.h"

namespace RKGfxBlit {
namespace {

using namespace RKGfxSimd;

inline bool Aligned8(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 7) == 0;
}

// The row structure of the 24-, 16- and 15-bit routines: single pixels until
// the destination is 8-byte aligned with more than (or, with atLeast, at
// least) four pixels left, then every complete group of four, then the rest
// singly.
template <int Bytes, class Single, class Groups>
inline void AlignedRow(const Row& r, bool atLeast, Single single, Groups groups)
{
    int32_t i = 0;
    while (i < r.n) {
        int32_t left = r.n - i;
        if (Aligned8(r.d + i * Bytes) && (atLeast ? left >= 4 : left > 4)) {
            int32_t count = left / 4;
            groups(i, count);
            i += count * 4;
            for (; i < r.n; ++i)
                single(i);
            return;
        }
        single(i);
        ++i;
    }
}

// ---- 32 bits ---------------------------------------------------------------

inline void Blend4Store32(uint8_t* d, const uint8_t* s, __m128i w4)
{
    __m128i wlo, whi;
    SpreadWeights(w4, wlo, whi);
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Blend4x32(sv, dv, wlo, whi));
}

void Alpha32(const RKGfxBlitParams* p)
{
    ForEachRow(p, [](const Row& r) {
        int32_t i = 0;
        while (r.n - i >= 4) {
            uint32_t a4 = LoadAlpha4(r.sa + i);
            if (a4 == 0) {
                i += 4;
            } else if (a4 == 0xFFFFFFFFu) {
                int32_t run = 4;
                while (r.n - i - run >= 4 && LoadAlpha4(r.sa + i + run) == 0xFFFFFFFFu)
                    run += 4;
                std::memcpy(r.d + i * 4, r.s + i * 4, size_t(run) * 4);
                i += run;
            } else {
                Blend4Store32(r.d + i * 4, r.s + i * 4, Raise255(AlphaWords4(a4)));
                i += 4;
            }
        }
        AlphaPixels<32, true>(r, i, Blend32KeepTop);
    });
}

// Every pixel: colour channels blended with the opacity, fourth byte kept.
void Fade32(const RKGfxBlitParams* p)
{
    uint32_t w = Opacity(p);
    __m128i w4 = _mm_set1_epi16(int16_t(w));
    __m128i wlo, whi;
    SpreadWeights(w4, wlo, whi);
    ForEachRow(p, [&](const Row& r) {
        int32_t i = 0;
        for (; r.n - i >= 4; i += 4) {
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.s + i * 4));
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.d + i * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(r.d + i * 4), Blend4x32(sv, dv, wlo, whi));
        }
        for (; i < r.n; ++i)
            Store<32>(r.d + i * 4, Blend32KeepTop(Load<32>(r.s + i * 4), Load<32>(r.d + i * 4), w));
    });
}

// Colour channels blended with e = a (op + 1) / 256, fourth byte kept; a
// transparent group is skipped, which leaves the same pixels.
void AlphaFade32(const RKGfxBlitParams* p)
{
    uint32_t scale = Opacity(p) + 1;
    __m128i sc = _mm_set1_epi16(int16_t(scale));
    ForEachRow(p, [&](const Row& r) {
        int32_t i = 0;
        while (r.n - i >= 4) {
            uint32_t a4 = LoadAlpha4(r.sa + i);
            if (a4 != 0)
                Blend4Store32(r.d + i * 4, r.s + i * 4, _mm_srli_epi16(_mm_mullo_epi16(AlphaWords4(a4), sc), 8));
            i += 4;
        }
        for (; i < r.n; ++i)
            AlphaFadePixel<32>(r, i, scale, Blend32KeepTop);
    });
}

// ---- 24 bits ---------------------------------------------------------------

void Alpha24(const RKGfxBlitParams* p)
{
    ForEachRow(p, [](const Row& r) {
        auto single = [&](int32_t i) { AlphaPixel<24, true>(r, i, Blend255<24>); };
        auto groups = [&](int32_t i, int32_t count) {
            for (int32_t g = 0; g < count; ++g, i += 4) {
                uint32_t a4 = LoadAlpha4(r.sa + i);
                if (a4 == 0)
                    continue;
                if (a4 == 0xFFFFFFFFu) {
                    std::memcpy(r.d + i * 3, r.s + i * 3, 12);
                    continue;
                }
                for (int32_t k = i; k < i + 4; ++k) {
                    uint32_t w = r.sa[k] == 255 ? 256 : r.sa[k];
                    Store<24>(r.d + k * 3, Blend<24>(Load<24>(r.s + k * 3), Load<24>(r.d + k * 3), w));
                }
            }
        };
        AlignedRow<3>(r, false, single, groups);
    });
}

// Weight op + 1 in both paths: the same pixels as the plain form.
void Fade24(const RKGfxBlitParams* p)
{
    uint32_t w = Opacity(p) + 1;
    ForEachRow(p, [w](const Row& r) {
        for (int32_t i = 0; i < r.n; ++i)
            Store<24>(r.d + i * 3, Blend<24>(Load<24>(r.s + i * 3), Load<24>(r.d + i * 3), w));
    });
}

void AlphaFade24(const RKGfxBlitParams* p)
{
    uint32_t scale = Opacity(p) + 1;
    ForEachRow(p, [scale](const Row& r) {
        auto single = [&](int32_t i) {
            AlphaFadePixel<24>(r, i, scale, [](uint32_t S, uint32_t D, uint32_t e) { return Blend<24>(S, D, e + 1); });
        };
        auto groups = [&](int32_t i, int32_t count) {
            for (int32_t g = 0; g < count; ++g, i += 4) {
                if (LoadAlpha4(r.sa + i) == 0)
                    continue;
                uint32_t e[4];
                bool opaque = true;
                for (int32_t k = 0; k < 4; ++k) {
                    e[k] = (r.sa[i + k] * scale) >> 8;
                    opaque = opaque && e[k] == 255;
                }
                if (opaque) {
                    std::memcpy(r.d + i * 3, r.s + i * 3, 12);
                    continue;
                }
                for (int32_t k = 0; k < 4; ++k)
                    Store<24>(r.d + (i + k) * 3,
                              Blend<24>(Load<24>(r.s + (i + k) * 3), Load<24>(r.d + (i + k) * 3), e[k]));
            }
        };
        AlignedRow<3>(r, true, single, groups);
    });
}

// ---- 16 and 15 bits --------------------------------------------------------

// Two groups of four 16-bit pixels, or with two false one group in the low
// half.
inline __m128i LoadGroups16(const uint8_t* p, bool two)
{
    return two ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
               : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

inline void StoreGroups16(uint8_t* p, __m128i v, bool two)
{
    if (two)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    else
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

// The alpha bytes of two groups of four (lo first) widened to words.
inline __m128i AlphaWords2x4(uint32_t lo, uint32_t hi)
{
    return _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int32_t(hi), int32_t(lo)), _mm_setzero_si128());
}

// Per 4-pixel group: all-ones lanes where the group's alpha word is w.
inline __m128i GroupMask(uint32_t lo, uint32_t hi, uint32_t w)
{
    return _mm_set_epi64x(hi == w ? -1 : 0, lo == w ? -1 : 0);
}

template <int Depth>
void Alpha16(const RKGfxBlitParams* p)
{
    constexpr bool Is565 = Depth == 16;
    ForEachRow(p, [](const Row& r) {
        auto single = [&](int32_t i) {
            AlphaPixel<Depth, true>(r, i, [](uint32_t S, uint32_t D, uint32_t a) { return Blend<Depth>(S, D, a + 1); });
        };
        auto groups = [&](int32_t i, int32_t count) {
            // Two groups of four per step; a lone last group is padded with
            // a transparent one, which writes nothing.
            for (; count > 0; count -= 2, i += 8) {
                uint32_t lo = LoadAlpha4(r.sa + i), hi = count > 1 ? LoadAlpha4(r.sa + i + 4) : 0;
                if ((lo | hi) == 0)
                    continue;
                if (lo == 0xFFFFFFFFu && (hi == 0xFFFFFFFFu || count == 1)) {
                    std::memcpy(r.d + i * 2, r.s + i * 2, count > 1 ? 16 : 8);
                    continue;
                }
                __m128i a16 = AlphaWords2x4(lo, hi);
                __m128i w = Is565 ? Raise255(a16) : a16;
                __m128i s = LoadGroups16(r.s + i * 2, count > 1), d = LoadGroups16(r.d + i * 2, count > 1);
                __m128i out = Blend16<Is565>(s, d, w);
                // Uniform groups: transparent ones stay, opaque ones are copied.
                out = Select(GroupMask(lo, hi, 0), d, out);
                out = Select(GroupMask(lo, hi, 0xFFFFFFFFu), s, out);
                StoreGroups16(r.d + i * 2, out, count > 1);
            }
        };
        AlignedRow<2>(r, false, single, groups);
    });
}

template <int Depth>
void Fade16(const RKGfxBlitParams* p)
{
    constexpr bool Is565 = Depth == 16;
    uint32_t op = Opacity(p);
    __m128i w = _mm_set1_epi16(int16_t(op));
    ForEachRow(p, [&](const Row& r) {
        auto single = [&](int32_t i) {
            if (op == 0)
                return;
            if (op == 255)
                CopyPixel<Depth>(r.d + i * 2, r.s + i * 2);
            else
                Store<Depth>(r.d + i * 2, Blend<Depth>(Load<Depth>(r.s + i * 2), Load<Depth>(r.d + i * 2), op + 1));
        };
        auto groups = [&](int32_t i, int32_t count) {
            for (; count > 0; count -= 2, i += 8) {
                __m128i s = LoadGroups16(r.s + i * 2, count > 1), d = LoadGroups16(r.d + i * 2, count > 1);
                StoreGroups16(r.d + i * 2, Blend16<Is565>(s, d, w), count > 1);
            }
        };
        AlignedRow<2>(r, false, single, groups);
    });
}

template <int Depth>
void AlphaFade16(const RKGfxBlitParams* p)
{
    constexpr bool Is565 = Depth == 16;
    uint32_t scale = Opacity(p) + 1;
    __m128i sc = _mm_set1_epi16(int16_t(scale));
    ForEachRow(p, [&](const Row& r) {
        auto single = [&](int32_t i) { AlphaFadePixel<Depth>(r, i, scale, Blend<Depth>); };
        auto groups = [&](int32_t i, int32_t count) {
            for (; count > 0; count -= 2, i += 8) {
                uint32_t lo = LoadAlpha4(r.sa + i), hi = count > 1 ? LoadAlpha4(r.sa + i + 4) : 0;
                if ((lo | hi) == 0)
                    continue;
                __m128i w = _mm_srli_epi16(_mm_mullo_epi16(AlphaWords2x4(lo, hi), sc), 8);
                __m128i s = LoadGroups16(r.s + i * 2, count > 1), d = LoadGroups16(r.d + i * 2, count > 1);
                StoreGroups16(r.d + i * 2, Select(GroupMask(lo, hi, 0), d, Blend16<Is565>(s, d, w)), count > 1);
            }
        };
        AlignedRow<2>(r, false, single, groups);
    });
}

// ---- Over families, every depth --------------------------------------------

template <int Depth>
struct Channels {
    uint32_t b, g, r;
};

template <int Depth>
inline Channels<Depth> Widen(uint32_t P)
{
    if constexpr (Depth == 15)
        return {(P & 0x1F) << 3, ((P >> 5) & 0x1F) << 3, ((P >> 10) & 0x1F) << 3};
    else if constexpr (Depth == 16)
        return {(P & 0x1F) << 3, ((P >> 5) & 0x3F) << 2, ((P >> 11) & 0x1F) << 3};
    else
        return {P & 0xFF, (P >> 8) & 0xFF, (P >> 16) & 0xFF};
}

template <int Depth>
inline uint32_t Narrow(uint32_t b, uint32_t g, uint32_t r)
{
    if constexpr (Depth == 15)
        return (b >> 3) | (g >> 3) << 5 | (r >> 3) << 10;
    else if constexpr (Depth == 16)
        return (b >> 3) | (g >> 2) << 5 | (r >> 3) << 11;
    else
        return b | g << 8 | r << 16;
}

template <int Depth>
inline void OverMmx(uint8_t* d, const uint8_t* s, uint8_t* da, uint32_t x)
{
    uint32_t A = *da;
    uint32_t newA = 255 - ((255 - x) * (255 - A)) / 256;
    Channels<Depth> sc = Widen<Depth>(Load<Depth>(s)), dc = Widen<Depth>(Load<Depth>(d));
    uint32_t r = RKReciprocalTable[newA];
    auto mix = [&](uint32_t sv, uint32_t dv) {
        uint32_t c = (x * sv + (255 - x) * ((A * dv) / 256)) / 256;
        if (newA != 255)
            c = ((c * r) / 256) & 0xFF;
        return c;
    };
    Store<Depth>(d, Narrow<Depth>(mix(sc.b, dc.b), mix(sc.g, dc.g), mix(sc.r, dc.r)));
    *da = uint8_t(newA);
}

template <int Depth>
void AlphaOnAlpha(const RKGfxBlitParams* p)
{
    constexpr int B = Px<Depth>::bytes;
    ForEachRow(p, [](const Row& r) {
        for (int32_t i = 0; i < r.n; ++i) {
            uint32_t a = r.sa[i];
            if (a == 0)
                continue;
            if (a == 255 || r.da[i] == 0) {
                CopyPixel<Depth>(r.d + i * B, r.s + i * B);
                r.da[i] = uint8_t(a);
            } else {
                OverMmx<Depth>(r.d + i * B, r.s + i * B, r.da + i, a);
            }
        }
    });
}

template <int Depth>
void AlphaFadeOnAlpha(const RKGfxBlitParams* p)
{
    AlphaFadeOnAlphaWalk<Depth, OverMmx<Depth>>(p);
}

} // namespace
} // namespace RKGfxBlit

using namespace RKGfxBlit;

void BlitAlpha15Mmx(const RKGfxBlitParams* p) { RunGuarded(Alpha16<15>, p, {15, true, false}); }
void BlitAlpha16Mmx(const RKGfxBlitParams* p) { RunGuarded(Alpha16<16>, p, {16, true, false}); }
void BlitAlpha24Mmx(const RKGfxBlitParams* p) { RunGuarded(Alpha24, p, {24, true, false}); }
void BlitAlpha32Mmx(const RKGfxBlitParams* p) { RunGuarded(Alpha32, p, {32, true, false}); }

void BlitFade15Mmx(const RKGfxBlitParams* p) { RunGuarded(Fade16<15>, p, {15, false, false}); }
void BlitFade16Mmx(const RKGfxBlitParams* p) { RunGuarded(Fade16<16>, p, {16, false, false}); }
void BlitFade24Mmx(const RKGfxBlitParams* p) { RunGuarded(Fade24, p, {24, false, false}); }
void BlitFade32Mmx(const RKGfxBlitParams* p) { RunGuarded(Fade32, p, {32, false, false}); }

void BlitAlphaFade15Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaFade16<15>, p, {15, true, false}); }
void BlitAlphaFade16Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaFade16<16>, p, {16, true, false}); }
void BlitAlphaFade24Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaFade24, p, {24, true, false}); }
void BlitAlphaFade32Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaFade32, p, {32, true, false}); }

void BlitAlphaOnAlpha15Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaOnAlpha<15>, p, {15, true, true}); }
void BlitAlphaOnAlpha16Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaOnAlpha<16>, p, {16, true, true}); }
void BlitAlphaOnAlpha24Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaOnAlpha<24>, p, {24, true, true}); }
void BlitAlphaOnAlpha32Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaOnAlpha<32>, p, {32, true, true}); }

void BlitAlphaFadeOnAlpha15Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaFadeOnAlpha<15>, p, {15, true, true}); }
void BlitAlphaFadeOnAlpha16Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaFadeOnAlpha<16>, p, {16, true, true}); }
void BlitAlphaFadeOnAlpha24Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaFadeOnAlpha<24>, p, {24, true, true}); }
void BlitAlphaFadeOnAlpha32Mmx(const RKGfxBlitParams* p) { RunGuarded(AlphaFadeOnAlpha<32>, p, {32, true, true}); }
