// Set 1 of the blit table: the blend families in plain integer code.
#include "rklib2/RKGfxLib2/RKGfxBlitRoutines.h"
#include "rklib2/RKGfxLib2/RKGfxBlitRows.h"
#include "rklib2/RKGfxLib2/RKReciprocalTable.h"

namespace RKGfxBlit {
namespace {

// Source over a destination that has an alpha plane, colours not
// premultiplied: the plain rounding.
template <int Depth>
inline void OverPlain(uint8_t* d, const uint8_t* s, uint8_t* da, uint32_t x)
{
    using P = Px<Depth>;
    uint32_t A = *da;
    uint32_t ix = 255 - x;
    uint32_t newA = (ix * A + 255) / 256 + x;
    uint32_t S = Load<Depth>(s), D = Load<Depth>(d);
    uint32_t nb = x * (S & P::mb) + ix * (((D & P::mb) * A) / 256);
    uint32_t ng = x * (S & P::mg) + ix * (((D & P::mg) * A) / 256);
    uint32_t nr = x * (S & P::mr) + ix * (((D & P::mr) * A) / 256);
    uint32_t out;
    if (newA == 255) {
        out = ((nb & (P::mb << 8)) | (ng & (P::mg << 8)) | (nr & (P::mr << 8))) >> 8;
    } else {
        uint64_t r = RKReciprocalTable[newA];
        out = (uint32_t((nb * r) >> 16) & P::mb) | (uint32_t((ng * r) >> 16) & P::mg) |
              (uint32_t((uint64_t(nr >> 16) * r)) & P::mr);
    }
    Store<Depth>(d, out);
    *da = uint8_t(newA);
}

template <int Depth>
void AlphaKernel(const RKGfxBlitParams* p)
{
    constexpr int B = Px<Depth>::bytes;
    ForEachRow(p, [](const Row& r) {
        int32_t i = 0;
        if constexpr (Depth == 24) {
            // Uniform groups of four: transparent ones are skipped, opaque ones copied.
            while (r.n - i > 4) {
                uint32_t a4 = LoadAlpha4(r.sa + i);
                if (a4 == 0) {
                    i += 4;
                } else if (a4 == 0xFFFFFFFFu) {
                    std::memcpy(r.d + i * B, r.s + i * B, 12);
                    i += 4;
                } else {
                    for (int32_t k = 0; k < 4; ++k, ++i)
                        AlphaPixel<Depth, false>(r, i, Blend<Depth>);
                }
            }
        }
        // Above 16 bits a transparent pixel is blended too (at 32 bits that
        // clears its fourth byte).
        AlphaPixels<Depth, Depth <= 16>(r, i, Blend<Depth>);
    });
}

template <int Depth>
void FadeKernel(const RKGfxBlitParams* p)
{
    constexpr int B = Px<Depth>::bytes;
    uint32_t w = Opacity(p) + (Depth >= 24 ? 1 : 0);
    ForEachRow(p, [w](const Row& r) {
        for (int32_t i = 0; i < r.n; ++i)
            Store<Depth>(r.d + i * B, Blend<Depth>(Load<Depth>(r.s + i * B), Load<Depth>(r.d + i * B), w));
    });
}

template <int Depth>
void AlphaFadeKernel(const RKGfxBlitParams* p)
{
    constexpr int B = Px<Depth>::bytes;
    uint32_t scale = Opacity(p) + 1;
    ForEachRow(p, [scale](const Row& r) {
        auto one = [&](int32_t i) {
            uint32_t e = (r.sa[i] * scale) >> 8;
            Store<Depth>(r.d + i * B, Blend<Depth>(Load<Depth>(r.s + i * B), Load<Depth>(r.d + i * B), e));
        };
        if constexpr (Depth <= 16) {
            for (int32_t i = 0; i < r.n; ++i)
                AlphaFadePixel<Depth>(r, i, scale, Blend<Depth>);
        } else {
            int32_t i = 0;
            while (i < r.n) {
                while (r.n - i > 4 && LoadAlpha4(r.sa + i) == 0)
                    i += 4;
                for (int32_t end = std::min(i + 4, r.n); i < end; ++i)
                    one(i);
            }
        }
    });
}

template <int Depth>
void AlphaOnAlphaKernel(const RKGfxBlitParams* p)
{
    constexpr int B = Px<Depth>::bytes;
    ForEachRow(p, [](const Row& r) {
        for (int32_t i = 0; i < r.n; ++i) {
            uint32_t a = r.sa[i];
            if (a == 0)
                continue;
            if (a == 255) {
                CopyPixel<Depth>(r.d + i * B, r.s + i * B);
                r.da[i] = 255;
            } else {
                OverPlain<Depth>(r.d + i * B, r.s + i * B, r.da + i, a);
            }
        }
    });
}

template <int Depth>
void AlphaFadeOnAlphaKernel(const RKGfxBlitParams* p)
{
    AlphaFadeOnAlphaWalk<Depth, OverPlain<Depth>>(p);
}

template <int Depth>
void FadeOnAlphaKernel(const RKGfxBlitParams* p)
{
    constexpr int B = Px<Depth>::bytes;
    // The row is chosen below full opacity, where op + 1 is at most 255.
    uint32_t e = std::min<uint32_t>(Opacity(p) + 1, 255);
    ForEachRow(p, [e](const Row& r) {
        for (int32_t i = 0; i < r.n; ++i) {
            if (r.da[i] == 0) {
                CopyPixel<Depth>(r.d + i * B, r.s + i * B);
                r.da[i] = uint8_t(e);
            } else {
                OverPlain<Depth>(r.d + i * B, r.s + i * B, r.da + i, e);
            }
        }
    });
}

} // namespace
} // namespace RKGfxBlit

#define RK_GFX_DEFINE(name, kernel, sa, da)                                                                            \
    void name##15(const RKGfxBlitParams* p) { RKGfxBlit::RunGuarded(RKGfxBlit::kernel<15>, p, {15, sa, da}); }        \
    void name##16(const RKGfxBlitParams* p) { RKGfxBlit::RunGuarded(RKGfxBlit::kernel<16>, p, {16, sa, da}); }        \
    void name##24(const RKGfxBlitParams* p) { RKGfxBlit::RunGuarded(RKGfxBlit::kernel<24>, p, {24, sa, da}); }        \
    void name##32(const RKGfxBlitParams* p) { RKGfxBlit::RunGuarded(RKGfxBlit::kernel<32>, p, {32, sa, da}); }

RK_GFX_DEFINE(BlitAlpha, AlphaKernel, true, false)
RK_GFX_DEFINE(BlitFade, FadeKernel, false, false)
RK_GFX_DEFINE(BlitAlphaFade, AlphaFadeKernel, true, false)
RK_GFX_DEFINE(BlitAlphaOnAlpha, AlphaOnAlphaKernel, true, true)
RK_GFX_DEFINE(BlitAlphaFadeOnAlpha, AlphaFadeOnAlphaKernel, true, true)
RK_GFX_DEFINE(BlitFadeOnAlpha, FadeOnAlphaKernel, false, true)
