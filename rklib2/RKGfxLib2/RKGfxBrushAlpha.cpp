#include "rklib2/RKGfxLib2/RKGfxBrushAlpha.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <immintrin.h>

#include "rklib2/RKGfxLib2/IRKPolygonRenderer.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace RKGfxBrushAlphaDetail {

// The row of line y and the line's spans cut to the locked area; null when
// the row lies outside it.
inline uint8_t* PlaneRow(const RKGfxAlphaContext& c, RKGfxPixelBuffer* bits, int32_t y)
{
    if (!bits || y < c.area.top || y >= c.area.bottom)
        return nullptr;
    return bits->GetPixelAddress(c.area.left, y);
}

inline bool ClipSpan(const RKGfxAlphaContext& c, const RKGfxSpan& s, int32_t& x0, int32_t& x1)
{
    x0 = std::max(s.x0, c.area.left);
    x1 = std::min(s.x1, c.area.right);
    return x0 < x1;
}

inline uint8_t AddCoverage(uint32_t c, uint32_t d)
{
    return uint8_t(c + (((255 - c) * d + 255) >> 8));
}

// c + (((255 - c) x d + 255) >> 8) on sixteen bytes; the sum never passes 255.
inline __m128i AddCoverage16(__m128i c, __m128i d)
{
    const __m128i z = _mm_setzero_si128(), k255 = _mm_set1_epi16(255);
    auto half = [&](__m128i cw, __m128i dw) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(k255, cw), dw), k255);
        return _mm_add_epi16(cw, _mm_srli_epi16(t, 8));
    };
    __m128i lo = half(_mm_unpacklo_epi8(c, z), _mm_unpacklo_epi8(d, z));
    __m128i hi = half(_mm_unpackhi_epi8(c, z), _mm_unpackhi_epi8(d, z));
    return _mm_packus_epi16(lo, hi);
}

// (c x d) >> 8 on sixteen bytes.
inline __m128i Scale16(__m128i c, __m128i d)
{
    const __m128i z = _mm_setzero_si128();
    __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, z), _mm_unpacklo_epi8(d, z)), 8);
    __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, z), _mm_unpackhi_epi8(d, z)), 8);
    return _mm_packus_epi16(lo, hi);
}

inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The add formula over a run of coverage bytes; the vector form gives the
// same bytes. Full coverage sets 255, none leaves the plane.
inline __m128i Load4x2(const uint8_t* a, const uint8_t* b)
{
    uint32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(x)), _mm_cvtsi32_si128(int(y)));
}

inline __m128i Load8x2(const uint8_t* a, const uint8_t* b)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
}

// A run shorter than sixteen bytes of at least four: its first and last
// four (or eight) bytes in one register, both worked out from the bytes as
// they were, so where the two overlap they are written twice alike.
template <typename Op> inline void ShortRun(uint8_t* d, const uint8_t* cov, int32_t n, Op op)
{
    if (n >= 8) {
        const __m128i r = op(Load8x2(cov, cov + n - 8), Load8x2(d, d + n - 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + n - 8), _mm_unpackhi_epi64(r, r));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), r);
        return;
    }
    const __m128i r = op(Load4x2(cov, cov + n - 4), Load4x2(d, d + n - 4));
    const uint32_t first = uint32_t(_mm_cvtsi128_si32(r)), last = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(r, 4)));
    std::memcpy(d + n - 4, &last, 4);
    std::memcpy(d, &first, 4);
}

#define RK_ALPHA_AVX2 __attribute__((target("avx2")))

// The add formula on thirty-two bytes without widening them: the even bytes
// of each 16-bit lane by a plain multiply, the odd ones by the high half of
// the product of the lanes' high bytes, so no byte leaves its place.
RK_ALPHA_AVX2 inline __m256i AddCoverage32(__m256i c, __m256i d)
{
    const __m256i low = _mm256_set1_epi16(0x00FF), high = _mm256_set1_epi16(int16_t(0xFF00)),
                  k255 = _mm256_set1_epi16(255);
    const __m256i a = _mm256_xor_si256(c, _mm256_set1_epi8(-1)); // 255 - c
    const __m256i even = _mm256_mullo_epi16(_mm256_and_si256(a, low), _mm256_and_si256(d, low));
    const __m256i odd = _mm256_mulhi_epu16(_mm256_and_si256(a, high), _mm256_and_si256(d, high));
    const __m256i e = _mm256_srli_epi16(_mm256_add_epi16(even, k255), 8);
    const __m256i o = _mm256_and_si256(_mm256_add_epi16(odd, k255), high);
    return _mm256_add_epi8(_mm256_or_si256(e, o), c);
}

RK_ALPHA_AVX2 inline __m256i Load32(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

RK_ALPHA_AVX2 inline __m256i Load16x2(const uint8_t* a, const uint8_t* b)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(a)), Load16(b), 1);
}

// At least sixteen bytes, every step stored: the last thirty-two (or, short
// of thirty-two, the first and last sixteen) worked out first from the
// bytes as they are, as the sixteen-byte form does.
RK_ALPHA_AVX2 void AddRunWide(uint8_t* d, const uint8_t* cov, int32_t n)
{
    if (n < 32) {
        const __m256i r = AddCoverage32(Load16x2(cov, cov + n - 16), Load16x2(d, d + n - 16));
        Store16(d + n - 16, _mm256_extracti128_si256(r, 1));
        Store16(d, _mm256_castsi256_si128(r));
        return;
    }
    const __m256i tail = AddCoverage32(Load32(cov + n - 32), Load32(d + n - 32));
    int32_t k = 0;
    for (; k + 32 <= n; k += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), AddCoverage32(Load32(cov + k), Load32(d + k)));
    if (k < n)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32), tail);
}

void AddRun(uint8_t* d, const uint8_t* cov, int32_t n, uint8_t vector)
{
    int32_t k = 0;
    if (vector && n < 16 && n >= 4) {
        ShortRun(d, cov, n, AddCoverage16);
        return;
    }
    if (vector >= 2 && n >= 16) {
        AddRunWide(d, cov, n);
        return;
    }
    if (vector) {
        const __m128i ones = _mm_set1_epi8(-1), z = _mm_setzero_si128();
        // The last sixteen bytes from the bytes as they are, stored after
        // the steps that reach into them: the same bytes either way.
        const bool ragged = n >= 16 && n % 16 != 0;
        const __m128i tail = ragged ? AddCoverage16(Load16(cov + n - 16), Load16(d + n - 16)) : z;
        for (; k + 16 <= n; k += 16) {
            __m128i c = Load16(cov + k);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(c, ones)) == 0xFFFF) {
                Store16(d + k, ones);
                continue;
            }
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(c, z)) == 0xFFFF)
                continue;
            Store16(d + k, AddCoverage16(c, Load16(d + k)));
        }
        if (ragged) {
            Store16(d + n - 16, tail);
            return;
        }
    }
    for (; k < n; ++k)
        d[k] = AddCoverage(cov[k], d[k]);
}

// The intersect rule over a span's coverage bytes, in groups of four from
// its start: a group of four full bytes keeps the plane, four empty ones
// clear it, a mixed one scales each byte (a full byte counting as
// fullInMixedGroup); the last one to three bytes scale by their coverage.
void IntersectRun(uint8_t* d, const uint8_t* cov, int32_t n, uint32_t fullInMixedGroup, bool vector)
{
    int32_t k = 0;
    if (vector) {
        const __m128i ones = _mm_set1_epi8(-1);
        const bool raised = fullInMixedGroup == 256;
        for (; k + 16 <= n; k += 16) {
            __m128i c = Load16(cov + k);
            __m128i full = _mm_cmpeq_epi8(c, ones);
            if (_mm_movemask_epi8(full) == 0xFFFF)
                continue;
            __m128i dv = Load16(d + k);
            __m128i scaled = Scale16(c, dv);
            // Kept: every full byte with the raised weight, else only the
            // bytes of wholly full groups.
            __m128i keep = raised ? full : _mm_cmpeq_epi32(c, ones);
            Store16(d + k, _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, scaled)));
        }
    }
    for (; k + 4 <= n; k += 4) {
        uint32_t group;
        std::memcpy(&group, cov + k, 4);
        if (group == 0xFFFFFFFFu)
            continue;
        if (group == 0) {
            std::memset(d + k, 0, 4);
            continue;
        }
        for (int j = k; j < k + 4; ++j) {
            uint32_t w = cov[j] == 255 ? fullInMixedGroup : cov[j];
            d[j] = uint8_t((w * d[j]) >> 8);
        }
    }
    for (; k < n; ++k)
        d[k] = uint8_t((uint32_t(cov[k]) * d[k]) >> 8);
}

void Intersect(void* user, RKGfxSpanLine* line, uint32_t fullInMixedGroup)
{
    auto& c = *static_cast<RKGfxAlphaContext*>(user);
    uint8_t* row = PlaneRow(c, c.alphaBits, line->y);
    if (!row)
        return;
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& s = line->spans[i];
        int32_t x0, x1;
        if (!ClipSpan(c, s, x0, x1))
            continue;
        uint8_t* d = row + (x0 - c.area.left);
        if (s.kind == 0) {
            std::memset(d, 0, size_t(x1 - x0));
            continue;
        }
        if (s.kind != 2)
            continue;
        IntersectRun(d, line->CoverageAt(x0), x1 - x0, fullInMixedGroup, c.vector);
    }
}

// Intersect on rows line->y and on: rows outside the area are left as the
// line routine leaves them, and within a row the spans come in order.
void IntersectRows(void* user, RKGfxSpanLine* line, int32_t rows, uint32_t fullInMixedGroup)
{
    auto& c = *static_cast<RKGfxAlphaContext*>(user);
    const int64_t first = std::max<int64_t>(line->y, c.area.top);
    const int64_t end = std::min<int64_t>(int64_t(line->y) + rows, c.area.bottom);
    if (!c.alphaBits || first >= end)
        return;
    const int32_t n = int32_t(end - first);
    const ptrdiff_t pitch = c.alphaBits->pitch;
    uint8_t* row = c.alphaBits->GetPixelAddress(c.area.left, int32_t(first));
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& s = line->spans[i];
        int32_t x0, x1;
        if (!ClipSpan(c, s, x0, x1) || (s.kind != 0 && s.kind != 2))
            continue;
        uint8_t* d = row + (x0 - c.area.left);
        const uint8_t* cov = line->CoverageAt(x0);
        for (int32_t r = 0; r < n; ++r, d += pitch) {
            if (s.kind == 0)
                std::memset(d, 0, size_t(x1 - x0));
            else
                IntersectRun(d, cov, x1 - x0, fullInMixedGroup, c.vector);
        }
    }
}

} // namespace RKGfxBrushAlphaDetail

uint8_t RKGfxAlphaVectorLevel()
{
    return RKCpuHasSSE2() == 0 ? 0 : (RKCpuGetExtensions() & RK_CPU_EXT_AVX2) != 0 ? 2 : 1;
}

void RKGfxBrushAlpha::IntersectRows(void* user, RKGfxSpanLine* line, int32_t rows)
{
    RKGfxBrushAlphaDetail::IntersectRows(user, line, rows, 255);
}

void RKGfxBrushAlpha::IntersectRowsMmx(void* user, RKGfxSpanLine* line, int32_t rows)
{
    RKGfxBrushAlphaDetail::IntersectRows(user, line, rows, 256);
}

RKGfxLineRowsCallback RKGfxBrushAlpha::RowsFormOf(RKGfxLineCallback routine)
{
    if (routine == IntersectLine)
        return IntersectRows;
    if (routine == IntersectLineMmx)
        return IntersectRowsMmx;
    return nullptr;
}

namespace RKGfxBrushAlphaDetail {

void NoKey(void*, int32_t out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0;
}

void AreaKey(void* user, int32_t out[4])
{
    const RKRect& a = static_cast<RKGfxAlphaContext*>(user)->area;
    out[0] = a.left;
    out[1] = a.top;
    out[2] = a.right;
    out[3] = a.bottom;
}

// The add's window: coverage, full runs as 255, the rest 0.
bool MakeAddWindow(void*, const RKGfxSpanLine& line, int32_t x0, int32_t x1, uint8_t* out)
{
    std::memset(out, 0, size_t(x1 - x0));
    for (int32_t i = 0; i < line.count; ++i) {
        const RKGfxSpan& s = line.spans[i];
        if (s.x1 <= s.x0 || (s.kind != 1 && s.kind != 2))
            continue;
        if (s.kind == 1)
            std::memset(out + (s.x0 - x0), 255, size_t(s.x1 - s.x0));
        else
            std::memcpy(out + (s.x0 - x0), line.CoverageAt(s.x0), size_t(s.x1 - s.x0));
    }
    return true;
}

// The plane's rows y .. y + rows - 1 that lie in the area, and the pixels
// x0 .. x1 cut to it: the first row's byte at the cut's start (null when
// nothing is left), the row count, the cut and its offset into the window.
struct WindowRows {
    uint8_t* d = nullptr;
    ptrdiff_t pitch = 0;
    int32_t rows = 0;
    int32_t n = 0;
    int32_t skip = 0;
};

inline WindowRows RowsOf(const RKGfxAlphaContext& c, int32_t y, int32_t rows, int32_t x0, int32_t x1)
{
    WindowRows r;
    const int64_t first = std::max<int64_t>(y, c.area.top);
    const int64_t end = std::min<int64_t>(int64_t(y) + rows, c.area.bottom);
    const int32_t a = std::max(x0, c.area.left), b = std::min(x1, c.area.right);
    if (!c.alphaBits || first >= end || a >= b)
        return r;
    r.d = c.alphaBits->GetPixelAddress(a, int32_t(first));
    r.pitch = c.alphaBits->GetPitch();
    r.rows = int32_t(end - first);
    r.n = b - a;
    r.skip = a - x0;
    return r;
}

// A coverage byte of 0 leaves the plane's byte and 255 sets it full (or
// empty on an inverted plane), as the spans do: c + ((255 - c) x d + 255)
// >> 8 is d at c = 0.
inline void ApplyAddWindow(void* user, int32_t y, int32_t rows, const uint8_t* coverage, int32_t x0, int32_t x1)
{
    auto& c = *static_cast<RKGfxAlphaContext*>(user);
    const WindowRows r = RowsOf(c, y, rows, x0, x1);
    const uint8_t* cov = coverage + r.skip;
    uint8_t* d = r.d;
    if (c.invertedPlane) {
        for (int32_t row = 0; row < r.rows; ++row, d += r.pitch)
            for (int32_t k = 0; k < r.n; ++k)
                d[k] = uint8_t(255 - AddCoverage(cov[k], 255u - d[k]));
        return;
    }
    if (c.vector >= 2 && r.n >= 16) { // the common case without a further call
        for (int32_t row = 0; row < r.rows; ++row, d += r.pitch)
            AddRunWide(d, cov, r.n);
        return;
    }
    for (int32_t row = 0; row < r.rows; ++row, d += r.pitch)
        AddRun(d, cov, r.n, c.vector);
}

// The intersect's window: each byte's weight w of (w x d) >> 8, 256
// keeping the byte (full runs, full groups, untouched pixels) and 0
// clearing it, with the groups of four counted from each span's start as
// the line routine counts them. A span the area cuts would be counted from
// the cut: such a line is drawn by its spans. Laid out as the n weights'
// low bytes, then n bytes of 255 where the weight is 256, so the bytes are
// worked on in place.
template <uint32_t FullInMixedGroup>
bool MakeIntersectWindow(void* user, const RKGfxSpanLine& line, int32_t x0, int32_t x1, uint8_t* out)
{
    const RKRect& area = static_cast<RKGfxAlphaContext*>(user)->area;
    const size_t count = size_t(x1 - x0);
    std::vector<uint16_t> w(count, 256);
    for (int32_t i = 0; i < line.count; ++i) {
        const RKGfxSpan& s = line.spans[i];
        if (s.x1 <= s.x0 || (s.kind != 0 && s.kind != 2))
            continue;
        if (s.x1 <= area.left || s.x0 >= area.right)
            continue;
        if (s.x0 < area.left || s.x1 > area.right)
            return false;
        uint16_t* o = w.data() + (s.x0 - x0);
        const int32_t n = s.x1 - s.x0;
        if (s.kind == 0) {
            std::fill(o, o + n, uint16_t(0));
            continue;
        }
        const uint8_t* cov = line.CoverageAt(s.x0);
        int32_t k = 0;
        for (; k + 4 <= n; k += 4) {
            uint32_t group;
            std::memcpy(&group, cov + k, 4);
            for (int j = k; j < k + 4; ++j)
                o[j] = group == 0xFFFFFFFFu ? 256 : group == 0 ? 0
                       : uint16_t(cov[j] == 255 ? FullInMixedGroup : cov[j]);
        }
        for (; k < n; ++k)
            o[k] = cov[k];
    }
    for (size_t k = 0; k < count; ++k) {
        out[k] = uint8_t(w[k]);
        out[count + k] = w[k] == 256 ? 255 : 0;
    }
    return true;
}

// (w x d) >> 8 on byte lanes left in place (even bytes by a plain multiply,
// odd ones by the high half of the high bytes' product), and the bytes
// whose weight is 256 kept.
inline __m128i Weigh16(__m128i d, __m128i w, __m128i keep)
{
    const __m128i low = _mm_set1_epi16(0x00FF), high = _mm_set1_epi16(int16_t(0xFF00));
    const __m128i e = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(w, low), _mm_and_si128(d, low)), 8);
    const __m128i o = _mm_and_si128(_mm_mulhi_epu16(_mm_and_si128(w, high), _mm_and_si128(d, high)), high);
    return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, _mm_or_si128(e, o)));
}

RK_ALPHA_AVX2 inline __m256i Weigh32(__m256i d, __m256i w, __m256i keep)
{
    const __m256i low = _mm256_set1_epi16(0x00FF), high = _mm256_set1_epi16(int16_t(0xFF00));
    const __m256i e = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(w, low), _mm256_and_si256(d, low)), 8);
    const __m256i o =
        _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(w, high), _mm256_and_si256(d, high)), high);
    return _mm256_blendv_epi8(_mm256_or_si256(e, o), d, keep);
}

// At least thirty-two bytes; the last thirty-two worked out first from the
// bytes as they are.
RK_ALPHA_AVX2 void WeighRunWide(uint8_t* d, const uint8_t* w, const uint8_t* keep, int32_t n)
{
    const __m256i tail = Weigh32(Load32(d + n - 32), Load32(w + n - 32), Load32(keep + n - 32));
    int32_t k = 0;
    for (; k + 32 <= n; k += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), Weigh32(Load32(d + k), Load32(w + k), Load32(keep + k)));
    if (k < n)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32), tail);
}

void ApplyIntersectWindow(void* user, int32_t y, int32_t rows, const uint8_t* window, int32_t x0, int32_t x1)
{
    auto& c = *static_cast<RKGfxAlphaContext*>(user);
    const WindowRows r = RowsOf(c, y, rows, x0, x1);
    const uint8_t* w = window + r.skip;
    const uint8_t* keep = w + (x1 - x0);
    const int32_t n = r.n;
    uint8_t* d = r.d;
    if (c.vector >= 2 && n >= 32) {
        for (int32_t row = 0; row < r.rows; ++row, d += r.pitch)
            WeighRunWide(d, w, keep, n);
        return;
    }
    if (c.vector && n >= 16) {
        for (int32_t row = 0; row < r.rows; ++row, d += r.pitch) {
            const __m128i tail = Weigh16(Load16(d + n - 16), Load16(w + n - 16), Load16(keep + n - 16));
            int32_t k = 0;
            for (; k + 16 <= n; k += 16)
                Store16(d + k, Weigh16(Load16(d + k), Load16(w + k), Load16(keep + k)));
            if (k < n)
                Store16(d + n - 16, tail);
        }
        return;
    }
    for (int32_t row = 0; row < r.rows; ++row, d += r.pitch)
        for (int32_t k = 0; k < n; ++k)
            d[k] = keep[k] ? d[k] : uint8_t((uint32_t(w[k]) * d[k]) >> 8);
}

// A run of kept windows through one line form, called directly.
template <void (*Apply)(void*, int32_t, int32_t, const uint8_t*, int32_t, int32_t)>
void ApplyWindowLines(void* user, const uint8_t* bytes, const RKGfxWindowLine* lines, int32_t count, size_t stride)
{
    const auto* at = reinterpret_cast<const uint8_t*>(lines);
    for (int32_t i = 0; i < count; ++i, at += stride) {
        const RKGfxWindowLine& l = *reinterpret_cast<const RKGfxWindowLine*>(at);
        if (l.count != 0)
            Apply(user, l.y, std::max(l.rows, 1), bytes + l.byteAt, l.x, l.x + l.count);
    }
}

// Idle: no coverage to add; for the intersect, a weight of 256 (low byte 0,
// keep byte 255) keeps the byte.
constexpr RKGfxLineWindowForm kAddWindow{1, false, NoKey, MakeAddWindow, ApplyAddWindow,
                                         ApplyWindowLines<ApplyAddWindow>, 0};
constexpr RKGfxLineWindowForm kIntersectWindow{2, true, AreaKey, MakeIntersectWindow<255>, ApplyIntersectWindow,
                                               ApplyWindowLines<ApplyIntersectWindow>, 0xFF00};
constexpr RKGfxLineWindowForm kIntersectWindowMmx{2, true, AreaKey, MakeIntersectWindow<256>, ApplyIntersectWindow,
                                                  ApplyWindowLines<ApplyIntersectWindow>, 0xFF00};

} // namespace RKGfxBrushAlphaDetail

const RKGfxLineWindowForm* RKGfxBrushAlpha::WindowFormOf(RKGfxLineCallback routine)
{
    using namespace RKGfxBrushAlphaDetail;
    if (routine == AddLine)
        return &kAddWindow;
    if (routine == IntersectLine)
        return &kIntersectWindow;
    if (routine == IntersectLineMmx)
        return &kIntersectWindowMmx;
    return nullptr;
}

bool RKGfxBrushAlpha::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxBrushAlpha)
        return Answer(static_cast<IRKGfxBrushAlpha*>(this), out);
    return RKGfxBrush::QueryInterface(iid, out);
}

void RKGfxBrushAlpha::SetFill(RKInterfacePtr<IRKGfxFill>& fill)
{
    m_fill = fill;
    m_context.fill = dynamic_cast<RKGfxFillAlpha*>(fill.Get());
}

RKGfxLineCallback RKGfxBrushAlpha::SelectAlphaRoutine(const RKGfxFillAlpha* fill, bool mmx)
{
    if (!fill)
        return nullptr;
    switch (fill->GetMode()) {
    case RK_ALPHA_FILL_ADD:
        return AddLine;
    case RK_ALPHA_FILL_REPLACE:
        return ReplaceLine;
    case RK_ALPHA_FILL_COMBINE:
        if (fill->GetSubModeValue() == RK_ALPHA_FILL_INTERSECT)
            return mmx ? IntersectLineMmx : IntersectLine;
        if (fill->GetSubModeValue() == RK_ALPHA_FILL_THRESHOLD)
            return ThresholdLine;
        return nullptr;
    default:
        return nullptr;
    }
}

void RKGfxBrushAlpha::AddLine(void* user, RKGfxSpanLine* line)
{
    using namespace RKGfxBrushAlphaDetail;
    auto& c = *static_cast<RKGfxAlphaContext*>(user);
    uint8_t* row = PlaneRow(c, c.alphaBits, line->y);
    if (!row)
        return;
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& s = line->spans[i];
        int32_t x0, x1;
        if (!ClipSpan(c, s, x0, x1))
            continue;
        uint8_t* d = row + (x0 - c.area.left);
        if (s.kind == 1) {
            std::memset(d, c.invertedPlane ? 0 : 255, size_t(x1 - x0));
        } else if (s.kind == 2) {
            const uint8_t* cov = line->CoverageAt(x0);
            if (c.invertedPlane) {
                for (int32_t k = 0; k < x1 - x0; ++k)
                    d[k] = uint8_t(255 - AddCoverage(cov[k], 255u - d[k]));
            } else {
                AddRun(d, cov, x1 - x0, c.vector);
            }
        }
    }
}

void RKGfxBrushAlpha::ReplaceLine(void* user, RKGfxSpanLine* line)
{
    using namespace RKGfxBrushAlphaDetail;
    auto& c = *static_cast<RKGfxAlphaContext*>(user);
    uint8_t* row = PlaneRow(c, c.alphaBits, line->y);
    if (!row)
        return;
    // Everything of the area no span reaches is cleared.
    int32_t covered = c.area.left;
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& s = line->spans[i];
        int32_t x0, x1;
        if (!ClipSpan(c, s, x0, x1))
            continue;
        if (x0 > covered)
            std::memset(row + (covered - c.area.left), 0, size_t(x0 - covered));
        covered = std::max(covered, x1);
        if (s.kind != 2)
            continue;
        uint8_t* d = row + (x0 - c.area.left);
        const uint8_t* cov = line->CoverageAt(x0);
        if (c.invertedPlane) {
            for (int32_t k = 0; k < x1 - x0; ++k)
                d[k] = uint8_t(255 - cov[k]);
        } else {
            std::memcpy(d, cov, size_t(x1 - x0));
        }
    }
    if (covered < c.area.right)
        std::memset(row + (covered - c.area.left), 0, size_t(c.area.right - covered));
}

void RKGfxBrushAlpha::IntersectLine(void* user, RKGfxSpanLine* line)
{
    RKGfxBrushAlphaDetail::Intersect(user, line, 255);
}

void RKGfxBrushAlpha::IntersectLineMmx(void* user, RKGfxSpanLine* line)
{
    // The packed multiply takes a full byte inside a mixed group as 256.
    RKGfxBrushAlphaDetail::Intersect(user, line, 256);
}

void RKGfxBrushAlpha::ThresholdLine(void* user, RKGfxSpanLine* line)
{
    using namespace RKGfxBrushAlphaDetail;
    auto& c = *static_cast<RKGfxAlphaContext*>(user);
    if (!c.fill || !c.maskBits)
        return;
    const bool flip = c.fill->GetFlip() != 0;
    // Flipped, the area's rows mirror inside the area.
    int32_t y = flip ? c.area.top + c.area.bottom - 1 - line->y : line->y;
    uint8_t* row = PlaneRow(c, c.alphaBits, y);
    const uint8_t* maskRow = PlaneRow(c, c.maskBits, y);
    if (!row || !maskRow)
        return;
    const int64_t lo = c.fill->GetLowThreshold();
    const int64_t hi = c.fill->GetHighThreshold();
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& s = line->spans[i];
        int32_t x0, x1;
        if (s.kind != 2 || !ClipSpan(c, s, x0, x1))
            continue;
        for (int32_t x = x0; x < x1; ++x) {
            int64_t v = maskRow[x - c.area.left];
            int64_t factor;
            if (v < lo)
                factor = flip ? 0 : 255;
            else if (v >= hi)
                factor = flip ? 255 : 0;
            else {
                int64_t r = ((hi - v) << 8) / (hi - lo);
                factor = flip ? std::max<int64_t>(255 - r, 0) : r;
            }
            uint8_t& d = row[x - c.area.left];
            d = uint8_t((uint64_t(factor) * d) >> 8);
        }
    }
}

namespace RKGfxBrushAlphaDetail {

// As the lock of a target does: the target's own plane first, else the
// target itself as a plane (self, cast once for the lock and Begin).
void LockTarget(RKGfxSurfaceLock& lock, IRKGfxDrawTarget* target, IRKAlphaSurface* self, const RKRect& rect)
{
    IRKAlphaSurface* plane = nullptr;
    {
        // The plane's owner keeps it alive; the reference goes at once.
        RKInterfacePtr<IRKAlphaSurface> p;
        target->GetAlphaPlane(p);
        plane = p.Get();
    }
    lock.Lock(plane ? plane : self, rect, 0, 0);
}

} // namespace RKGfxBrushAlphaDetail

bool RKGfxBrushAlpha::Begin(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, RKGfxPixelBuffer* alpha,
                            RKGfxPixelBuffer* mask, RKGfxRegion& area, IRKAlphaSurface* self)
{
    if (!alpha || alpha->BitsPerPixel() != 8)
        return false;
    RKRect bounds = request ? request->updateRegion.GetBounds() : alpha->rect;
    // The routines write without clipping: the area is cut to the plane
    // and the mask.
    if (!bounds.Intersect(alpha->rect) || (mask && !bounds.Intersect(mask->rect)))
        bounds = RKRect();
    if (request)
        area = request->updateRegion;
    else
        area.SetToRect(bounds);
    area.ClipToRect(bounds);
    m_context.alphaBits = alpha;
    m_context.maskBits = mask;
    m_context.area = bounds;
    m_context.areaHeight = bounds.Height();
    // The flag describes this target only.
    m_context.invertedPlane = 0;
    m_context.vector = RKGfxAlphaVectorLevel();
    IRKAlphaSurface* plane = self;
    RKInterfacePtr<IRKAlphaSurface> own;
    if (!plane) {
        target->GetAlphaPlane(own);
        plane = own.Get();
    }
    if (plane && plane->IsInverted())
        m_context.invertedPlane = 1;
    return true;
}

bool RKGfxBrushAlpha::FillTransformed(IRKGfxDrawTarget* target, IRKPolygon* polygon, uint8_t option,
                                      const RKGfxTransformChain* transform, const RKGfxDrawRequest* request,
                                      IRKAlphaSurface* mask, const RKPoint* maskOffset)
{
    // Without a polygon the mask's area is filled.
    if (!polygon && mask)
        return FillAt(target, mask, maskOffset, request);
    RKGfxFillAlpha* fill = m_context.fill;
    if (!target || !polygon || !fill || !m_renderer)
        return false;
    RKGfxLineCallback routine = SelectAlphaRoutine(fill, RKCpuHasMMX() != 0);
    // The threshold reads a mask that only the mask form locks.
    if (!routine || routine == ThresholdLine)
        return false;
    RKRect lockRect = request ? request->updateRegion.GetBounds() : target->GetRect();
    IRKAlphaSurface* self = RKGfxTargetAsPlane(target);
    RKGfxSurfaceLock lock;
    RKGfxBrushAlphaDetail::LockTarget(lock, target, self, lockRect);
    RKGfxRegion area;
    if (!Begin(target, request, lock.GetBits(), nullptr, area, self))
        return false;
    if (!area.IsEmpty()) {
        RKGfxDrawRequest clipped(area, request ? request->opacity : 255);
        m_renderer->RenderPolygon(routine, &m_context, polygon, transform, &clipped, option, fill->GetInvert(),
                                  fill->GetWholeArea(), nullptr, nullptr);
    }
    m_context.alphaBits = nullptr;
    return true;
}

bool RKGfxBrushAlpha::FillAt(IRKGfxDrawTarget* target, IRKAlphaSurface* mask, const RKPoint* offset,
                             const RKGfxDrawRequest* request)
{
    RKGfxFillAlpha* fill = m_context.fill;
    if (!target || !mask || !fill || !m_renderer)
        return false;
    RKGfxLineCallback routine = SelectAlphaRoutine(fill, RKCpuHasMMX() != 0);
    if (!routine)
        return false;
    RKRect lockRect = request ? request->updateRegion.GetBounds() : target->GetRect();
    IRKAlphaSurface* self = RKGfxTargetAsPlane(target);
    RKGfxSurfaceLock lock;
    RKGfxBrushAlphaDetail::LockTarget(lock, target, self, lockRect);
    RKGfxSurfaceLock maskLock(mask, lockRect, 0, 0);
    RKGfxPixelBuffer* maskBits = maskLock.GetBits();
    if (!maskBits || maskBits->BitsPerPixel() != 8)
        return false;
    RKGfxRegion area;
    if (!Begin(target, request, lock.GetBits(), maskBits, area, self))
        return false;
    if (!area.IsEmpty()) {
        RKGfxDrawRequest clipped(area, request ? request->opacity : 255);
        m_renderer->RenderMask(routine, &m_context, mask, offset, &clipped, fill->GetInvert());
    }
    m_context.alphaBits = nullptr;
    m_context.maskBits = nullptr;
    return true;
}

IRKUnknown* RKCreateGfxBrushAlpha(void*)
{
    return static_cast<IRKGfxBrush*>(new RKGfxBrushAlpha());
}
