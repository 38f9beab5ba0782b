// Set 3's own routines: alpha blending at 32 bits, eight pixels per step, and
// the over-alpha families at 32 bits four pixels per step with the roundings
// of the MMX set.
#include "rklib2/RKGfxLib2/RKGfxBlitRoutines.h"
#include "rklib2/RKGfxLib2/RKGfxBlitRows.h"
#include "rklib2/RKGfxLib2/RKGfxSimd.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

#include <immintrin.h>

namespace RKGfxBlit {
namespace {

using namespace RKGfxSimd;

// Long opaque runs bypass the cache so that large opaque areas do not
// displace it. Shorter runs (any row of a screen-sized surface) are copied
// normally: streaming them out of a cache-resident target costs more than
// the cache it saves.
constexpr size_t kStreamBytes = 16384;

inline void StreamCopy(uint8_t* d, const uint8_t* s, size_t bytes, bool& streamed)
{
    if (bytes < kStreamBytes) {
        std::memcpy(d, s, bytes);
        return;
    }
    size_t done = 0;
    while (done < bytes && (reinterpret_cast<uintptr_t>(d + done) & 15)) {
        size_t step = std::min<size_t>(4, bytes - done);
        std::memcpy(d + done, s + done, step);
        done += step;
    }
    for (; done + 16 <= bytes; done += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + done),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + done)));
    if (done < bytes)
        std::memcpy(d + done, s + done, bytes - done);
    streamed = true;
}

void Alpha32Sse2(const RKGfxBlitParams* p)
{
    bool streamed = false;
    ForEachRow(p, [&](const Row& r) {
        int32_t i = 0;
        while (r.n - i >= 8) {
            uint64_t a8;
            std::memcpy(&a8, r.sa + i, 8);
            if (a8 == 0) {
                i += 8;
                continue;
            }
            if (a8 == ~uint64_t(0)) {
                int32_t run = 8;
                while (r.n - i - run >= 8) {
                    uint64_t next;
                    std::memcpy(&next, r.sa + i + run, 8);
                    if (next != ~uint64_t(0))
                        break;
                    run += 8;
                }
                StreamCopy(r.d + i * 4, r.s + i * 4, size_t(run) * 4, streamed);
                i += run;
                continue;
            }
            // A mixed group: every pixel with weight a, 255 included.
            __m128i a16 = AlphaWords8(r.sa + i);
            __m128i w0, w1, w2, w3;
            SpreadWeights(a16, w0, w1);
            SpreadWeights(_mm_unpackhi_epi64(a16, a16), w2, w3);
            const __m128i* s = reinterpret_cast<const __m128i*>(r.s + i * 4);
            __m128i* d = reinterpret_cast<__m128i*>(r.d + i * 4);
            __m128i out0 = Blend4x32(_mm_loadu_si128(s), _mm_loadu_si128(d), w0, w1);
            __m128i out1 = Blend4x32(_mm_loadu_si128(s + 1), _mm_loadu_si128(d + 1), w2, w3);
            _mm_storeu_si128(d, out0);
            _mm_storeu_si128(d + 1, out1);
            i += 8;
        }
        AlphaPixels<32, true>(r, i, Blend32KeepTop);
    });
    if (streamed)
        _mm_sfence();
}

// floor(65536 / n) for n in 1..255 (65535 for 1), eight words: the float
// quotient is never within 1/n of the next integer, so truncating it gives
// the floor; 65536 saturates to 65535 through the signed pack of the value
// less 32768.
inline __m128i Reciprocal8(__m128i n16)
{
    const __m128i z = _mm_setzero_si128();
    const __m128 num = _mm_set1_ps(65536.0f);
    const __m128i bias = _mm_set1_epi32(32768);
    __m128i lo = _mm_cvttps_epi32(_mm_div_ps(num, _mm_cvtepi32_ps(_mm_unpacklo_epi16(n16, z))));
    __m128i hi = _mm_cvttps_epi32(_mm_div_ps(num, _mm_cvtepi32_ps(_mm_unpackhi_epi16(n16, z))));
    return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias)),
                         _mm_set1_epi16(int16_t(0x8000)));
}

// Words 0-3 of v spread over the four lanes of each pixel of two pairs.
inline void Spread4(__m128i v, __m128i& lo, __m128i& hi)
{
    __m128i t = _mm_unpacklo_epi16(v, v);
    lo = _mm_unpacklo_epi32(t, t);
    hi = _mm_unpackhi_epi32(t, t);
}

inline __m128i SelectBits(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// One pixel pair of the over step: (x s + (255 - x) ((A d) >> 8)) >> 8 per
// channel (at most 254, kept in the high byte), then times the new alpha's
// reciprocal, >> 8, low byte. A new alpha of 255 (reciprocal 257) leaves
// every such value as it is, so it needs no lane of its own.
inline __m128i OverPair(__m128i s, __m128i d, __m128i x, __m128i A, __m128i r)
{
    const __m128i c255 = _mm_set1_epi16(255);
    __m128i t = _mm_mulhi_epu16(A, d); // A given times 256
    __m128i c = _mm_add_epi16(_mm_mullo_epi16(x, s), _mm_mullo_epi16(_mm_sub_epi16(c255, x), t));
    c = _mm_and_si128(c, _mm_set1_epi16(int16_t(0xFF00)));
    return _mm_and_si128(_mm_mulhi_epu16(c, r), c255);
}

// Four pixels of the over step, fourth bytes 0; x, A and r in words 0-3.
inline __m128i Over4(__m128i S, __m128i D, __m128i x, __m128i A, __m128i r)
{
    const __m128i z = _mm_setzero_si128();
    __m128i xl, xh, Al, Ah, rl, rh;
    Spread4(x, xl, xh);
    Spread4(_mm_slli_epi16(A, 8), Al, Ah);
    Spread4(r, rl, rh);
    __m128i lo = OverPair(_mm_unpacklo_epi8(S, z), _mm_unpacklo_epi8(D, z), xl, Al, rl);
    __m128i hi = OverPair(_mm_unpackhi_epi8(S, z), _mm_unpackhi_epi8(D, z), xh, Ah, rh);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
}

// Eight pixels over a destination with an alpha plane. A source alpha of 0
// leaves the pixel; a destination alpha of 0 (or, without fading, a source
// alpha of 255) takes the source pixel and alpha e = (a scale) >> 8; any
// other goes through the over step with x = e.
template <bool Fade>
inline void OnAlpha8(uint8_t* d, const uint8_t* s, const uint8_t* sa, uint8_t* da, __m128i scale)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    uint64_t a8;
    std::memcpy(&a8, sa, 8);
    if (a8 == 0)
        return;
    __m128i a16 = AlphaWords8(sa), A16 = AlphaWords8(da);
    __m128i e16 = Fade ? _mm_srli_epi16(_mm_mullo_epi16(a16, scale), 8) : a16;
    __m128i* dv = reinterpret_cast<__m128i*>(d);
    const __m128i* sv = reinterpret_cast<const __m128i*>(s);
    __m128i keep = _mm_cmpeq_epi16(a16, z);
    uint64_t A8;
    std::memcpy(&A8, da, 8);
    if (A8 == 0) {
        // Nothing under any of them: copies, alpha e (0 where a is 0).
        __m128i keep0 = _mm_unpacklo_epi16(keep, keep), keep1 = _mm_unpackhi_epi16(keep, keep);
        _mm_storeu_si128(dv, SelectBits(keep0, _mm_loadu_si128(dv), _mm_loadu_si128(sv)));
        _mm_storeu_si128(dv + 1, SelectBits(keep1, _mm_loadu_si128(dv + 1), _mm_loadu_si128(sv + 1)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(da), _mm_packus_epi16(e16, z));
        return;
    }
    __m128i newA = _mm_sub_epi16(
        c255, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, e16), _mm_sub_epi16(c255, A16)), 8));
    __m128i copy = _mm_cmpeq_epi16(A16, z);
    if (!Fade)
        copy = _mm_or_si128(copy, _mm_cmpeq_epi16(a16, c255));
    __m128i r16 = _mm_movemask_epi8(_mm_cmpeq_epi16(newA, c255)) == 0xFFFF ? _mm_set1_epi16(257) : Reciprocal8(newA);

    __m128i S0 = _mm_loadu_si128(sv), S1 = _mm_loadu_si128(sv + 1);
    __m128i D0 = _mm_loadu_si128(dv), D1 = _mm_loadu_si128(dv + 1);
    __m128i over0 = Over4(S0, D0, e16, A16, r16);
    __m128i over1 = Over4(S1, D1, _mm_unpackhi_epi64(e16, e16), _mm_unpackhi_epi64(A16, A16),
                          _mm_unpackhi_epi64(r16, r16));
    __m128i keep0 = _mm_unpacklo_epi16(keep, keep), keep1 = _mm_unpackhi_epi16(keep, keep);
    __m128i copy0 = _mm_unpacklo_epi16(copy, copy), copy1 = _mm_unpackhi_epi16(copy, copy);
    _mm_storeu_si128(dv, SelectBits(keep0, D0, SelectBits(copy0, S0, over0)));
    _mm_storeu_si128(dv + 1, SelectBits(keep1, D1, SelectBits(copy1, S1, over1)));
    __m128i alpha = SelectBits(keep, A16, SelectBits(copy, e16, newA));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(da), _mm_packus_epi16(alpha, z));
}

// The same step on sixteen pixels where the processor has AVX2: each
// 128-bit half of every register holds the words of eight pixels (0-7 in
// the low halves, 8-15 in the high ones), and every colour word goes through
// the eight-pixel step's own operations, so the bytes are the same.
#define RK_AVX2 __attribute__((target("avx2")))

RK_AVX2 inline __m256i Words8x2(const uint8_t* a)
{
    __m256i v = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)));
    return _mm256_unpacklo_epi8(_mm256_permute4x64_epi64(v, 0x50), _mm256_setzero_si256());
}

RK_AVX2 inline void StoreBytes8x2(uint8_t* a, __m256i words)
{
    __m256i b = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, _mm256_setzero_si256()), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a), _mm256_castsi256_si128(b));
}

RK_AVX2 inline __m256i Select256(__m256i mask, __m256i a, __m256i b)
{
    return _mm256_or_si256(_mm256_and_si256(mask, a), _mm256_andnot_si256(mask, b));
}

// The same choice for masks whose every byte is 0 or 255, in one step.
RK_AVX2 inline __m256i Choose256(__m256i mask, __m256i a, __m256i b)
{
    return _mm256_blendv_epi8(b, a, mask);
}

RK_AVX2 inline __m256i Reciprocal16(__m256i n16)
{
    const __m256i z = _mm256_setzero_si256();
    const __m256 num = _mm256_set1_ps(65536.0f);
    const __m256i bias = _mm256_set1_epi32(32768);
    __m256i lo = _mm256_cvttps_epi32(_mm256_div_ps(num, _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(n16, z))));
    __m256i hi = _mm256_cvttps_epi32(_mm256_div_ps(num, _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(n16, z))));
    return _mm256_xor_si256(_mm256_packs_epi32(_mm256_sub_epi32(lo, bias), _mm256_sub_epi32(hi, bias)),
                            _mm256_set1_epi16(int16_t(0x8000)));
}

// Sixteen pixels split into their four fields, one word a pixel: pixels
// 0-7 in the low halves, 8-15 in the high ones, as Words8x2 lays them out.
RK_AVX2 inline void Fields16(const uint8_t* p, __m256i f[4])
{
    const __m256i z = _mm256_setzero_si256();
    const __m256i L0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i L1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i byField =
        _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14,
                         3, 7, 11, 15);
    // Pixels 0-3 with 8-11 and 4-7 with 12-15, each lane's bytes by field.
    const __m256i q0 = _mm256_shuffle_epi8(_mm256_permute2x128_si256(L0, L1, 0x20), byField);
    const __m256i q1 = _mm256_shuffle_epi8(_mm256_permute2x128_si256(L0, L1, 0x31), byField);
    const __m256i f01 = _mm256_unpacklo_epi32(q0, q1), f23 = _mm256_unpackhi_epi32(q0, q1);
    f[0] = _mm256_unpacklo_epi8(f01, z);
    f[1] = _mm256_unpackhi_epi8(f01, z);
    f[2] = _mm256_unpacklo_epi8(f23, z);
    f[3] = _mm256_unpackhi_epi8(f23, z);
}

// The four fields' words (each below 256) back into sixteen pixels.
RK_AVX2 inline void StoreFields16(uint8_t* p, const __m256i f[4])
{
    const __m256i f01 = _mm256_packus_epi16(f[0], f[1]), f23 = _mm256_packus_epi16(f[2], f[3]);
    const __m256i lo = _mm256_unpacklo_epi8(f01, f23), hi = _mm256_unpackhi_epi8(f01, f23);
    const __m256i p0 = _mm256_unpacklo_epi8(lo, hi), p1 = _mm256_unpackhi_epi8(lo, hi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), _mm256_permute2x128_si256(p0, p1, 0x31));
}

template <bool Fade>
RK_AVX2 inline void OnAlpha16(uint8_t* d, const uint8_t* s, const uint8_t* sa, uint8_t* da, int16_t scaleWord)
{
    const __m256i z = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    __m256i a16 = Words8x2(sa), A16 = Words8x2(da);
    __m256i e16 = Fade ? _mm256_srli_epi16(_mm256_mullo_epi16(a16, _mm256_set1_epi16(scaleWord)), 8) : a16;
    __m256i keep = _mm256_cmpeq_epi16(a16, z);
    uint64_t under[2];
    std::memcpy(under, da, 16);
    if ((under[0] | under[1]) == 0) {
        // Nothing under any of them: copies, alpha e (0 where a is 0).
        // Pixels 0-3 and 8-11, then 4-7 and 12-15, put back in memory order.
        __m256i k0 = _mm256_unpacklo_epi16(keep, keep), k1 = _mm256_unpackhi_epi16(keep, keep);
        __m256i* dv = reinterpret_cast<__m256i*>(d);
        const __m256i* sv = reinterpret_cast<const __m256i*>(s);
        __m256i lo = _mm256_permute2x128_si256(k0, k1, 0x20), hi = _mm256_permute2x128_si256(k0, k1, 0x31);
        _mm256_storeu_si256(dv, Select256(lo, _mm256_loadu_si256(dv), _mm256_loadu_si256(sv)));
        _mm256_storeu_si256(dv + 1, Select256(hi, _mm256_loadu_si256(dv + 1), _mm256_loadu_si256(sv + 1)));
        StoreBytes8x2(da, e16);
        return;
    }
    __m256i newA = _mm256_sub_epi16(
        c255, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c255, e16), _mm256_sub_epi16(c255, A16)), 8));
    __m256i copy = _mm256_cmpeq_epi16(A16, z);
    if (!Fade)
        copy = _mm256_or_si256(copy, _mm256_cmpeq_epi16(a16, c255));
    // Over an opaque page every new alpha is 255, whose reciprocal is 257:
    // no division then.
    const bool allOpaque = _mm256_movemask_epi8(_mm256_cmpeq_epi16(newA, c255)) == -1;
    __m256i r16 = allOpaque ? _mm256_set1_epi16(257) : Reciprocal16(newA);
    // Each field of the sixteen pixels as words laid out like the alpha
    // words, so the weights need no spreading: the over step on the three
    // colour fields, then the selections on all four.
    __m256i sf[4], df[4];
    Fields16(s, sf);
    Fields16(d, df);
    const __m256i A8 = _mm256_slli_epi16(A16, 8), ie = _mm256_sub_epi16(c255, e16);
    const __m256i high = _mm256_set1_epi16(int16_t(0xFF00));
    __m256i out[4];
    for (int f = 0; f < 3; ++f) {
        __m256i t = _mm256_mulhi_epu16(A8, df[f]);
        __m256i c = _mm256_add_epi16(_mm256_mullo_epi16(e16, sf[f]), _mm256_mullo_epi16(ie, t));
        // With the reciprocal 257 the product's high word is the sum's high byte.
        __m256i over = allOpaque ? _mm256_srli_epi16(c, 8)
                                 : _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(c, high), r16), c255);
        out[f] = Choose256(keep, df[f], Choose256(copy, sf[f], over));
    }
    out[3] = Choose256(keep, df[3], _mm256_and_si256(copy, sf[3]));
    StoreFields16(d, out);
    StoreBytes8x2(da, Choose256(keep, A16, Choose256(copy, e16, newA)));
}

// The sixteen-pixel steps of a row from pixel i on; answers where it stopped.
template <bool Fade>
RK_AVX2 int32_t OnAlphaRowAvx2(const Row& r, int32_t i, int16_t scaleWord)
{
    for (; r.n - i >= 16; i += 16) {
        uint64_t a[2];
        std::memcpy(a, r.sa + i, 16);
        if ((a[0] | a[1]) == 0)
            continue;
        OnAlpha16<Fade>(r.d + i * 4, r.s + i * 4, r.sa + i, r.da + i, scaleWord);
    }
    _mm256_zeroupper();
    return i;
}

template <bool Fade>
void OnAlpha32Sse2(const RKGfxBlitParams* p)
{
    const int16_t scaleWord = int16_t(Fade ? Opacity(p) + 1 : 256);
    const __m128i scale = _mm_set1_epi16(scaleWord);
    const bool wide = (RKCpuGetExtensions() & RK_CPU_EXT_AVX2) != 0;
    // Short rows of large surfaces lie a page or more apart, where the
    // prefetchers do not follow: the start of the row a few rows on is asked
    // for while this one blends (only addresses inside the four planes).
    constexpr int32_t kAhead = 3;
    const int32_t rows = p->clipRect.bottom - p->clipRect.top;
    const ptrdiff_t ahead = rows > kAhead && p->clipRect.right - p->clipRect.left <= 64 ? kAhead : 0;
    const ptrdiff_t dStep = ptrdiff_t(p->destination->GetPitch()) * ahead,
                    sStep = ptrdiff_t(p->source->GetPitch()) * ahead,
                    saStep = ptrdiff_t(p->sourceAlpha->GetPitch()) * ahead,
                    daStep = ptrdiff_t(p->destinationAlpha->GetPitch()) * ahead;
    int32_t row = 0;
    ForEachRow(p, [&](const Row& r) {
        if (ahead && ++row + ahead <= rows) {
            for (int32_t b = 0; b < r.n * 4; b += 64) {
                _mm_prefetch(reinterpret_cast<const char*>(r.s + sStep + b), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(r.d + dStep + b), _MM_HINT_T0);
            }
            _mm_prefetch(reinterpret_cast<const char*>(r.sa + saStep), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(r.da + daStep), _MM_HINT_T0);
        }
        int32_t i = wide ? OnAlphaRowAvx2<Fade>(r, 0, scaleWord) : 0;
        for (; r.n - i >= 8; i += 8)
            OnAlpha8<Fade>(r.d + i * 4, r.s + i * 4, r.sa + i, r.da + i, scale);
        int32_t left = r.n - i;
        if (left == 0)
            return;
        // The last one to seven pixels through the same step on a padded
        // copy (source alpha 0 past the row leaves the padding alone).
        uint8_t d[32] = {}, s[32] = {}, sa[8] = {}, da[8] = {};
        std::memcpy(d, r.d + i * 4, size_t(left) * 4);
        std::memcpy(s, r.s + i * 4, size_t(left) * 4);
        std::memcpy(sa, r.sa + i, size_t(left));
        std::memcpy(da, r.da + i, size_t(left));
        OnAlpha8<Fade>(d, s, sa, da, scale);
        std::memcpy(r.d + i * 4, d, size_t(left) * 4);
        std::memcpy(r.da + i, da, size_t(left));
    });
}

} // namespace
} // namespace RKGfxBlit

void BlitAlpha32Sse2(const RKGfxBlitParams* p)
{
    RKGfxBlit::RunGuarded(RKGfxBlit::Alpha32Sse2, p, {32, true, false});
}

void BlitAlphaOnAlpha32Sse2(const RKGfxBlitParams* p)
{
    RKGfxBlit::RunGuarded(RKGfxBlit::OnAlpha32Sse2<false>, p, {32, true, true});
}

void BlitAlphaFadeOnAlpha32Sse2(const RKGfxBlitParams* p)
{
    RKGfxBlit::RunGuarded(RKGfxBlit::OnAlpha32Sse2<true>, p, {32, true, true});
}
