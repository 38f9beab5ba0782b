#include "transitions/RKPageCurlWarpSpans.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKMemRoutines.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RK_PAGE_CURL_WIDE 1
#endif

namespace RKPageCurlWarpSpansLocal {

// Channel masks of each depth, top channel (red) first.
template <int Depth>
struct Format;
template <>
struct Format<0> {
    static constexpr int kBytes = 2;
    static constexpr uint32_t kMasks[3] = {0x7C00, 0x03E0, 0x001F};
    static uint32_t Load(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
    static void Store(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
};
template <>
struct Format<1> {
    static constexpr int kBytes = 2;
    static constexpr uint32_t kMasks[3] = {0xF800, 0x07E0, 0x001F};
    static uint32_t Load(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
    static void Store(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
};
template <>
struct Format<2> {
    static constexpr int kBytes = 3;
    static constexpr uint32_t kMasks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    static uint32_t Load(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
    static void Store(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16); }
};
template <>
struct Format<3> {
    static constexpr int kBytes = 4;
    static constexpr uint32_t kMasks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    static uint32_t Load(const uint8_t* p)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    static void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
};

// 65536 / n, with 65535 for 0 and 1.
struct Reciprocals {
    std::array<uint32_t, 256> r{};
    constexpr Reciprocals()
    {
        r[0] = r[1] = 65535;
        for (uint32_t n = 2; n < 256; ++n)
            r[n] = 65536 / n;
    }
};
constexpr Reciprocals kReciprocals;

// s over d at alpha a, each channel in place.
template <int Depth>
inline uint32_t Blend(uint32_t s, uint32_t d, uint32_t a)
{
    uint32_t out = 0;
    for (uint32_t m : Format<Depth>::kMasks) {
        const int64_t sc = s & m, dc = d & m;
        out |= uint32_t((sc * 256 + int64_t(255 - a) * (dc - sc)) >> 8) & m;
    }
    return out;
}

// s at alpha a over d whose plane holds coverage c, into coverage n.
template <int Depth>
inline uint32_t Composite(uint32_t s, uint32_t d, uint32_t a, uint32_t c, uint32_t n)
{
    uint32_t out = 0;
    const uint64_t r = kReciprocals.r[n];
    bool top = true;
    for (uint32_t m : Format<Depth>::kMasks) {
        const uint64_t sum = uint64_t(s & m) * a + uint64_t(255 - a) * ((uint64_t(d & m) * c) >> 8);
        uint64_t v;
        if (n == 255)
            v = sum >> 8;
        else if (top)
            v = (sum >> 16) * r;
        else
            v = (sum * r) >> 16;
        out |= uint32_t(v) & m;
        top = false;
    }
    return out;
}

template <int Depth>
inline uint32_t Shade(uint32_t v, RKPageCurlShade shade)
{
    const uint32_t a = shade >> 24;
    const bool white = (shade & 0xFFFFFF) != 0;
    if constexpr (Depth >= 2) {
        // Red and blue together, then green: (c x (256 - a) + a x k) >> 8
        // per channel, no product reaching the next channel.
        const uint32_t keep = 256 - a;
        const uint32_t rb = ((v & 0xFF00FF) * keep + (white ? a * 0xFF00FF : 0)) >> 8;
        const uint32_t g = ((v & 0x00FF00) * keep + (white ? a * 0x00FF00 : 0)) >> 8;
        return (rb & 0xFF00FF) | (g & 0x00FF00);
    } else {
        uint32_t out = 0;
        for (uint32_t m : Format<Depth>::kMasks) {
            const int64_t c = v & m, k = white ? m : 0;
            out |= uint32_t((c * 256 + int64_t(a) * (k - c)) >> 8) & m;
        }
        return out;
    }
}

// One picture pixel over one target pixel.
template <int Depth, bool Translucent, bool PictureAlpha, bool TargetAlpha, bool Shaded>
inline void Put(const uint8_t* s, const uint8_t* sa, uint8_t* d, uint8_t* da, uint32_t opacity,
                RKPageCurlShade shade)
{
    using F = Format<Depth>;
    const uint32_t src = F::Load(s);
    uint32_t a = 255;
    if constexpr (Translucent && PictureAlpha)
        a = (opacity * *sa) >> 8;
    else if constexpr (Translucent)
        a = opacity;
    else if constexpr (PictureAlpha)
        a = *sa;
    uint32_t out;
    if constexpr (!TargetAlpha) {
        out = a == 255 ? src : Blend<Depth>(src, F::Load(d), a);
        if constexpr (Shaded)
            out = Shade<Depth>(out, shade);
    } else {
        const uint32_t c = *da;
        if (c == 0 || a == 255) {
            out = src;
            *da = uint8_t(a);
        } else if (c == 255) {
            out = Blend<Depth>(src, F::Load(d), a);
        } else {
            const uint32_t n = a + (((255 - a) * c + 255) >> 8);
            out = Composite<Depth>(src, F::Load(d), a, c, n);
            *da = uint8_t(n);
        }
    }
    F::Store(d, out);
}

template <int Depth, bool Translucent, bool PictureAlpha, bool TargetAlpha>
int32_t Copy(int32_t pictureX, int32_t pictureY, int32_t targetX, int32_t targetY, int32_t count,
             const RKPageCurlSpanContext& c)
{
    constexpr int kBytes = Format<Depth>::kBytes;
    const uint8_t* s = c.picture->GetPixelAddress(pictureX, pictureY);
    uint8_t* d = c.target->GetPixelAddress(targetX, targetY);
    if constexpr (!Translucent && !PictureAlpha && !TargetAlpha) {
        // Every pixel is written as it is read.
        if (count <= 0)
            return 0;
        // Rows of a window are often whole pages apart, where the library's
        // string move is slow; apart rows take the vector copy.
        const size_t n = size_t(count) * kBytes;
        const uintptr_t from = uintptr_t(s), to = uintptr_t(d);
        if ((to + n <= from || from + n <= to) && (RKCpuGetExtensions() & RK_CPU_EXT_AVX2))
            RKFastCopyAVX2(d, s, n);
        else
            std::memmove(d, s, n);
        return 0;
    }
    const uint8_t* sa = PictureAlpha ? c.pictureAlpha->GetPixelAddress(pictureX, pictureY) : nullptr;
    uint8_t* da = TargetAlpha ? c.targetAlpha->GetPixelAddress(targetX, targetY) : nullptr;
    for (int32_t k = 0; k < count; ++k) {
        Put<Depth, Translucent, PictureAlpha, TargetAlpha, false>(s + k * kBytes, PictureAlpha ? sa + k : nullptr,
                                                                  d + k * kBytes, TargetAlpha ? da + k : nullptr,
                                                                  c.opacity, 0);
    }
    return 0;
}

#ifdef RK_PAGE_CURL_WIDE
// The wide loops' shared step: the picture coordinates of eight map entries
// from p on, and which of them lie inside the picture (unsigned x < width
// and y < height, through the biased signed compare).
struct WideClamp {
    __m256i lanes, sign, widthBiased, heightBiased, yStart;

    __attribute__((target("avx2"), always_inline)) WideClamp(int32_t yBase, uint32_t width, uint32_t height)
        : lanes(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)), sign(_mm256_set1_epi32(INT32_MIN)),
          widthBiased(_mm256_set1_epi32(int32_t(width ^ 0x80000000u))),
          heightBiased(_mm256_set1_epi32(int32_t(height ^ 0x80000000u))), yStart(_mm256_set1_epi32(yBase))
    {
    }

    __attribute__((target("avx2"), always_inline)) __m256i Inside(const int32_t* xs, const int32_t* ys, int32_t p,
                                                                  int32_t xBase, __m256i& x, __m256i& y) const
    {
        x = _mm256_add_epi32(_mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(xBase) + uint32_t(p))), lanes),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + p)));
        y = _mm256_add_epi32(yStart, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + p)));
        return _mm256_and_si256(_mm256_cmpgt_epi32(widthBiased, _mm256_xor_si256(x, sign)),
                                _mm256_cmpgt_epi32(heightBiased, _mm256_xor_si256(y, sign)));
    }
};

// The second map of a pair, read where it lands inside the clamp (it is
// drawn after the first, so its pixel is the one that stays); null alone.
struct WideSecond {
    const int32_t* xs = nullptr;
    const int32_t* ys = nullptr;
    const RKPageCurlShade* shades = nullptr;
};

// The picture position of each lane: the second map's where it lies inside,
// else the first's; the shades likewise. Answers the lanes either covers.
__attribute__((target("avx2"), always_inline)) inline __m256i PairLanes(const WideClamp& clamp, const int32_t* xs,
                                                                        const int32_t* ys, const WideSecond& second,
                                                                        int32_t p, int32_t xBase, __m256i& x,
                                                                        __m256i& y, __m256i& secondInside)
{
    const __m256i inside = clamp.Inside(xs, ys, p, xBase, x, y);
    if (!second.xs) {
        secondInside = _mm256_setzero_si256();
        return inside;
    }
    __m256i x2, y2;
    secondInside = clamp.Inside(second.xs, second.ys, p, xBase, x2, y2);
    x = _mm256_blendv_epi8(x, x2, secondInside);
    y = _mm256_blendv_epi8(y, y2, secondInside);
    return _mm256_or_si256(inside, secondInside);
}

__attribute__((target("avx2"), always_inline)) inline __m256i PairShades(const RKPageCurlShade* shades,
                                                                         const WideSecond& second, int32_t p,
                                                                         __m256i secondInside)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shades + p));
    if (!second.xs)
        return first;
    return _mm256_blendv_epi8(first, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second.shades + p)),
                              secondInside);
}

// Whether the eight lanes from p on all come from the first map at one
// offset: they read a run of the picture side by side.
__attribute__((target("avx2"), always_inline)) inline bool SameRun(const int32_t* xs, const int32_t* ys,
                                                                   const WideSecond& second, int32_t p,
                                                                   __m256i secondInside)
{
    if (second.xs && !_mm256_testz_si256(secondInside, secondInside))
        return false;
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + p));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + p));
    const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(x, _mm256_set1_epi32(xs[p])),
                                          _mm256_cmpeq_epi32(y, _mm256_set1_epi32(ys[p])));
    return _mm256_movemask_epi8(same) == -1;
}

// Opaque 32-bit curl pixels eight at a time, as the pixel loop does them:
// the same clamp, a masked gather of the picture, the same shade in 32-bit
// products, and a store that leaves clamped pixels as they were. Handles
// whole groups of eight from position on; answers the pixels neither map
// covers and moves position.
template <bool Shaded>
__attribute__((target("avx2"))) int32_t CurlWide32(const int32_t* xs, const int32_t* ys,
                                                   const RKPageCurlShade* shades, const WideSecond second,
                                                   int32_t& position, int32_t end, int32_t xBase, int32_t yBase,
                                                   uint32_t width, uint32_t height, const uint8_t* corner,
                                                   int32_t rowPixels, uint8_t* target)
{
    const WideClamp clamp(yBase, width, height);
    const __m256i rows = _mm256_set1_epi32(rowPixels);
    const __m256i rbMask = _mm256_set1_epi32(0xFF00FF), gMask = _mm256_set1_epi32(0x00FF00);
    const __m256i lowMask = _mm256_set1_epi32(0xFFFFFF), full = _mm256_set1_epi32(256);
    int32_t skipped = 0;
    // A local position: the caller's is written back once, not every step.
    int32_t p = position;
    for (; p + 8 <= end; p += 8, target += 32) {
        __m256i x, y, secondInside;
        const __m256i inside = PairLanes(clamp, xs, ys, second, p, xBase, x, y, secondInside);
        const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(inside));
        skipped += 8 - __builtin_popcount(unsigned(bits));
        if (bits == 0)
            continue;
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(y, rows), x);
        __m256i v;
        if (bits == 0xFF && SameRun(xs, ys, second, p, secondInside))
            // Eight pixels side by side in one row of the picture.
            v = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(corner + ptrdiff_t(_mm256_cvtsi256_si32(index)) * 4));
        else
            v = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(corner), index,
                                            inside, 4);
        if constexpr (Shaded) {
            const __m256i shade = PairShades(shades, second, p, secondInside);
            const __m256i a = _mm256_srli_epi32(shade, 24);
            const __m256i keep = _mm256_sub_epi32(full, a);
            const __m256i black = _mm256_cmpeq_epi32(_mm256_and_si256(shade, lowMask), _mm256_setzero_si256());
            const __m256i addRb = _mm256_andnot_si256(black, _mm256_mullo_epi32(a, rbMask));
            const __m256i addG = _mm256_andnot_si256(black, _mm256_mullo_epi32(a, gMask));
            const __m256i rb =
                _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(v, rbMask), keep), addRb), 8);
            const __m256i g =
                _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(v, gMask), keep), addG), 8);
            v = _mm256_or_si256(_mm256_and_si256(rb, rbMask), _mm256_and_si256(g, gMask));
        }
        // A masked store is slow here: the clamped lanes write back what
        // they held.
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), _mm256_blendv_epi8(old, v, inside));
    }
    position = p;
    return skipped;
}

// The same for 15- and 16-bit pixels: each is gathered in the aligned word
// that holds it (the buffer's rows start on words, so the word lies in the
// row's memory) and shifted down; the eight results are merged into the
// row written, whose clamped pixels keep what they held.
template <int Depth, bool Shaded>
__attribute__((target("avx2"))) int32_t CurlWide16(const int32_t* xs, const int32_t* ys,
                                                   const RKPageCurlShade* shades, const WideSecond second,
                                                   int32_t& position, int32_t end, int32_t xBase, int32_t yBase,
                                                   uint32_t width, uint32_t height,
                                                   const uint8_t* bits, int32_t firstByte, int32_t pitch,
                                                   uint8_t* target)
{
    const WideClamp clamp(yBase, width, height);
    const __m256i rows = _mm256_set1_epi32(pitch);
    const __m256i first = _mm256_set1_epi32(firstByte);
    const __m256i wordMask = _mm256_set1_epi32(~3), halfBit = _mm256_set1_epi32(2), low = _mm256_set1_epi32(0xFFFF);
    const __m256i lowMask = _mm256_set1_epi32(0xFFFFFF), full = _mm256_set1_epi32(256);
    constexpr uint32_t kMasks[3] = {Format<Depth>::kMasks[0], Format<Depth>::kMasks[1], Format<Depth>::kMasks[2]};
    int32_t skipped = 0;
    int32_t p = position;
    for (; p + 8 <= end; p += 8, target += 16) {
        __m256i x, y, secondInside;
        const __m256i inside = PairLanes(clamp, xs, ys, second, p, xBase, x, y, secondInside);
        const int laneBits = _mm256_movemask_ps(_mm256_castsi256_ps(inside));
        skipped += 8 - __builtin_popcount(unsigned(laneBits));
        if (laneBits == 0)
            continue;
        const __m256i at =
            _mm256_add_epi32(first, _mm256_add_epi32(_mm256_mullo_epi32(y, rows), _mm256_add_epi32(x, x)));
        __m256i v;
        if (laneBits == 0xFF && SameRun(xs, ys, second, p, secondInside)) {
            // Eight pixels side by side in one row of the picture.
            v = _mm256_cvtepu16_epi32(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + ptrdiff_t(_mm256_cvtsi256_si32(at)))));
        } else {
            const __m256i words = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(),
                                                              reinterpret_cast<const int*>(bits),
                                                              _mm256_and_si256(at, wordMask), inside, 1);
            v = _mm256_and_si256(_mm256_srlv_epi32(words, _mm256_slli_epi32(_mm256_and_si256(at, halfBit), 3)), low);
        }
        if constexpr (Shaded) {
            const __m256i shade = PairShades(shades, second, p, secondInside);
            const __m256i a = _mm256_srli_epi32(shade, 24);
            const __m256i keep = _mm256_sub_epi32(full, a);
            const __m256i black = _mm256_cmpeq_epi32(_mm256_and_si256(shade, lowMask), _mm256_setzero_si256());
            __m256i out = _mm256_setzero_si256();
            for (uint32_t m : kMasks) {
                const __m256i channel = _mm256_set1_epi32(int32_t(m));
                const __m256i add = _mm256_andnot_si256(black, _mm256_mullo_epi32(a, channel));
                const __m256i c = _mm256_mullo_epi32(_mm256_and_si256(v, channel), keep);
                out = _mm256_or_si256(out, _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(c, add), 8), channel));
            }
            v = out;
        }
        const __m128i packed = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08));
        const __m128i keepMask =
            _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packs_epi32(inside, inside), 0x08));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_blendv_epi8(old, packed, keepMask));
    }
    position = p;
    return skipped;
}
#endif

template <bool Shaded>
bool Holds(const RKPageCurlMap& map, int32_t first, int32_t end)
{
    return first >= 0 && end <= map.count && size_t(end) <= map.xOffsets.size() &&
           size_t(end) <= map.yOffsets.size() && (!Shaded || size_t(end) <= map.shades.size());
}

// One map's span, or with second the first map's and then the second's
// over the same pixels (the wide loops read each pixel once, from the map
// whose pixel stays).
template <int Depth, bool Translucent, bool PictureAlpha, bool TargetAlpha, bool Shaded>
int32_t CurlMaps(const RKPageCurlMap& map, const RKPageCurlMap* secondMap, int32_t baseX, int32_t baseY,
                 int32_t targetX, int32_t targetY, const RKPageCurlSpanContext& c, int32_t first, int32_t count,
                 int32_t byteStep)
{
    constexpr int kBytes = Format<Depth>::kBytes;
    const int32_t step = byteStep < 0 ? -1 : 1;
    const int32_t end = first + count;
    if (!Holds<Shaded>(map, first, end))
        return secondMap ? CurlMaps<Depth, Translucent, PictureAlpha, TargetAlpha, Shaded>(
                               *secondMap, nullptr, baseX, baseY, targetX, targetY, c, first, count, byteStep)
                         : count;
    if (secondMap && !Holds<Shaded>(*secondMap, first, end))
        return CurlMaps<Depth, Translucent, PictureAlpha, TargetAlpha, Shaded>(map, nullptr, baseX, baseY, targetX,
                                                                              targetY, c, first, count, byteStep);
    int32_t skipped = 0;
    ptrdiff_t d = 0, da = 0;
    uint8_t* target = c.target->GetPixelAddress(targetX, targetY);
    uint8_t* targetAlpha = TargetAlpha ? c.targetAlpha->GetPixelAddress(targetX, targetY) : nullptr;
    const RKRect& clamp = c.clamp;
    const uint8_t* corner = c.picture->GetPixelAddress(clamp.left, clamp.top);
    const uint8_t* cornerAlpha = PictureAlpha ? c.pictureAlpha->GetPixelAddress(clamp.left, clamp.top) : nullptr;
    const ptrdiff_t pitch = c.picture->GetPitch(), alphaPitch = PictureAlpha ? c.pictureAlpha->GetPitch() : 0;
    const int32_t* xs = map.xOffsets.data();
    const int32_t* ys = map.yOffsets.data();
    const RKPageCurlShade* shades = Shaded ? map.shades.data() : nullptr;
    const int32_t left = clamp.left, top = clamp.top;
    const uint32_t width = uint32_t(clamp.Width()), height = uint32_t(clamp.Height());
    const uint8_t opacity = c.opacity;
    int32_t p = first;
#ifdef RK_PAGE_CURL_WIDE
    WideSecond second;
    if (secondMap)
        second = {secondMap->xOffsets.data(), secondMap->yOffsets.data(),
                  Shaded ? secondMap->shades.data() : nullptr};
    if constexpr (Depth == 3 && !Translucent && !PictureAlpha && !TargetAlpha) {
        // Eight at a time where the picture's words are addressed by 32-bit
        // indices and the row written is not part of what is read.
        const int64_t rowPixels = pitch / 4;
        auto apart = [&] {
            // The picture's bytes from its first row to its last, as addresses.
            const uintptr_t a = uintptr_t(corner), b = uintptr_t(corner + ptrdiff_t(height - 1) * pitch);
            const uintptr_t readFirst = a < b ? a : b, readEnd = (a < b ? b : a) + uintptr_t(width) * 4;
            const uintptr_t writeFirst = uintptr_t(target), writeEnd = writeFirst + uintptr_t(count) * 4;
            return writeEnd <= readFirst || writeFirst >= readEnd;
        };
        if (count >= 8 && byteStep == 4 && width > 0 && height > 0 && pitch % 4 == 0 &&
            (int64_t(height) + 1) * (rowPixels < 0 ? -rowPixels : rowPixels) + int64_t(width) < (int64_t(1) << 31) &&
            apart() && (RKCpuGetExtensions() & RK_CPU_EXT_AVX2)) {
            skipped = CurlWide32<Shaded>(xs, ys, shades, second, p, end, int32_t(uint32_t(baseX) - uint32_t(left)),
                                         int32_t(uint32_t(baseY) - uint32_t(top)), width, height, corner,
                                         int32_t(rowPixels), target);
            d = ptrdiff_t(p - first) * 4;
        }
    }
    if constexpr (Depth <= 1 && !Translucent && !PictureAlpha && !TargetAlpha) {
        // The picture's rows start on words and hold whole words, and every
        // byte offset from its first row's start fits 32 bits.
        const RKGfxPixelBuffer& b = *c.picture;
        const int64_t rowBytes = (int64_t(b.rect.Width()) * 2 + 3) & ~int64_t(3);
        const int64_t pitchBytes = pitch < 0 ? -int64_t(pitch) : int64_t(pitch);
        auto apart = [&] {
            const uintptr_t a = uintptr_t(corner), z = uintptr_t(corner + ptrdiff_t(height - 1) * pitch);
            const uintptr_t readFirst = a < z ? a : z, readEnd = (a < z ? z : a) + uintptr_t(width) * 2;
            const uintptr_t writeFirst = uintptr_t(target), writeEnd = writeFirst + uintptr_t(count) * 2;
            return writeEnd <= readFirst || writeFirst >= readEnd;
        };
        if (count >= 8 && byteStep == 2 && width > 0 && height > 0 && (uintptr_t(b.bits) & 3) == 0 &&
            pitch % 4 == 0 && pitchBytes >= rowBytes && int64_t(b.rect.Height()) * pitchBytes < (int64_t(1) << 31) &&
            apart() && (RKCpuGetExtensions() & RK_CPU_EXT_AVX2)) {
            const int32_t firstByte = int32_t(ptrdiff_t(corner - b.bits));
            skipped = CurlWide16<Depth, Shaded>(xs, ys, shades, second, p, end,
                                                int32_t(uint32_t(baseX) - uint32_t(left)),
                                                int32_t(uint32_t(baseY) - uint32_t(top)), width, height, b.bits,
                                                firstByte, int32_t(pitch), target);
            d = ptrdiff_t(p - first) * 2;
        }
    }
#endif
    if (secondMap) {
        // The rest one map after the other, as two calls draw them.
        const int32_t rest = end - p, at = targetX + (p - first) * step;
        if (rest <= 0)
            return 0;
        CurlMaps<Depth, Translucent, PictureAlpha, TargetAlpha, Shaded>(map, nullptr, baseX, baseY, at, targetY, c, p,
                                                                        rest, byteStep);
        CurlMaps<Depth, Translucent, PictureAlpha, TargetAlpha, Shaded>(*secondMap, nullptr, baseX, baseY, at,
                                                                        targetY, c, p, rest, byteStep);
        return 0;
    }
    for (; p < end; ++p, d += byteStep, da += step) {
        // Unsigned compares test both edges at once.
        const uint32_t x = uint32_t(baseX + p + xs[p] - left), y = uint32_t(baseY + ys[p] - top);
        if (x >= width || y >= height) {
            ++skipped;
            continue;
        }
        Put<Depth, Translucent, PictureAlpha, TargetAlpha, Shaded>(
            corner + ptrdiff_t(y) * pitch + ptrdiff_t(x) * kBytes,
            PictureAlpha ? cornerAlpha + ptrdiff_t(y) * alphaPitch + x : nullptr, target + d,
            TargetAlpha ? targetAlpha + da : nullptr, opacity, Shaded ? shades[p] : 0);
    }
    return skipped;
}

template <int Depth, bool Translucent, bool PictureAlpha, bool TargetAlpha, bool Shaded>
int32_t Curl(const RKPageCurlMap& map, int32_t baseX, int32_t baseY, int32_t targetX, int32_t targetY,
             const RKPageCurlSpanContext& c, int32_t first, int32_t count, int32_t byteStep)
{
    return CurlMaps<Depth, Translucent, PictureAlpha, TargetAlpha, Shaded>(map, nullptr, baseX, baseY, targetX,
                                                                          targetY, c, first, count, byteStep);
}

template <int Depth, bool Translucent, bool PictureAlpha, bool TargetAlpha, bool Shaded>
void CurlPair(const RKPageCurlMap& front, const RKPageCurlMap& back, int32_t baseX, int32_t baseY, int32_t targetX,
              int32_t targetY, const RKPageCurlSpanContext& c, int32_t first, int32_t count, int32_t byteStep)
{
    CurlMaps<Depth, Translucent, PictureAlpha, TargetAlpha, Shaded>(front, &back, baseX, baseY, targetX, targetY, c,
                                                                    first, count, byteStep);
}

template <int Depth, bool Translucent, bool PictureAlpha, bool TargetAlpha, bool Shaded>
int32_t Flap(const RKPageCurlWalk& walk, int32_t pictureX, int32_t pictureY, int32_t targetX, int32_t targetY,
             const RKPageCurlSpanContext& c, int32_t count, int32_t byteStep)
{
    if (count <= 0)
        return 0;
    constexpr int kBytes = Format<Depth>::kBytes;
    if (count > walk.length || size_t(count) > walk.stepX.size() || size_t(count) > walk.stepY.size() ||
        (Shaded && size_t(count) > walk.shades.size()))
        count = 0;
    const int32_t step = byteStep < 0 ? -1 : 1;
    const RKRect& clamp = c.clamp;
    const bool rowInside = targetY >= c.targetClamp.top && targetY < c.targetClamp.bottom;
    // The picture is followed by offsets from the clamp's corner, so that no
    // address outside the buffer is ever formed.
    const uint8_t* corner = c.picture->GetPixelAddress(clamp.left, clamp.top);
    const uint8_t* cornerAlpha = PictureAlpha ? c.pictureAlpha->GetPixelAddress(clamp.left, clamp.top) : nullptr;
    const ptrdiff_t pitch = c.picture->GetPitch();
    const ptrdiff_t alphaPitch = PictureAlpha ? c.pictureAlpha->GetPitch() : 0;
    ptrdiff_t s = ptrdiff_t(pictureY - clamp.top) * pitch + ptrdiff_t(pictureX - clamp.left) * kBytes;
    ptrdiff_t sa = PictureAlpha ? ptrdiff_t(pictureY - clamp.top) * alphaPitch + (pictureX - clamp.left) : 0;
    int32_t x = pictureX, y = pictureY, tx = targetX;
    int32_t drawn = 0;
    // Nothing of this row may be written, or nothing may be read.
    if (!rowInside || clamp.Width() <= 0 || clamp.Height() <= 0 || c.targetClamp.Width() <= 0)
        return 0;
    // Positions from the clamps' corners, tested both edges at once by
    // unsigned compares; the target row's addresses from its first column.
    const int32_t left = clamp.left, top = clamp.top, targetLeft = c.targetClamp.left;
    const uint32_t width = uint32_t(clamp.Width()), height = uint32_t(clamp.Height());
    const uint32_t targetWidth = uint32_t(c.targetClamp.Width());
    uint8_t* targetRow = c.target->GetPixelAddress(targetLeft, targetY);
    uint8_t* targetAlphaRow = TargetAlpha ? c.targetAlpha->GetPixelAddress(targetLeft, targetY) : nullptr;
    const int32_t* stepX = walk.stepX.data();
    const int32_t* stepY = walk.stepY.data();
    const RKPageCurlShade* shades = Shaded ? walk.shades.data() : nullptr;
    const uint8_t opacity = c.opacity;
    // Outside on an axis the walk never turns back on, nothing more is drawn.
    const bool xAway[2] = {!walk.xFalls, !walk.xRises}, yAway[2] = {!walk.yFalls, !walk.yRises};
    const bool columnAway[2] = {step > 0, step < 0};
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t column = uint32_t(tx) - uint32_t(targetLeft);
        if (uint32_t(x) - uint32_t(left) < width && uint32_t(y) - uint32_t(top) < height && column < targetWidth) {
            Put<Depth, Translucent, PictureAlpha, TargetAlpha, Shaded>(
                corner + s, PictureAlpha ? cornerAlpha + sa : nullptr, targetRow + ptrdiff_t(column) * kBytes,
                TargetAlpha ? targetAlphaRow + column : nullptr, opacity, Shaded ? shades[k] : 0);
            ++drawn;
        } else if ((uint32_t(x) - uint32_t(left) >= width && xAway[x < left]) ||
                   (uint32_t(y) - uint32_t(top) >= height && yAway[y < top]) ||
                   (column >= targetWidth && columnAway[tx < targetLeft])) {
            break;
        }
        const int32_t dx = stepX[k], dy = stepY[k];
        x += dx, y += dy;
        s += dx * kBytes + dy * pitch;
        if constexpr (PictureAlpha)
            sa += dx + dy * alphaPitch;
        tx += step;
    }
    return drawn;
}

constexpr int kDepth(size_t i) { return int(i % 4); }
constexpr bool kPictureAlpha(size_t i) { return (i / 4) & 1; }
constexpr bool kTargetAlpha(size_t i) { return (i / 8) & 1; }
constexpr bool kTranslucent(size_t i) { return (i / 16) & 1; }

template <size_t... I>
constexpr std::array<RKPageCurlCopySpan, 32> CopyTable(std::index_sequence<I...>)
{
    return {&Copy<kDepth(I), kTranslucent(I), kPictureAlpha(I), kTargetAlpha(I)>...};
}
template <bool Shaded, size_t... I>
constexpr std::array<RKPageCurlCurlSpan, 32> CurlTable(std::index_sequence<I...>)
{
    return {&Curl<kDepth(I), kTranslucent(I), kPictureAlpha(I), kTargetAlpha(I), Shaded>...};
}
template <bool Shaded, size_t... I>
constexpr std::array<RKPageCurlCurlPairSpan, 32> CurlPairTable(std::index_sequence<I...>)
{
    return {&CurlPair<kDepth(I), kTranslucent(I), kPictureAlpha(I), kTargetAlpha(I), Shaded>...};
}
template <bool Shaded, size_t... I>
constexpr std::array<RKPageCurlFlapSpan, 32> FlapTable(std::index_sequence<I...>)
{
    return {&Flap<kDepth(I), kTranslucent(I), kPictureAlpha(I), kTargetAlpha(I), Shaded>...};
}

constexpr auto kCopy = CopyTable(std::make_index_sequence<32>());
constexpr auto kPlainCurl = CurlTable<false>(std::make_index_sequence<32>());
constexpr auto kShadedCurl = CurlTable<true>(std::make_index_sequence<32>());
constexpr auto kPlainCurlPair = CurlPairTable<false>(std::make_index_sequence<32>());
constexpr auto kShadedCurlPair = CurlPairTable<true>(std::make_index_sequence<32>());
constexpr auto kPlainFlap = FlapTable<false>(std::make_index_sequence<32>());
constexpr auto kShadedFlap = FlapTable<true>(std::make_index_sequence<32>());

} // namespace RKPageCurlWarpSpansLocal

const RKPageCurlSpanTables& RKGetPageCurlSpanTables()
{
    namespace L = RKPageCurlWarpSpansLocal;
    static const RKPageCurlSpanTables tables{L::kCopy.data(), L::kPlainCurl.data(), L::kShadedCurl.data(),
                                             L::kPlainFlap.data(), L::kShadedFlap.data(),
                                             L::kPlainCurlPair.data(), L::kShadedCurlPair.data()};
    return tables;
}

int32_t RKPageCurlSpanIndex(bool translucent, bool pictureAlpha, bool targetAlpha, int32_t depth)
{
    int32_t d;
    switch (depth) {
    case 15: d = 0; break;
    case 16: d = 1; break;
    case 24: d = 2; break;
    case 32: d = 3; break;
    default: return -1;
    }
    return 16 * int32_t(translucent) + 4 * (int32_t(pictureAlpha) + 2 * int32_t(targetAlpha)) + d;
}
