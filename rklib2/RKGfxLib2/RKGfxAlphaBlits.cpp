#include "rklib2/RKGfxLib2/RKGfxAlphaBlits.h"

#include <algorithm>

#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKGfxLib2/RKGfxBlitRows.h"
#include "rklib2/RKGfxLib2/RKGfxSimd.h"

namespace {

using namespace RKGfxBlit;

// The palette blend of two 15-bit colours, looked up in the inverse table.
inline uint8_t PaletteBlend(const RKGfxBlitParams* p, uint8_t sourceIndex, uint8_t destinationIndex, uint32_t a)
{
    uint32_t S = p->entryColours[sourceIndex], D = p->entryColours[destinationIndex];
    uint32_t f1 = (S & 0x1F) * (a + 1) + (D & 0x1F) * (255 - a);
    uint32_t f2 = (S & 0x3E0) * (a + 1) + (D & 0x3E0) * (255 - a);
    uint32_t f3 = (S & 0x7C00) * (a + 1) + (D & 0x7C00) * (255 - a);
    uint32_t colour = ((f1 & 0x1F00) | (f2 & 0x3E000) | (f3 & 0x7C0000)) >> 8;
    return p->inverseTable[colour];
}

void Palette8(const RKGfxBlitParams* p)
{
    ForEachRow(p, [p](const Row& r) {
        for (int32_t i = 0; i < r.n; ++i) {
            uint32_t a = r.sa[i];
            if (a == 255)
                r.d[i] = r.s[i];
            else if (a != 0)
                r.d[i] = PaletteBlend(p, r.s[i], r.d[i], a);
        }
    });
}

// floor((s (a + 1) + d (255 - a)) / 256) per channel at its own precision.
template <int Depth>
inline uint32_t RunBlend(uint32_t S, uint32_t D, uint32_t a)
{
    using P = Px<Depth>;
    uint32_t out = 0;
    for (uint32_t m : {P::mb, P::mg, P::mr})
        out |= (((S & m) * (a + 1) + (D & m) * (255 - a)) & (m << 8)) >> 8;
    return out;
}

template <int Depth>
inline void RunSingle(const Row& r, int32_t i)
{
    uint32_t a = r.sa[i];
    if (a == 255)
        CopyPixel<Depth>(r.d + 2 * i, r.s + 2 * i);
    else if (a != 0)
        Store<Depth>(r.d + 2 * i, RunBlend<Depth>(Load<Depth>(r.s + 2 * i), Load<Depth>(r.d + 2 * i), a));
}

template <int Depth>
void Runs(const RKGfxBlitParams* p)
{
    ForEachRow(p, [](const Row& r) {
        int32_t i = 0;
        while (i < r.n) {
            while (r.n - i >= 4 && LoadAlpha4(r.sa + i) == 0)
                i += 4;
            while (r.n - i >= 4 && LoadAlpha4(r.sa + i) == 0xFFFFFFFFu) {
                std::memcpy(r.d + 2 * i, r.s + 2 * i, 8);
                i += 4;
            }
            if (i >= r.n)
                break;
            RunSingle<Depth>(r, i);
            ++i;
        }
    });
}

template <int Depth>
void RunsMmx(const RKGfxBlitParams* p)
{
    using namespace RKGfxSimd;
    ForEachRow(p, [](const Row& r) {
        int32_t i = 0;
        while (i < r.n) {
            int32_t left = r.n - i;
            if ((reinterpret_cast<uintptr_t>(r.d + 2 * i) & 7) == 0 && left > 4) {
                for (int32_t g = left / 4; g > 0; --g, i += 4) {
                    uint32_t a4 = LoadAlpha4(r.sa + i);
                    if (a4 == 0)
                        continue;
                    if (a4 == 0xFFFFFFFFu) {
                        std::memcpy(r.d + 2 * i, r.s + 2 * i, 8);
                        continue;
                    }
                    // Weights a + 1: 255 gives 256, 0 gives 1.
                    __m128i w = _mm_add_epi16(AlphaWords4(a4), _mm_set1_epi16(1));
                    __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.s + 2 * i));
                    __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.d + 2 * i));
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(r.d + 2 * i), Blend16<Depth == 16>(s, d, w));
                }
                continue;
            }
            RunSingle<Depth>(r, i);
            ++i;
        }
    });
}

template <int Depth>
void Merge(const RKGfxBlitParams* p)
{
    using P = Px<Depth>;
    constexpr int B = P::bytes;
    ForEachRow(p, [](const Row& r) {
        for (int32_t i = 0; i < r.n; ++i) {
            uint32_t a = r.sa[i], A = r.da[i];
            if (a == 0)
                continue;
            if (a == 255 || A == 0) {
                CopyPixel<Depth>(r.d + i * B, r.s + i * B);
                r.da[i] = uint8_t(a);
                continue;
            }
            uint32_t w = (256 * (a + 1)) / (a + 1 + A + (Depth == 24 ? 1 : 0));
            uint32_t S = Load<Depth>(r.s + i * B), D = Load<Depth>(r.d + i * B), out = 0;
            for (uint32_t m : {P::mb, P::mg, P::mr})
                out |= (((S & m) * w + (D & m) * (256 - w)) & (m << 8)) >> 8;
            Store<Depth>(r.d + i * B, out);
            r.da[i] = uint8_t(a + ((255 - a) * A + 255) / 256);
        }
    });
}

void Dither24To8(const RKGfxBlitParams* p)
{
    const RKRect& place = p->placeRect;
    const RKRect& clip = p->clipRect;
    int32_t top = std::max(place.top, clip.top), bottom = std::min(place.bottom, clip.bottom);
    int32_t skip = std::max(0, clip.left - place.left);
    int32_t count = std::min(place.right, clip.right) - place.left;
    if (count <= skip)
        return;
    for (int32_t y = top; y < bottom; ++y) {
        int32_t srow = y - place.top + p->sourceRect.top;
        const uint8_t* s = p->source->GetPixelAddress(p->sourceRect.left, srow);
        const uint8_t* sa = p->sourceAlpha ? p->sourceAlpha->GetPixelAddress(p->sourceRect.left, srow) : nullptr;
        uint8_t* d = p->destination->GetPixelAddress(place.left, y);
        int32_t er = 0, eg = 0, eb = 0;
        for (int32_t col = 0; col < count; ++col, s += 3) {
            uint32_t a = sa ? sa[col] : 255;
            if (a == 0) {
                er = eg = eb = 0;
                continue;
            }
            int32_t r = std::clamp(s[2] + er, 0, 255), g = std::clamp(s[1] + eg, 0, 255),
                    b = std::clamp(s[0] + eb, 0, 255);
            uint8_t index = p->inverseTable[(r >> 3) | (g >> 3) << 5 | (b >> 3) << 10];
            const RKSysRGBQuad& e = p->paletteEntries[index];
            er = (r - e.rgbRed) / 2;
            eg = (g - e.rgbGreen) / 2;
            eb = (b - e.rgbBlue) / 2;
            if (col < skip)
                continue;
            d[col] = a == 255 ? index : PaletteBlend(p, index, d[col], a);
        }
    }
}

} // namespace

void BlitAlphaPalette8(const RKGfxBlitParams* p)
{
    if (p && p->inverseTable && p->entryColours)
        RunGuarded(Palette8, p, {8, true, false});
}
void BlitAlphaDither24To8(const RKGfxBlitParams* p)
{
    if (p && p->source && p->destination && p->source->format.bitsPerPixel == 24 &&
        p->destination->format.bitsPerPixel == 8 && p->inverseTable && p->paletteEntries && p->entryColours &&
        (!p->sourceAlpha || p->sourceAlpha->format.bitsPerPixel == 8))
        Dither24To8(p);
}
void BlitAlphaRuns15(const RKGfxBlitParams* p) { RunGuarded(Runs<15>, p, {15, true, false}); }
void BlitAlphaRuns16(const RKGfxBlitParams* p) { RunGuarded(Runs<16>, p, {16, true, false}); }
void BlitAlphaRuns15Mmx(const RKGfxBlitParams* p) { RunGuarded(RunsMmx<15>, p, {15, true, false}); }
void BlitAlphaRuns16Mmx(const RKGfxBlitParams* p) { RunGuarded(RunsMmx<16>, p, {16, true, false}); }
void BlitAlphaMerge15(const RKGfxBlitParams* p) { RunGuarded(Merge<15>, p, {15, true, true}); }
void BlitAlphaMerge16(const RKGfxBlitParams* p) { RunGuarded(Merge<16>, p, {16, true, true}); }
void BlitAlphaMerge24(const RKGfxBlitParams* p) { RunGuarded(Merge<24>, p, {24, true, true}); }
