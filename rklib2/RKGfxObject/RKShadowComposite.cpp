#include "rklib2/RKGfxObject/RKShadowComposite.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxObject/RKBlurJob.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace RKShadowCompositeLocal {

// Pixel size and channel fields (blue, green, red) of each depth.
template <int Depth>
struct Pixel;
template <>
struct Pixel<15> {
    static constexpr int kBytes = 2;
    static constexpr uint32_t kFields[3] = {0x1F, 0x3E0, 0x7C00};
};
template <>
struct Pixel<16> {
    static constexpr int kBytes = 2;
    static constexpr uint32_t kFields[3] = {0x1F, 0x7E0, 0xF800};
};
template <>
struct Pixel<24> {
    static constexpr int kBytes = 3;
    static constexpr uint32_t kFields[3] = {0xFF, 0xFF00, 0xFF0000};
};
template <>
struct Pixel<32> {
    static constexpr int kBytes = 4;
    static constexpr uint32_t kFields[3] = {0xFF, 0xFF00, 0xFF0000};
};

template <int Bytes>
uint32_t Load(const uint8_t* p)
{
    uint32_t v = p[0] | uint32_t(p[1]) << 8;
    if (Bytes >= 3)
        v |= uint32_t(p[2]) << 16;
    if (Bytes == 4)
        v |= uint32_t(p[3]) << 24;
    return v;
}

// Lanes: the three colour bytes only; plain 32-bit writes the fourth as 0.
template <int Bytes, bool ColourBytesOnly>
void Store(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    if (Bytes >= 3)
        p[2] = uint8_t(v >> 16);
    if (Bytes == 4 && !ColourBytesOnly)
        p[3] = uint8_t(v >> 24);
}

const uint32_t* const R = RKBlurReciprocalTable;

// The reference blend of one pixel (s already scaled for translucency).
template <int Depth>
void BlendPlain(uint8_t* px, uint8_t& a, uint32_t s, uint32_t colour)
{
    using P = Pixel<Depth>;
    if (a == 0) {
        Store<P::kBytes, false>(px, colour);
        a = uint8_t(s);
        return;
    }
    const uint32_t d = Load<P::kBytes>(px);
    const uint32_t A = a + (((255u - a) * s + 255u) >> 8);
    uint32_t out = 0;
    for (int f = 0; f < 3; ++f) {
        const uint32_t m = P::kFields[f];
        const uint64_t T = uint64_t(d & m) * a + uint64_t(255u - a) * ((uint64_t(colour & m) * s) >> 8);
        uint64_t v;
        if (A == 255)
            v = T >> 8;
        else if (f < 2)
            v = (T * R[A]) >> 16;
        else
            v = (T >> 16) * R[A];
        out |= uint32_t(v) & m;
    }
    Store<P::kBytes, false>(px, out);
    a = uint8_t(A);
}

// The 32-bit lane blend: 16-bit lanes per byte, its own alpha formula.
void BlendLanes32(uint8_t* px, uint8_t& a, uint32_t s, uint32_t colour)
{
    if (a == 0) {
        Store<4, true>(px, colour);
        a = uint8_t(s);
        return;
    }
    const uint32_t A = 255u - (((255u - a) * (255u - s)) >> 8);
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(Load<4>(px))), zero);
    const __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(colour)), zero);
    const __m128i cs = _mm_srli_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(int16_t(s))), 8);
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, _mm_set1_epi16(int16_t(a))),
                              _mm_mullo_epi16(cs, _mm_set1_epi16(int16_t(255u - a))));
    t = _mm_srli_epi16(t, 8);
    if (A != 255)
        t = _mm_mulhi_epu16(_mm_slli_epi16(t, 8), _mm_set1_epi16(int16_t(uint16_t(R[A]))));
    Store<4, true>(px, uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(t, zero))));
    a = uint8_t(A);
}

template <int Depth, bool Translucent, bool Lanes>
void BlendOne(uint8_t* px, uint8_t& a, uint32_t s, uint32_t colour, uint32_t opacity)
{
    if (s == 0 || a == 255)
        return;
    if (Translucent)
        s = (s * opacity) >> 8;
    if (Lanes && Depth == 32)
        BlendLanes32(px, a, s, colour);
    else
        BlendPlain<Depth>(px, a, s, colour);
}

// Sixteen coverage bytes all 0, or sixteen alpha bytes all 255.
inline bool Untouched16(const uint8_t* cv, const uint8_t* al)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cv));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(al));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_setzero_si128())) == 0xFFFF ||
           _mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(char(0xFF)))) == 0xFFFF;
}

template <int Depth, bool Translucent, bool Lanes>
void Row(uint8_t* px, uint8_t* al, const uint8_t* cv, int32_t w, uint32_t colour, uint32_t opacity)
{
    constexpr int B = Pixel<Depth>::kBytes;
    int32_t i = 0;
    while (i < w) {
        if (w - i > 4) {
            if (Lanes) {
                while (w - i > 16 && Untouched16(cv + i, al + i))
                    i += 16;
                if (w - i <= 4)
                    continue;
            }
            uint32_t cw, aw;
            std::memcpy(&cw, cv + i, 4);
            std::memcpy(&aw, al + i, 4);
            if (cw == 0 || aw == 0xFFFFFFFFu) {
                i += 4;
                continue;
            }
            if (aw == 0) {
                for (int k = 0; k < 4; ++k) {
                    Store<B, Lanes && Depth == 32>(px + (i + k) * B, colour);
                    al[i + k] = Translucent ? uint8_t((cv[i + k] * opacity) >> 8) : cv[i + k];
                }
                i += 4;
                continue;
            }
            for (int k = 0; k < 4; ++k, ++i)
                BlendOne<Depth, Translucent, Lanes>(px + i * B, al[i], cv[i], colour, opacity);
            continue;
        }
        BlendOne<Depth, Translucent, Lanes>(px + i * B, al[i], cv[i], colour, opacity);
        ++i;
    }
}

template <int Depth, bool Hard, bool Translucent, bool Lanes>
void Kernel(const RKShadowBlendJob& j)
{
    const RKRect& d = j.destinationRect;
    const int32_t w = d.Width();
    const int32_t ox = j.offset.x, oy = j.offset.y;
    // One plane gives coverage and takes alpha: a row that reads its own
    // pixels to the left of where it writes reads a copy.
    const bool copyRow = Hard && oy == 0 && ox > 0;
    thread_local std::vector<uint8_t> copy;
    const bool bottomUp = Hard && oy >= 0;
    for (int32_t n = 0; n < d.Height(); ++n) {
        const int32_t y = bottomUp ? d.bottom - 1 - n : d.top + n;
        uint8_t* px = j.pixels->GetPixelAddress(d.left, y);
        uint8_t* al = j.alpha->GetPixelAddress(d.left, y);
        const uint8_t* cv = j.coverage->GetPixelAddress(d.left - ox, y - oy);
        if (copyRow) {
            copy.assign(cv, cv + w);
            cv = copy.data();
        }
        Row<Depth, Translucent, Lanes>(px, al, cv, w, j.colourPixel, uint32_t(j.opacity));
    }
}

template <bool Hard, bool Translucent, bool Lanes>
void ByDepth(const RKShadowBlendJob& j, int32_t depth)
{
    switch (depth) {
    case 15: Kernel<15, Hard, Translucent, Lanes>(j); break;
    case 16: Kernel<16, Hard, Translucent, Lanes>(j); break;
    case 24: Kernel<24, Hard, Translucent, Lanes>(j); break;
    case 32: Kernel<32, Hard, Translucent, Lanes>(j); break;
    default: break;
    }
}

int32_t BitsOf(int32_t depth)
{
    return depth == 15 ? 16 : depth;
}

bool Usable(const RKGfxPixelBuffer* b, int32_t bits)
{
    return b && b->bits && b->BitsPerPixel() == bits;
}

void Start(RKShadowBlendJob& j, uint32_t colour, bool hard, bool translucent)
{
    if (!j.pixels)
        return;
    const int32_t depth = j.pixels->format.GetDepth();
    if (!Usable(j.pixels, BitsOf(depth)) || !Usable(j.alpha, 8) || !Usable(j.coverage, 8))
        return;
    j.colourPixel = j.pixels->format.ColourToPixel(colour);
    // Every pixel touched and every coverage byte read lies in its buffer.
    RKRect coverageArea = j.coverage->rect;
    if (!hard && !coverageArea.Intersect(j.maskRect))
        return;
    coverageArea += j.offset;
    if (!j.destinationRect.Intersect(j.pixels->rect) || !j.destinationRect.Intersect(j.alpha->rect) ||
        !j.destinationRect.Intersect(coverageArea))
        return;
    RKShadowComposite::Run(j, depth, hard, translucent, RKCpuHasMMX() != 0);
}

} // namespace RKShadowCompositeLocal

void RKShadowComposite::Run(RKShadowBlendJob& j, int32_t depth, bool hard, bool translucent, bool lanes)
{
    using namespace RKShadowCompositeLocal;
    j.opacity = std::clamp(j.opacity, 0, 255);
    const int index = (hard ? 4 : 0) | (translucent ? 2 : 0) | (lanes ? 1 : 0);
    switch (index) {
    case 0: ByDepth<false, false, false>(j, depth); break;
    case 1: ByDepth<false, false, true>(j, depth); break;
    case 2: ByDepth<false, true, false>(j, depth); break;
    case 3: ByDepth<false, true, true>(j, depth); break;
    case 4: ByDepth<true, false, false>(j, depth); break;
    case 5: ByDepth<true, false, true>(j, depth); break;
    case 6: ByDepth<true, true, false>(j, depth); break;
    default: ByDepth<true, true, true>(j, depth); break;
    }
}

namespace RKShadowCompositeLocal {

void Hard(RKGfxPixelBuffer* pixels, RKGfxPixelBuffer* alpha, const RKRect& box, const RKPoint& offset,
          uint32_t colour, const RKRect& clip, int32_t opacity, bool translucent)
{
    RKShadowBlendJob j;
    j.pixels = pixels;
    j.coverage = alpha;
    j.alpha = alpha;
    j.maskRect = box;
    j.referenceRect = box + offset;
    j.destinationRect = box + offset;
    j.opacity = opacity;
    j.offset = offset;
    if (j.destinationRect.Intersect(clip))
        Start(j, colour, true, translucent);
}

void Soft(const RKGfxPixelBuffer* mask, RKGfxPixelBuffer* pixels, RKGfxPixelBuffer* alpha, const RKRect& maskRect,
          uint32_t colour, const RKPoint& offset, int32_t opacity, bool translucent)
{
    RKShadowBlendJob j;
    j.pixels = pixels;
    j.coverage = mask;
    j.alpha = alpha;
    j.maskRect = maskRect;
    j.referenceRect = maskRect + offset;
    j.destinationRect = maskRect + offset;
    j.opacity = opacity;
    j.offset = offset;
    Start(j, colour, false, translucent);
}

} // namespace RKShadowCompositeLocal

void RKShadowComposite::HardOpaque(RKGfxPixelBuffer* pixels, RKGfxPixelBuffer* alpha, const RKRect& box,
                                   const RKPoint& offset, uint32_t colour, const RKRect& clip)
{
    RKShadowCompositeLocal::Hard(pixels, alpha, box, offset, colour, clip, 255, false);
}

void RKShadowComposite::HardTranslucent(RKGfxPixelBuffer* pixels, RKGfxPixelBuffer* alpha, const RKRect& box,
                                        const RKPoint& offset, uint32_t colour, const RKRect& clip,
                                        int32_t opacity)
{
    RKShadowCompositeLocal::Hard(pixels, alpha, box, offset, colour, clip, opacity, true);
}

void RKShadowComposite::SoftOpaque(const RKGfxPixelBuffer* mask, RKGfxPixelBuffer* pixels, RKGfxPixelBuffer* alpha,
                                   const RKRect& maskRect, uint32_t colour, const RKPoint& offset)
{
    RKShadowCompositeLocal::Soft(mask, pixels, alpha, maskRect, colour, offset, 255, false);
}

void RKShadowComposite::SoftTranslucent(const RKGfxPixelBuffer* mask, RKGfxPixelBuffer* pixels,
                                        RKGfxPixelBuffer* alpha, const RKRect& maskRect, uint32_t colour,
                                        const RKPoint& offset, int32_t opacity)
{
    RKShadowCompositeLocal::Soft(mask, pixels, alpha, maskRect, colour, offset, opacity, true);
}

namespace RKShadowCompositeLocal {

const uint8_t kWeights1[] = {0, 3, 0, 3, 10, 3, 0, 3, 0};
const uint8_t kWeights2[] = {1, 3, 1, 3, 5, 3, 1, 3, 1};
const uint8_t kWeights3[] = {0, 1, 3, 1, 0, 1, 3, 5, 3, 1, 3, 5, 15, 5, 3, 1, 3, 5, 3, 1, 0, 1, 3, 1, 0};
const uint8_t kWeights4[] = {1, 3, 5, 3, 1, 3, 5, 7, 5, 3, 5, 7, 9, 7, 5, 3, 5, 7, 5, 3, 1, 3, 5, 3, 1};
const uint8_t kWeights5[] = {0,  5,  10, 15, 10, 5,  0,  5,  10, 15, 20, 15, 10, 5,  10, 15, 20,
                             25, 20, 15, 10, 15, 20, 25, 30, 25, 20, 15, 10, 15, 20, 25, 20, 15,
                             10, 5,  10, 15, 20, 15, 10, 5,  0,  5,  10, 15, 10, 5,  0};

RKShadowKernel MakeKernel(int32_t size, const uint8_t* weights)
{
    RKShadowKernel k;
    k.width = k.height = size;
    k.weights = weights;
    for (int32_t i = 0; i < size * size; ++i)
        k.total += weights[i];
    const float f = 256.0f / float(k.total);
    for (int32_t i = 0; i < size * size; ++i) {
        const uint16_t w = uint16_t(std::min(255, int32_t(float(weights[i]) * f)));
        for (int l = 0; l < 4; ++l)
            k.scaled[i * 4 + l] = w;
    }
    return k;
}

const RKShadowKernel kKernels[5] = {MakeKernel(3, kWeights1), MakeKernel(3, kWeights2), MakeKernel(5, kWeights3),
                                    MakeKernel(5, kWeights4), MakeKernel(7, kWeights5)};

uint8_t Value(const RKGfxPixelBuffer* b, int32_t x, int32_t y)
{
    return *b->GetPixelAddress(x, y);
}

} // namespace RKShadowCompositeLocal

const RKShadowKernel& RKShadowKernelFor(int32_t softness)
{
    return RKShadowCompositeLocal::kKernels[std::clamp(softness, 1, 5) - 1];
}

void RKShadowBlur(const RKGfxPixelBuffer* source, const RKGfxPixelBuffer* tested, RKGfxPixelBuffer* destination,
                  const RKRect& srcRect, const RKRect& dstRect, const RKShadowKernel& kernel, const RKPoint& offset)
{
    RKShadowBlur(source, tested, destination, srcRect, dstRect, kernel, offset, RKCpuHasMMX() != 0);
}

void RKShadowBlur(const RKGfxPixelBuffer* source, const RKGfxPixelBuffer* tested, RKGfxPixelBuffer* destination,
                  const RKRect& srcRect, const RKRect& dstRect, const RKShadowKernel& kernel, const RKPoint& offset,
                  bool lanes)
{
    using namespace RKShadowCompositeLocal;
    if (!source || !destination || !source->bits || !destination->bits || source->BitsPerPixel() != 8 ||
        destination->BitsPerPixel() != 8 || !kernel.weights || kernel.total <= 0)
        return;
    RKRect src = srcRect, dst = dstRect;
    if (!src.Intersect(source->rect) || !dst.Intersect(destination->rect))
        return;
    // Only positions whose tested value can be read are tested.
    RKRect testArea = src;
    if (tested && (tested->BitsPerPixel() != 8 || !tested->bits || !testArea.Intersect(tested->rect)))
        tested = nullptr;
    const int32_t hw = kernel.width / 2, hh = kernel.height / 2;
    auto hidden = [&](int32_t x, int32_t y) {
        const int64_t px = int64_t(x) + offset.x, py = int64_t(y) + offset.y;
        return tested && px >= testArea.left && px < testArea.right && py >= testArea.top && py < testArea.bottom &&
               Value(tested, int32_t(px), int32_t(py)) == 255;
    };
    auto plain = [&](int32_t x, int32_t y) {
        uint32_t sum = 0;
        for (int32_t j = -hh; j <= hh; ++j) {
            const int32_t v = y + j;
            if (v < src.top || v >= src.bottom)
                continue;
            for (int32_t i = -hw; i <= hw; ++i) {
                const int32_t u = x + i;
                if (u >= src.left && u < src.right)
                    sum += uint32_t(Value(source, u, v)) * kernel.weights[(j + hh) * kernel.width + i + hw];
            }
        }
        *destination->GetPixelAddress(x, y) = uint8_t(std::min<uint32_t>(sum / uint32_t(kernel.total), 255));
    };
    const __m128i zero = _mm_setzero_si128();
    for (int32_t y = dst.top; y < dst.bottom; ++y) {
        const bool rowsInside = y - hh >= src.top && y + hh < src.bottom;
        int32_t x = dst.left;
        while (x < dst.right) {
            if (lanes && rowsInside && x + 3 < dst.right && x - hw >= src.left && x + 3 + hw < src.right) {
                __m128i sum = zero;
                for (int32_t j = -hh; j <= hh; ++j) {
                    const uint8_t* row = source->GetPixelAddress(x - hw, y + j);
                    for (int32_t i = 0; i < kernel.width; ++i) {
                        int32_t four;
                        std::memcpy(&four, row + i, 4);
                        const __m128i s = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero);
                        const __m128i w = _mm_loadl_epi64(
                            reinterpret_cast<const __m128i*>(&kernel.scaled[((j + hh) * kernel.width + i) * 4]));
                        sum = _mm_adds_epu16(sum, _mm_mullo_epi16(s, w));
                    }
                }
                alignas(16) uint16_t out[8];
                _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_srli_epi16(sum, 8));
                for (int l = 0; l < 4; ++l)
                    if (!hidden(x + l, y))
                        *destination->GetPixelAddress(x + l, y) = uint8_t(out[l]);
                x += 4;
                continue;
            }
            if (!hidden(x, y))
                plain(x, y);
            ++x;
        }
    }
}
