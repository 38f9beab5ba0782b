#include "rklib2/RKGfxLib2/RKGfxColourSpans.h"

#include <immintrin.h>

#include <cstring>
#include <initializer_list>

#include "rklib2/RKGfxLib2/RKGfxBlitRows.h"
#include "rklib2/RKGfxLib2/RKGfxMaskPaint32.h"
#include "rklib2/RKGfxLib2/RKReciprocalTable.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace RKGfxColourSpansDetail {

// The channel masks and size of a pixel, and its load and store, are the
// blit routines'.
template <int Depth>
struct Layout {
    static constexpr uint32_t lo = RKGfxBlit::Px<Depth>::mb, mid = RKGfxBlit::Px<Depth>::mg,
                              hi = RKGfxBlit::Px<Depth>::mr;
    static constexpr int bytes = RKGfxBlit::Px<Depth>::bytes;
};
using RKGfxBlit::Load;
using RKGfxBlit::Store;

template <int Depth>
inline uint32_t Blend(uint32_t c, uint32_t d, uint32_t a)
{
    using L = Layout<Depth>;
    uint32_t na = a ^ 255u;
    uint32_t wl = (c & L::lo) * a + (d & L::lo) * na;
    uint32_t wm = (c & L::mid) * a + (d & L::mid) * na;
    uint32_t wh = (c & L::hi) * a + (d & L::hi) * na;
    return ((wl & (L::lo << 8)) | (wm & (L::mid << 8)) | (wh & (L::hi << 8))) >> 8;
}

// Composites C with weight s over pixel d whose alpha byte is *da.
template <int Depth>
inline uint32_t Over(uint32_t c, uint32_t d, uint8_t* da, uint32_t s)
{
    using L = Layout<Depth>;
    uint32_t a = *da;
    if (a == 0) {
        *da = uint8_t(s);
        return c;
    }
    if (s == 255) {
        *da = 255;
        return c;
    }
    uint32_t ns = s ^ 255u;
    uint32_t out = s + ((ns * a + 255u) >> 8);
    uint32_t wl = (c & L::lo) * s + ns * (((d & L::lo) * a) >> 8);
    uint32_t wm = (c & L::mid) * s + ns * (((d & L::mid) * a) >> 8);
    uint32_t wh = (c & L::hi) * s + ns * (((d & L::hi) * a) >> 8);
    *da = uint8_t(out);
    if (out == 255)
        return ((wl & (L::lo << 8)) | (wm & (L::mid << 8)) | (wh & (L::hi << 8))) >> 8;
    uint32_t r = RKReciprocalTable[out & 255];
    return (((wl * r) >> 16) & L::lo) | (((wm * r) >> 16) & L::mid) | (((wh >> 16) * r) & L::hi);
}

// Runs of one alpha value: 8 bytes a store, then byte by byte.
template <int Form>
inline void FillAlpha(uint8_t* a, int32_t n, uint8_t value)
{
    if constexpr (Form == 1) {
        __m128i v = _mm_set1_epi8(static_cast<char>(value));
        for (; n >= 8; n -= 8, a += 8)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(a), v);
    } else {
        uint32_t w = value * 0x01010101u;
        for (; n >= 8; n -= 8, a += 8) {
            std::memcpy(a, &w, 4);
            std::memcpy(a + 4, &w, 4);
        }
    }
    for (; n > 0; --n)
        *a++ = value;
}

// Long runs take 32-byte stores where the processor has AVX2 (the bytes
// are those of the 16-byte stores).
// The feature word is read once.
inline bool WideStores()
{
    static const bool wide = (RKCpuGetExtensions() & RK_CPU_EXT_AVX2) != 0;
    return wide;
}

// From a 16-byte aligned p, 128 bytes a step while they remain.
__attribute__((target("avx2"))) inline void FillAligned256(uint8_t*& pointer, int32_t& count, uint32_t w,
                                                            int32_t perStore)
{
    // Locals, so the stores need not reload the pointer and count.
    uint8_t* p = pointer;
    int32_t n = count;
    const __m256i v = _mm256_set1_epi32(static_cast<int>(w));
    if ((reinterpret_cast<uintptr_t>(p) & 31) != 0) {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
        p += 16;
        n -= perStore;
    }
    for (; n >= 8 * perStore; n -= 8 * perStore, p += 128) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + 32), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + 64), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + 96), v);
    }
    pointer = p;
    count = n;
}

// The start of a long run of 2- or 4-byte pixels whose word (two or one
// pixels) is w, in aligned 64-byte steps; p and n are moved past what is
// written. The pixels are all alike, so the bytes are those of any other
// store order.
template <int Bytes>
inline void FillAligned(uint8_t*& p, int32_t& n, uint32_t w)
{
    constexpr int32_t kPerStore = 16 / Bytes;
    if (n < 8 * kPerStore || (reinterpret_cast<uintptr_t>(p) & (Bytes - 1)) != 0)
        return;
    for (; (reinterpret_cast<uintptr_t>(p) & 15) != 0; p += Bytes, --n)
        std::memcpy(p, &w, Bytes);
    if (n >= 64 * kPerStore && WideStores())
        FillAligned256(p, n, w, kPerStore);
    const __m128i v = _mm_set1_epi32(static_cast<int>(w));
    for (; n >= 4 * kPerStore; n -= 4 * kPerStore, p += 64) {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(p + 16), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(p + 32), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(p + 48), v);
    }
    for (; n >= kPerStore; n -= kPerStore, p += 16)
        _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
}

// A solid run of n pixels of C.
template <int Depth, int Form>
inline void FillColour(uint8_t* p, int32_t n, uint32_t c)
{
    if constexpr (Depth == 15 || Depth == 16) {
        uint32_t w = (c & 0xFFFF) | (c << 16);
        FillAligned<2>(p, n, w);
        // Long runs take 16-byte stores; the bytes are the same.
        if (n >= 16) {
            __m128i v = _mm_set1_epi32(static_cast<int>(w));
            for (; n >= 8; n -= 8, p += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        }
        for (; n >= 4; n -= 4, p += 8) {
            std::memcpy(p, &w, 4);
            std::memcpy(p + 4, &w, 4);
        }
        for (; n > 0; --n, p += 2)
            Store<Depth>(p, c);
    } else if constexpr (Depth == 24) {
        c &= 0xFFFFFF;
        uint32_t w0 = c | (c << 24);
        uint32_t w1 = (c >> 8) | (c << 16);
        uint32_t w2 = (c << 8) | (c >> 16);
        for (; n >= 4; n -= 4, p += 12) {
            std::memcpy(p, &w0, 4);
            std::memcpy(p + 4, &w1, 4);
            std::memcpy(p + 8, &w2, 4);
        }
        for (; n > 0; --n, p += 3)
            Store<24>(p, c);
    } else if constexpr (Form == 1) {
        FillAligned<4>(p, n, c);
        if (n >= 16) {
            __m128i v = _mm_set1_epi32(static_cast<int>(c));
            for (; n >= 4; n -= 4, p += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        }
        if (n > 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0) {
            Store<32>(p, c);
            p += 4;
            --n;
        }
        __m128i v = _mm_set1_epi32(static_cast<int>(c));
        for (; n >= 16; n -= 16, p += 64) {
            for (int k = 0; k < 8; ++k)
                _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 8 * k), v);
        }
        for (; n >= 2; n -= 2, p += 8)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        if (n > 0)
            Store<32>(p, c);
    } else {
        for (; n > 0; --n, p += 4)
            Store<32>(p, c);
    }
}

// A run of n 32-bit pixels blended with C at weight a as Blend does it,
// four pixels a step: c a + d (255 - a) fits a 16-bit lane.
inline void BlendRun32(uint8_t*& p, int32_t& n, uint32_t c, uint32_t a)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i ca = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c)), z),
                                       _mm_set1_epi16(static_cast<int16_t>(a)));
    const __m128i na = _mm_set1_epi16(static_cast<int16_t>(a ^ 255u));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    for (; n >= 4; n -= 4, p += 16) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i lo = _mm_srli_epi16(_mm_add_epi16(ca, _mm_mullo_epi16(_mm_unpacklo_epi8(d, z), na)), 8);
        __m128i hi = _mm_srli_epi16(_mm_add_epi16(ca, _mm_mullo_epi16(_mm_unpackhi_epi8(d, z), na)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
    }
}

// Four 32-bit pixels under four coverages, each as Blend<32> gives it, with
// full coverage storing c and none leaving the pixel: the same bytes as the
// pixel-by-pixel walk.
inline void BlendCoverage4x32(uint8_t* p, uint32_t coverage, uint32_t c)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i cov16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(coverage)), z);
    const __m128i colour = _mm_set1_epi32(static_cast<int>(c));
    RKGfxBlendFour32<true>(p, _mm_unpacklo_epi16(cov16, cov16), _mm_unpacklo_epi8(colour, z), colour);
}

// Bytes equal to value from the start, 4 at a time while 4 remain.
inline int32_t CountRun(const uint8_t* c, int32_t n, uint8_t value)
{
    int32_t k = 0;
    const uint32_t word = value * 0x01010101u;
    while (n - k >= 4) {
        uint32_t w;
        std::memcpy(&w, c + k, 4);
        if (w != word)
            break;
        k += 4;
    }
    while (k < n && c[k] == value)
        ++k;
    return k;
}

// One span of a line at destination d (and alpha a), n > 0 pixels of kind
// 1 or 2.
template <int Mode, int Depth, int Form>
inline void ColourSpanAt(const RKGfxColourSpanContext* ctx, const RKGfxSpanLine* line, const RKGfxSpan& span,
                         int32_t n, uint8_t* d, uint8_t* a)
{
    constexpr int B = Layout<Depth>::bytes;
    const uint32_t C = ctx->colourPixel;
    const uint32_t o = ctx->opacity;
    if (span.kind == 1) {
        if constexpr (Mode == 0) {
            FillColour<Depth, Form>(d, n, C);
        } else if constexpr (Mode == 1 || Mode == 2) {
            FillColour<Depth, Form>(d, n, C);
            FillAlpha<Form>(a, n, 255);
        } else if constexpr (Mode == 3) {
            if (o == 255) {
                FillColour<Depth, Form>(d, n, C);
            } else {
                if constexpr (Depth == 32 && Form == 1)
                    BlendRun32(d, n, C, o);
                for (int32_t k = 0; k < n; ++k, d += B)
                    Store<Depth>(d, Blend<Depth>(C, Load<Depth>(d), o));
            }
        } else if constexpr (Mode == 4) {
            if (o == 255) {
                FillColour<Depth, Form>(d, n, C);
                FillAlpha<Form>(a, n, 255);
            } else if (o != 0) {
                for (int32_t k = 0; k < n; ++k, d += B, ++a)
                    Store<Depth>(d, Over<Depth>(C, Load<Depth>(d), a, o));
            }
        } else {
            FillColour<Depth, Form>(d, n, C);
            FillAlpha<Form>(a, n, uint8_t(o));
        }
        return;
    }

    const uint8_t* cov = line->CoverageAt(span.x0);
    if constexpr (Mode == 3 || Mode == 4) {
        for (int32_t k = 0; k < n; ++k, d += B) {
            uint32_t s = (uint32_t(cov[k]) * o) >> 8;
            if (s == 0) {
                if constexpr (Mode == 4)
                    ++a;
                continue;
            }
            if constexpr (Mode == 3) {
                Store<Depth>(d, Blend<Depth>(C, Load<Depth>(d), s));
            } else {
                Store<Depth>(d, Over<Depth>(C, Load<Depth>(d), a, s));
                ++a;
            }
        }
        return;
    }
    if constexpr (Mode == 0 && Depth == 32 && Form == 1) {
        // Long coverage runs go the mask paint's way, sixteen or more
        // coverages a step; the short spans of small shapes keep the walk.
        if (n >= 16) {
            RKGfxPaintMaskRow32(d, cov, n, C, 255, false);
            return;
        }
    }
    int32_t k = 0;
    while (k < n) {
        // Edges of antialiased shapes: four mixed coverages at once.
        if constexpr (Mode == 0 && Depth == 32 && Form == 1) {
            if (n - k >= 4) {
                uint32_t four;
                std::memcpy(&four, cov + k, 4);
                if (four != 0 && four != 0xFFFFFFFFu && (four & 0xFF) != 0 && (four & 0xFF) != 0xFF) {
                    BlendCoverage4x32(d + k * B, four, C);
                    k += 4;
                    continue;
                }
            }
        }
        int32_t zeros = CountRun(cov + k, n - k, 0);
        if (zeros > 0) {
            k += zeros;
            continue;
        }
        int32_t full = CountRun(cov + k, n - k, 255);
        if (full > 0) {
            FillColour<Depth, Form>(d + k * B, full, C);
            if constexpr (Mode == 1 || Mode == 2)
                FillAlpha<Form>(a + k, full, 255);
            else if constexpr (Mode == 5)
                FillAlpha<Form>(a + k, full, uint8_t(o));
            k += full;
            continue;
        }
        uint32_t c = cov[k];
        uint8_t* p = d + k * B;
        if constexpr (Mode == 0) {
            Store<Depth>(p, Blend<Depth>(C, Load<Depth>(p), c));
        } else if constexpr (Mode == 1) {
            Store<Depth>(p, Over<Depth>(C, Load<Depth>(p), a + k, c));
        } else if constexpr (Mode == 2) {
            Store<Depth>(p, C);
            a[k] = uint8_t(c);
        } else {
            uint32_t s = (c * o) >> 8;
            if (s != 0) {
                Store<Depth>(p, C);
                a[k] = uint8_t(s);
            }
        }
        ++k;
    }
}

template <int Mode, int Depth, int Form>
void ColourSpan(void* user, RKGfxSpanLine* line)
{
    constexpr bool kAlpha = Mode == 1 || Mode == 2 || Mode == 4 || Mode == 5;
    auto* ctx = static_cast<RKGfxColourSpanContext*>(user);
    const int32_t y = line->y;
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& span = line->spans[i];
        const int32_t n = span.x1 - span.x0;
        if (n < 0)
            return;
        if (n == 0 || (span.kind != 1 && span.kind != 2))
            continue;
        uint8_t* d = ctx->destBits->GetPixelAddress(span.x0, y);
        uint8_t* a = kAlpha ? ctx->alphaBits->GetPixelAddress(span.x0, y) : nullptr;
        // A shape's edge moves little from row to row: the pixels its next
        // row blends are asked for now, not waited on then.
        if (span.kind == 2)
            __builtin_prefetch(d + ctx->destBits->pitch, 1);
        ColourSpanAt<Mode, Depth, Form>(ctx, line, span, n, d, a);
    }
}

// A narrow run of one colour (and one alpha byte) down rows of 32-bit
// pixels, 4 to 16 pixels wide: overlapping stores from both ends, every
// pixel the same, so the bytes are FillColour's and FillAlpha's.
inline void FillNarrowRows32(uint8_t* d, ptrdiff_t pitch, uint8_t* a, ptrdiff_t alphaPitch, int32_t n, int32_t rows,
                             uint32_t c, uint8_t alpha)
{
    const __m128i v = _mm_set1_epi32(static_cast<int>(c));
    const ptrdiff_t end = 4 * ptrdiff_t(n);
    const uint64_t word = 0x0101010101010101ull * alpha;
    for (int32_t r = 0; r < rows; ++r, d += pitch) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + end - 16), v);
        if (n > 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + end - 32), v);
        }
    }
    if (!a)
        return;
    for (int32_t r = 0; r < rows; ++r, a += alphaPitch) {
        if (n >= 8) {
            std::memcpy(a, &word, 8);
            std::memcpy(a + n - 8, &word, 8);
        } else {
            std::memcpy(a, &word, 4);
            std::memcpy(a + n - 4, &word, 4);
        }
    }
}

// Span by span, each down its rows: rows never share bytes, and within a
// row the spans come in the line's order, so the bytes are those of the
// row-by-row calls.
template <int Mode, int Depth, int Form>
void ColourSpanRows(void* user, RKGfxSpanLine* line, int32_t rows)
{
    constexpr bool kAlpha = Mode == 1 || Mode == 2 || Mode == 4 || Mode == 5;
    auto* ctx = static_cast<RKGfxColourSpanContext*>(user);
    const int32_t y = line->y;
    const ptrdiff_t pitch = ctx->destBits->pitch;
    const ptrdiff_t alphaPitch = kAlpha ? ctx->alphaBits->pitch : 0;
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& span = line->spans[i];
        const int32_t n = span.x1 - span.x0;
        if (n < 0)
            return;
        if (n == 0 || (span.kind != 1 && span.kind != 2))
            continue;
        uint8_t* d = ctx->destBits->GetPixelAddress(span.x0, y);
        uint8_t* a = kAlpha ? ctx->alphaBits->GetPixelAddress(span.x0, y) : nullptr;
        if constexpr (Depth == 32 && Form == 1 && (Mode == 0 || Mode == 1 || Mode == 2)) {
            // A narrow full span: the colour, and 255 where there is a plane.
            if (span.kind == 1 && n >= 4 && n <= 16) {
                FillNarrowRows32(d, pitch, a, alphaPitch, n, rows, ctx->colourPixel, 255);
                continue;
            }
        }
        for (int32_t r = 0; r < rows; ++r, d += pitch, a += alphaPitch)
            ColourSpanAt<Mode, Depth, Form>(ctx, line, span, n, d, a);
    }
}

// Each routine with its walk over several rows, by mode and depth.
struct Routines {
    RKGfxColourSpanRoutine span;
    RKGfxLineRowsCallback rows;
};

template <int Mode, int Form>
constexpr Routines kByDepth[4] = {
    {ColourSpan<Mode, 15, Form>, ColourSpanRows<Mode, 15, Form>},
    {ColourSpan<Mode, 16, Form>, ColourSpanRows<Mode, 16, Form>},
    {ColourSpan<Mode, 24, Form>, ColourSpanRows<Mode, 24, Form>},
    {ColourSpan<Mode, 32, Form>, ColourSpanRows<Mode, 32, Form>},
};

template <int Form>
constexpr const Routines* kByMode[6] = {
    kByDepth<0, Form>, kByDepth<1, Form>, kByDepth<2, Form>,
    kByDepth<3, Form>, kByDepth<4, Form>, kByDepth<5, Form>,
};

} // namespace RKGfxColourSpansDetail

RKGfxColourSpanRoutine RKGfxGetColourSpanRoutine(int32_t mode, int32_t depthIndex, int32_t form)
{
    using namespace RKGfxColourSpansDetail;
    if (mode < 0 || mode > 5 || depthIndex < 0 || depthIndex > 3 || form < 0 || form > 1)
        return nullptr;
    return form == 1 ? kByMode<1>[mode][depthIndex].span : kByMode<0>[mode][depthIndex].span;
}

RKGfxLineRowsCallback RKGfxGetColourSpanRows(RKGfxLineCallback routine)
{
    using namespace RKGfxColourSpansDetail;
    if (!routine)
        return nullptr;
    for (int32_t mode = 0; mode < 6; ++mode)
        for (int32_t depth = 0; depth < 4; ++depth) {
            for (const Routines& r : {kByMode<0>[mode][depth], kByMode<1>[mode][depth]})
                if (r.span == routine)
                    return r.rows;
        }
    return nullptr;
}
