#pragma once
// The one-to-one span walk: each span places its start texel from the
// coordinates once, then walks the texture row one texel per pixel. One
// template over depth, alpha kind (0 none, 1 texture, 2 destination, 3
// both), translucency and path. The paths walk alike; the plain path blends
// and composites fields in place, the others in widened 16-bit lanes. Spans
// are clipped to the clamp rectangle, so no texel outside it is read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKGfxLib2/spans/RKSpanNearest.h"
#include "rklib2/RKGfxLib2/spans/RKSpanPixelFormat.h"

namespace RKSpanCopyDetail {

// Truncation toward zero; a NaN takes the lower bound, and values beyond
// the int32 range stop at its ends (both then fall outside the clamp).
inline int64_t TruncateIndex(float x, int32_t lower)
{
    if (std::isnan(x))
        return lower;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    if (x >= 2147483648.0f)
        return INT32_MAX;
    return int64_t(int32_t(x));
}

enum PixelClass { kFull, kRun, kPartial };

template <int Depth, int Kind, bool Translucent, int Path>
struct SpanCopyPixel {
    using F = RKSpanPixelFormat<Depth>;
    static constexpr bool lanes = Path != RK_SPAN_PATH_PLAIN;
    uint32_t w; // translucency weight

    static void Copy(uint8_t* dst, const uint8_t* tex) { std::memcpy(dst, tex, F::bytes); }
    static void Blend(uint8_t* dst, const uint8_t* tex, uint32_t k)
    {
        uint32_t d = F::Load(dst), s = F::Load(tex);
        F::Store(dst, lanes ? F::BlendLanes(d, s, k) : F::BlendPlain(d, s, k));
    }
    // Copy, blend or over, in that order. Over the plain path, the 15- and
    // 16-bit top field divides like the others except with both planes
    // translucent.
    static constexpr bool topRuleAtAllDepths = Kind == 3 && Translucent;
    static void Composite(uint8_t* dst, const uint8_t* tex, uint32_t s, uint8_t* da)
    {
        uint32_t a = *da;
        if (s == 255 || a == 0) {
            Copy(dst, tex);
            *da = uint8_t(s);
        } else if (a == 255) {
            Blend(dst, tex, s);
        } else {
            uint32_t na = F::NewAlpha(s, a);
            uint32_t d = F::Load(dst), t = F::Load(tex);
            F::Store(dst, lanes ? F::CompositeLanes(d, t, s, a, na)
                                : F::CompositePlain(d, t, s, a, na, topRuleAtAllDepths || Depth >= 24));
            *da = uint8_t(na);
        }
    }

    void Draw(PixelClass pc, uint32_t h, uint8_t* dst, const uint8_t* tex, const uint8_t* ta, uint8_t* da) const
    {
        if constexpr (Kind == 0) {
            if constexpr (!Translucent) {
                if (pc == kPartial)
                    Blend(dst, tex, h);
                else
                    Copy(dst, tex);
            } else if (pc == kPartial) {
                uint32_t t = (h * w) >> 8;
                if (t)
                    Blend(dst, tex, t);
            } else if (w == 255) {
                Copy(dst, tex);
            } else if (pc == kRun || w != 0) {
                Blend(dst, tex, w);
            }
        } else if constexpr (Kind == 1) {
            uint32_t a = *ta;
            uint32_t k;
            if constexpr (!Translucent) {
                k = pc == kPartial ? (h * a) >> 8 : a;
            } else if (pc == kFull) {
                k = w == 255 ? a : (w * a) >> 8;
            } else if (pc == kRun) {
                if (a == 0)
                    return;
                if (a == 255) {
                    if (w == 255)
                        Copy(dst, tex);
                    else
                        Blend(dst, tex, w);
                    return;
                }
                Blend(dst, tex, w == 255 ? a : (a * w) >> 8);
                return;
            } else {
                k = (((h * w) >> 8) * a) >> 8;
            }
            if (k == 0)
                return;
            if (k == 255)
                Copy(dst, tex);
            else
                Blend(dst, tex, k);
        } else if constexpr (Kind == 2) {
            uint32_t s;
            if constexpr (!Translucent) {
                s = pc == kPartial ? h : 255;
            } else if (pc == kPartial) {
                s = (h * w) >> 8;
                if (!s)
                    return;
            } else {
                s = w;
                if (pc == kFull && !s)
                    return;
            }
            if (s == 255) {
                Copy(dst, tex);
                *da = 255;
            } else {
                Composite(dst, tex, s, da);
            }
        } else {
            static_assert(Kind == 3, "unknown kind");
            uint32_t q = *ta;
            uint32_t s;
            if constexpr (!Translucent) {
                s = pc == kPartial ? (h * q) >> 8 : q;
                if (!s)
                    return;
            } else if (pc == kFull) {
                s = w == 255 ? q : (q * w) >> 8;
                if (!s)
                    return;
            } else if (pc == kRun) {
                // Composited even when the weight comes out 0.
                if (!q)
                    return;
                s = q == 255 ? w : w == 255 ? q : (q * w) >> 8;
            } else {
                s = (q * ((h * w) >> 8)) >> 8;
                if (!s)
                    return;
            }
            if (s == 255) {
                Copy(dst, tex);
                *da = 255;
            } else {
                Composite(dst, tex, s, da);
            }
        }
    }
};

} // namespace RKSpanCopyDetail

template <int Depth, int Kind, bool Translucent, int Path>
void RKSpanCopyWalk(RKGfxSpanContext* ctx, RKGfxSpanLine* line, float u0, float v0, const float* pdu,
                    const float* pdv)
{
    using namespace RKSpanCopyDetail;
    using F = RKSpanPixelFormat<Depth>;
    const SpanCopyPixel<Depth, Kind, Translucent, Path> px{uint32_t(255 - ctx->transparency)};
    const float du = *pdu, dv = *pdv;
    const RKRect clamp = ctx->clamp;
    for (int32_t si = 0; si < line->count; ++si) {
        const RKGfxSpan& span = line->spans[si];
        int32_t n = span.x1 - span.x0;
        if ((span.kind != 1 && span.kind != 2) || n <= 0)
            continue;
        double off = double(span.x0) - double(ctx->originX);
        int64_t col = TruncateIndex(float(double(u0) + off * double(du)), clamp.left);
        int64_t row = TruncateIndex(float(double(v0) + off * double(dv)), clamp.top);
        if (row < clamp.top || row > clamp.bottom)
            continue;
        // Pixels whose texels lie outside the clamp rectangle stay as they are.
        int64_t first = clamp.left > col ? clamp.left - col : 0;
        int64_t last = int64_t(clamp.right) - col + 1;
        if (last > n)
            last = n;
        if (first >= last)
            continue;
        // Addresses from the first texel inside the rectangle on.
        const ptrdiff_t c0 = ptrdiff_t(col + first);
        const uint8_t* tex = ctx->sourceOrigin + ptrdiff_t(row) * ctx->sourcePitch + c0 * F::bytes;
        const uint8_t* ta = nullptr;
        if constexpr (Kind == 1 || Kind == 3)
            ta = ctx->sourceAlphaOrigin + ptrdiff_t(row) * ctx->sourceAlphaPitch + c0;
        const ptrdiff_t x = ptrdiff_t(span.x0) + ptrdiff_t(first);
        uint8_t* dst = ctx->destRow + x * F::bytes;
        uint8_t* da = (Kind == 2 || Kind == 3) ? ctx->destAlphaRow + x : nullptr;
        const uint8_t* cov = span.kind == 2 ? line->CoverageAt(int32_t(x)) : nullptr;
        if constexpr (Kind == 0 && !Translucent) {
            if (!cov) { // a full span is one row copy
                std::memcpy(dst, tex, size_t(last - first) * F::bytes);
                continue;
            }
        }
        for (ptrdiff_t i = 0; i < ptrdiff_t(last - first); ++i) {
            PixelClass pc = kFull;
            uint32_t h = 255;
            if (cov) {
                h = cov[i];
                if (!h)
                    continue;
                pc = h == 255 ? kRun : kPartial;
            }
            px.Draw(pc, h, dst + i * F::bytes, tex + i * F::bytes, ta ? ta + i : nullptr, da ? da + i : nullptr);
        }
    }
}
