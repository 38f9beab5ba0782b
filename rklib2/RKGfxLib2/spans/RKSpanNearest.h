#pragma once
// The nearest-texel span walk, one template over depth, alpha kind,
// translucency, processor path and the store sink of the gathering block.
//   Kind 0: no alpha planes; 1: texture alpha; 2: destination alpha;
//   3: both (source-over with straight colours).
//   Kind 5: alpha effect, the destination alpha times a mask; 6: bump map,
//   the colour channels moved by (M - 128) times the strength (params).
//   Path 0 plain (per pixel, truncation); 1 MMX (plain walk, lane blends);
//   2 3DNow! (pairs of single-precision lanes, copies through the gathering
//   block); 3 SSE (groups of four, nearest-even conversion).
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKGfxLib2/spans/RKSpanPixelFormat.h"
#include "rklib2/RKGfxLib2/spans/RKWriteCombineBuffer.h"

enum : int {
    RK_SPAN_PATH_PLAIN = 0,
    RK_SPAN_PATH_MMX = 1,
    RK_SPAN_PATH_3DNOW = 2,
    RK_SPAN_PATH_SSE = 3,
};

namespace RKSpanNearestDetail {

// Zero coverage bytes ahead, four at a time while four remain.
inline int32_t CountZeros(const uint8_t* cov, int32_t remaining)
{
    int32_t k = 0;
    while (remaining - k >= 4) {
        uint32_t four;
        std::memcpy(&four, cov + k, 4);
        if (four)
            break;
        k += 4;
    }
    while (k < remaining && cov[k] == 0)
        ++k;
    return k;
}

// Clamp then truncate; a NaN takes the lower bound.
inline int32_t ClampTruncate(float x, int32_t lo, int32_t hi)
{
    if (!(x >= float(lo)))
        return lo;
    if (x > float(hi))
        return hi;
    int32_t i = int32_t(x);
    return i > hi ? hi : i; // float(hi) may round up past hi

}

// Strict: the weight rules of the translucent bilinear family's one-texel
// members (texture alpha kinds): opacity 255 takes the texel alpha as it is,
// and a weight of 0 leaves the pixel alone.
template <int Depth, int Kind, bool Translucent, int Path, class Sink, bool Strict = false>
struct Pixel {
    using F = RKSpanPixelFormat<Depth>;
    static constexpr bool lanes = Path != RK_SPAN_PATH_PLAIN;

    const RKGfxSpanContext* ctx;
    uint32_t opacity;
    RKWriteCombineBuffer<Sink>* wcb;
    float strength;

    const uint8_t* Texel(int32_t iu, int32_t iv) const
    {
        return ctx->sourceOrigin + ptrdiff_t(iv) * ctx->sourcePitch + ptrdiff_t(iu) * F::bytes;
    }
    uint8_t TexAlpha(int32_t iu, int32_t iv) const
    {
        return ctx->sourceAlphaOrigin[ptrdiff_t(iv) * ctx->sourceAlphaPitch + iu];
    }
    void CopyWhole(uint8_t* dst, const uint8_t* tex) const
    {
        if constexpr (Path == RK_SPAN_PATH_3DNOW)
            wcb->Copy(dst, tex, F::bytes);
        else
            std::memcpy(dst, tex, F::bytes);
    }
    static void Blend(uint8_t* dst, const uint8_t* tex, uint32_t w)
    {
        uint32_t d = F::Load(dst), s = F::Load(tex);
        F::Store(dst, lanes ? F::BlendLanes(d, s, w) : F::BlendPlain(d, s, w));
    }
    static void Composite(uint8_t* dst, const uint8_t* tex, uint32_t t, uint8_t* da)
    {
        uint32_t a = *da;
        uint32_t na = F::NewAlpha(t, a);
        uint32_t d = F::Load(dst), s = F::Load(tex);
        F::Store(dst, lanes ? F::CompositeLanes(d, s, t, a, na) : F::CompositePlain(d, s, t, a, na));
        *da = uint8_t(na);
    }

    // The offset is limited to -255..255 before the conversion (NaN: 0).
    int32_t BumpOffset(uint32_t m) const
    {
        double o = double(int32_t(m) - 128) * double(strength);
        if (!(o == o))
            return 0;
        if (o > 255.0)
            return 255;
        if (o < -255.0)
            return -255;
        return int32_t(o);
    }
    void Bump(uint8_t* dst, uint32_t m) const
    {
        int32_t o = BumpOffset(m);
        if constexpr (Depth == 24 || Depth == 32) {
            for (int f = 0; f < 3; ++f) {
                int32_t v = dst[f] + o;
                dst[f] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        } else {
            uint32_t p = F::Load(dst), out = 0;
            for (int f = 0; f < 3; ++f) {
                int sh = F::L::widen[f];
                int32_t v = int32_t(F::Field(p, f) << sh) + o;
                v = v < 0 ? 0 : v > 255 ? 255 : v;
                out |= (uint32_t(v) >> sh) << F::L::shift[f];
            }
            F::Store(dst, out);
        }
    }

    // Weight 255 copies (alpha 255), alpha 0 takes the texel whole (alpha
    // t), alpha 255 blends, anything else composites.
    void Over(uint8_t* dst, const uint8_t* tex, uint32_t t, uint8_t* da) const
    {
        if (t == 255) {
            CopyWhole(dst, tex);
            *da = 255;
        } else if (*da == 0) {
            std::memcpy(dst, tex, F::bytes);
            *da = uint8_t(t);
        } else if (*da == 255) {
            Blend(dst, tex, t);
        } else {
            Composite(dst, tex, t, da);
        }
    }

    // c: coverage, 255 on full runs.
    void Draw(int32_t x, int32_t iu, int32_t iv, uint32_t c, bool full) const
    {
        if (!full && c == 0)
            return;
        if constexpr (Kind == 5) {
            uint32_t m = TexAlpha(iu, iv);
            uint8_t* da = ctx->destAlphaRow + x;
            uint32_t w = full ? m : (m * c) >> 8;
            *da = uint8_t((*da * w) >> 8);
            return;
        } else if constexpr (Kind == 6) {
            Bump(ctx->destRow + ptrdiff_t(x) * F::bytes, TexAlpha(iu, iv));
            return;
        }
        uint8_t* dst = ctx->destRow + ptrdiff_t(x) * F::bytes;
        if constexpr (Kind == 0) {
            if constexpr (Translucent) {
                uint32_t w = full ? opacity : (c * opacity) >> 8;
                if (!full && w == 0)
                    return;
                Blend(dst, Texel(iu, iv), w);
            } else if (c == 255) {
                CopyWhole(dst, Texel(iu, iv));
            } else {
                Blend(dst, Texel(iu, iv), c);
            }
        } else if constexpr (Kind == 1) {
            uint32_t m;
            if constexpr (Translucent) {
                if (full) {
                    uint32_t as = TexAlpha(iu, iv);
                    if (!as)
                        return;
                    m = Strict && opacity == 255 ? as : (as * opacity) >> 8;
                } else {
                    uint32_t w = (c * opacity) >> 8;
                    if (!w)
                        return;
                    uint32_t as = TexAlpha(iu, iv);
                    if (!as)
                        return;
                    m = (as * w) >> 8;
                }
            } else {
                uint32_t as = TexAlpha(iu, iv);
                if (!as)
                    return;
                m = c == 255 ? as : (as * c) >> 8;
            }
            if (Strict && m == 0)
                return;
            if (m == 255)
                CopyWhole(dst, Texel(iu, iv));
            else
                Blend(dst, Texel(iu, iv), m);
        } else if constexpr (Kind == 2) {
            uint32_t t = c;
            if constexpr (Translucent) {
                t = full ? opacity : (c * opacity) >> 8;
                if (!full && t == 0)
                    return;
            }
            Over(dst, Texel(iu, iv), t, ctx->destAlphaRow + x);
        } else if constexpr (Kind == 3) {
            uint32_t as = TexAlpha(iu, iv);
            if (!as)
                return;
            uint32_t m;
            if constexpr (Translucent) {
                if (full) {
                    m = opacity == 255 ? as : (as * opacity) >> 8;
                } else {
                    uint32_t t0 = (c * opacity) >> 8;
                    if (!t0)
                        return;
                    m = (as * t0) >> 8;
                }
            } else {
                m = c == 255 ? as : (as * c) >> 8;
            }
            if (Strict && m == 0)
                return;
            Over(dst, Texel(iu, iv), m, ctx->destAlphaRow + x);
        }
    }
};

// A full run along a texture row (the mapping moving along u only): the
// row is found once and the texels go to put(dst, row, iu, count) four at a
// time. The texels are those the general walk of the same path picks, by
// the same arithmetic.
template <int Depth, int Path, class Put>
inline void ScaledRun(const RKGfxSpanContext* ctx, int32_t x, int32_t n, float u, float v, float du, int32_t left,
                      int32_t right, int32_t top, int32_t bottom, const Put& put)
{
    constexpr int32_t bytes = RKSpanPixelFormat<Depth>::bytes;
    uint8_t* dst = ctx->destRow + ptrdiff_t(x) * bytes;
    alignas(16) int32_t iu[4];
    if constexpr (Path == RK_SPAN_PATH_SSE) {
        const __m128 lo_u = _mm_set1_ps(float(left)), hi_u = _mm_set1_ps(float(right));
        const int32_t iv = _mm_cvtss_si32(_mm_min_ss(_mm_max_ss(_mm_set_ss(v), _mm_set_ss(float(top))),
                                                     _mm_set_ss(float(bottom))));
        const uint8_t* row = ctx->sourceOrigin + ptrdiff_t(iv) * ctx->sourcePitch;
        __m128 lu = _mm_add_ps(_mm_set1_ps(u), _mm_set_ps(float(3.0 * double(du)), du + du, du, 0.0f));
        const __m128 stepU = _mm_set1_ps(float(4.0 * double(du)));
        for (; n >= 4; n -= 4, dst += 4 * bytes) {
            _mm_store_si128(reinterpret_cast<__m128i*>(iu), _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(lu, lo_u), hi_u)));
            put(dst, row, iu, 4);
            lu = _mm_add_ps(lu, stepU);
        }
        if (n > 0) {
            _mm_store_si128(reinterpret_cast<__m128i*>(iu), _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(lu, lo_u), hi_u)));
            put(dst, row, iu, n);
        }
    } else {
        const uint8_t* row = ctx->sourceOrigin + ptrdiff_t(ClampTruncate(v, top, bottom)) * ctx->sourcePitch;
        for (; n > 0; n -= 4, dst += 4 * bytes) {
            const int32_t g = n < 4 ? n : 4;
            for (int32_t i = 0; i < g; ++i, u += du)
                iu[i] = ClampTruncate(u, left, right);
            put(dst, row, iu, g);
        }
    }
}

template <int Depth, int Path>
inline void ScaledCopyRun(const RKGfxSpanContext* ctx, int32_t x, int32_t n, float u, float v, float du,
                          int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    constexpr int32_t bytes = RKSpanPixelFormat<Depth>::bytes;
    ScaledRun<Depth, Path>(ctx, x, n, u, v, du, left, right, top, bottom,
                           [](uint8_t* dst, const uint8_t* row, const int32_t* iu, int32_t count) {
                               for (int32_t i = 0; i < count; ++i)
                                   std::memcpy(dst + i * bytes, row + ptrdiff_t(iu[i]) * bytes, bytes);
                           });
}

// Four pixels (count of them) blended at one weight from the texels in
// tex: the per-pixel kernels' arithmetic (lane or plain), lane by lane.
template <int Depth, bool Lanes>
inline void BlendGroup(uint8_t* dst, const uint8_t* tex, int32_t count, uint32_t w)
{
    using F = RKSpanPixelFormat<Depth>;
    alignas(16) uint8_t d[16] = {};
    std::memcpy(d, dst, size_t(count) * F::bytes);
    const __m128i z = _mm_setzero_si128();
    const __m128i dv = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tex));
    __m128i out;
    if constexpr (Depth == 24 || Depth == 32) {
        // floor((D (256 - w) + S w) / 256) per byte; at 32 bits the fourth
        // byte keeps the destination's (lanes) or becomes 0 (plain).
        const __m128i wv = Depth == 32 ? _mm_set_epi16(0, short(w), short(w), short(w), 0, short(w), short(w), short(w))
                                       : _mm_set1_epi16(short(w));
        auto half = [&](__m128i a, __m128i b) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(wv, _mm_sub_epi16(b, a))), 8);
        };
        out = _mm_packus_epi16(half(_mm_unpacklo_epi8(dv, z), _mm_unpacklo_epi8(sv, z)),
                               half(_mm_unpackhi_epi8(dv, z), _mm_unpackhi_epi8(sv, z)));
        if constexpr (Depth == 32 && !Lanes)
            out = _mm_and_si128(out, _mm_set1_epi32(0x00FFFFFF));
    } else {
        // Fields of 16-bit pixels; the lane kernels widen each to 8 bits first.
        const __m128i keep = _mm_set1_epi16(short(256 - w)), take = _mm_set1_epi16(short(w));
        out = z;
        for (int f = 0; f < 3; ++f) {
            const int sh = F::L::shift[f], wd = Lanes ? F::L::widen[f] : 0;
            const __m128i m = _mm_set1_epi16(short(F::L::mask[f] >> sh));
            __m128i df = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(dv, sh), m), wd);
            __m128i sf = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(sv, sh), m), wd);
            __m128i r = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(df, keep), _mm_mullo_epi16(sf, take)), 8 + wd);
            out = _mm_or_si128(out, _mm_slli_epi16(r, sh));
        }
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(d), out);
    std::memcpy(dst, d, size_t(count) * F::bytes);
}

// A full translucent run along a texture row: gathered four texels at a
// time, blended at the span's one weight.
template <int Depth, int Path>
inline void ScaledBlendRun(const RKGfxSpanContext* ctx, int32_t x, int32_t n, float u, float v, float du,
                           int32_t left, int32_t right, int32_t top, int32_t bottom, uint32_t w)
{
    constexpr int32_t bytes = RKSpanPixelFormat<Depth>::bytes;
    ScaledRun<Depth, Path>(ctx, x, n, u, v, du, left, right, top, bottom,
                           [w](uint8_t* dst, const uint8_t* row, const int32_t* iu, int32_t count) {
                               alignas(16) uint8_t t[16];
                               for (int32_t i = 0; i < count; ++i)
                                   std::memcpy(t + i * bytes, row + ptrdiff_t(iu[i]) * bytes, bytes);
                               BlendGroup<Depth, Path != RK_SPAN_PATH_PLAIN>(dst, t, count, w);
                           });
}

} // namespace RKSpanNearestDetail

// Wide = false keeps every pixel on the per-pixel kernels (the reference the
// whole-run forms are checked against).
template <int Depth, int Kind, bool Translucent, int Path, class Sink = RKWriteCombineMemorySink,
          bool Strict = false, bool Wide = true>
void RKSpanNearestWalk(RKGfxSpanContext* ctx, RKGfxSpanLine* line, float u0, float v0, const float* pdu,
                       const float* pdv)
{
    using namespace RKSpanNearestDetail;
    Sink sink;
    RKWriteCombineBuffer<Sink> wcb(sink);
    float strength = 0.0f;
    if constexpr (Kind == 6) {
        if (!ctx->params)
            return; // no strength, no effect
        std::memcpy(&strength, ctx->params, sizeof strength);
    }
    const Pixel<Depth, Kind, Translucent, Path, Sink, Strict> px{ctx, uint32_t(255 - ctx->transparency), &wcb, strength};
    constexpr bool alphaFirst = Kind == 1 || Kind == 3;
    const float du = *pdu, dv = *pdv;
    const int32_t left = ctx->clamp.left, top = ctx->clamp.top, right = ctx->clamp.right,
                  bottom = ctx->clamp.bottom;
#ifndef NDEBUG
    if constexpr (Path == RK_SPAN_PATH_SSE)
        assert((_mm_getcsr() & 0x6000) == 0 && "nearest-even conversion needs the default rounding mode");
#endif

    for (int32_t si = 0; si < line->count; ++si) {
        const RKGfxSpan& span = line->spans[si];
        int32_t n = span.x1 - span.x0;
        if ((span.kind != 1 && span.kind != 2) || n <= 0)
            continue;
        const bool full = span.kind == 1;
        double off = double(span.x0) - double(ctx->originX);
        float u = float(double(u0) + off * double(du));
        float v = float(double(v0) + off * double(dv));
        int32_t x = span.x0;
        const uint8_t* cov = full ? nullptr : line->CoverageAt(span.x0);
        int32_t rem = n;
        if constexpr (Kind == 0 && !Translucent && Path != RK_SPAN_PATH_3DNOW) {
            if (full && dv == 0.0f) {
                ScaledCopyRun<Depth, Path>(ctx, x, n, u, v, du, left, right, top, bottom);
                continue;
            }
        }
        if constexpr (Kind == 0 && Translucent && Wide && Path != RK_SPAN_PATH_3DNOW) {
            if (full && dv == 0.0f) {
                ScaledBlendRun<Depth, Path>(ctx, x, n, u, v, du, left, right, top, bottom, px.opacity);
                continue;
            }
        }

        if constexpr (Path == RK_SPAN_PATH_PLAIN || Path == RK_SPAN_PATH_MMX) {
            while (rem > 0) {
                if (!full) {
                    int32_t k = CountZeros(cov, rem);
                    if (k) {
                        x += k;
                        cov += k;
                        u = float(double(u) + double(k) * double(du));
                        v = float(double(v) + double(k) * double(dv));
                        rem -= k;
                        continue;
                    }
                }
                px.Draw(x, ClampTruncate(u, left, right), ClampTruncate(v, top, bottom), full ? 255u : *cov, full);
                ++x;
                if (!full)
                    ++cov;
                u += du;
                v += dv;
                --rem;
            }
        } else if constexpr (Path == RK_SPAN_PATH_3DNOW) {
            float ua = u, ub = u + du, va = v, vb = v + dv;
            const float su = du + du, sv = dv + dv;
            while (rem > 0) {
                if (!full) {
                    int32_t k = CountZeros(cov, rem);
                    if (k) {
                        float ku = float(k) * du, kv = float(k) * dv;
                        ua += ku;
                        ub += ku;
                        va += kv;
                        vb += kv;
                        x += k;
                        cov += k;
                        rem -= k;
                        continue;
                    }
                }
                int32_t iua = ClampTruncate(ua, left, right), iva = ClampTruncate(va, top, bottom);
                int32_t iub = ClampTruncate(ub, left, right), ivb = ClampTruncate(vb, top, bottom);
                bool skip = false;
                if constexpr (alphaFirst)
                    skip = px.TexAlpha(iua, iva) == 0 && px.TexAlpha(iub, ivb) == 0;
                if (!skip) {
                    px.Draw(x, iua, iva, full ? 255u : cov[0], full);
                    if (rem >= 2)
                        px.Draw(x + 1, iub, ivb, full ? 255u : cov[1], full);
                }
                ua += su;
                ub += su;
                va += sv;
                vb += sv;
                x += 2;
                if (!full)
                    cov += 2;
                rem -= 2;
            }
            wcb.Flush();
        } else {
            static_assert(Path == RK_SPAN_PATH_SSE, "unknown path");
            __m128 lu = _mm_add_ps(_mm_set1_ps(u), _mm_set_ps(float(3.0 * double(du)), du + du, du, 0.0f));
            __m128 lv = _mm_add_ps(_mm_set1_ps(v), _mm_set_ps(float(3.0 * double(dv)), dv + dv, dv, 0.0f));
            const __m128 stepU = _mm_set1_ps(float(4.0 * double(du))), stepV = _mm_set1_ps(float(4.0 * double(dv)));
            const __m128 lo_u = _mm_set1_ps(float(left)), hi_u = _mm_set1_ps(float(right));
            const __m128 lo_v = _mm_set1_ps(float(top)), hi_v = _mm_set1_ps(float(bottom));
            while (rem > 0) {
                if (!full) {
                    int32_t k = CountZeros(cov, rem);
                    if (k) {
                        lu = _mm_add_ps(lu, _mm_set1_ps(float(k) * du));
                        lv = _mm_add_ps(lv, _mm_set1_ps(float(k) * dv));
                        x += k;
                        cov += k;
                        rem -= k;
                        continue;
                    }
                }
                // maxps answers its second operand for a NaN lane: the lower bound.
                alignas(16) int32_t iu[4], iv[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(iu),
                                _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(lu, lo_u), hi_u)));
                _mm_store_si128(reinterpret_cast<__m128i*>(iv),
                                _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(lv, lo_v), hi_v)));
                int32_t g = rem < 4 ? rem : 4;
                for (int32_t i = 0; i < g; ++i)
                    px.Draw(x + i, iu[i], iv[i], full ? 255u : cov[i], full);
                lu = _mm_add_ps(lu, stepU);
                lv = _mm_add_ps(lv, stepV);
                x += 4;
                if (!full)
                    cov += 4;
                rem -= 4;
            }
        }
    }
    sink.Finish();
}
