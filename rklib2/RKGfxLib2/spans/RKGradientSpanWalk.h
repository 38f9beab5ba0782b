#pragma once
// The gradient span walk, one template over shape, depth, alpha plane and
// translucency. For each span: the start (u, v) from the call's start
// point, the dither carries reset, the shape's per-span value; pixels are
// clamped copies of (u, v) turned into a ramp index by the shape, then
// written by the depth's writer. Full runs weigh 255 (opaque) or
// 255 - transparency (translucent, drawn even at 0); coverage runs weigh
// the coverage c or (c (255 - transparency)) >> 8, skipping weight 0.
// The statics forms (1, 2) first record the source pitch and the clamp
// edges in a block of their own.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxGradientParams.h"
#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKGfxLib2/spans/RKGradientLinearRuns.h"
#include "rklib2/RKGfxLib2/spans/RKGradientPixels.h"
#include "rklib2/RKGfxLib2/spans/RKGradientShapes.h"

// The copy block of a statics form: pitch words, clamp pairs (right,
// bottom, left, top) and zero words (two, or four for alpha-plane forms).
struct RKGradientStaticBlock {
    uint16_t pitch[4];
    float clampRight[2];
    float clampBottom[2];
    float clampLeft[2];
    float clampTop[2];
    uint32_t zero[4];
};

// One block per statics form and thread: nothing reads it back.
template <int Shape, int Depth, bool Alpha, int Which>
RKGradientStaticBlock& RKGradientStatics()
{
    thread_local RKGradientStaticBlock block{};
    return block;
}

namespace RKGradientSpanWalkDetail {

inline int32_t ZeroRun(const uint8_t* cov, int32_t remaining)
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

template <int Depth>
struct Writer {
    static constexpr int bytes = Depth == 15 || Depth == 16 ? 2 : Depth == 24 ? 3 : 4;

    static uint32_t Load(const uint8_t* p)
    {
        uint32_t v = 0;
        std::memcpy(&v, p, bytes);
        return v;
    }
    static void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, bytes); }

    static uint32_t Source(uint32_t entry, RKGfxDitherCarry& carry)
    {
        if constexpr (Depth == 15)
            return RKGfxDitherPack555(entry, carry);
        else if constexpr (Depth == 16)
            return RKGfxDitherPack565(entry, carry);
        else if constexpr (Depth == 24)
            return entry & 0xFFFFFF;
        else
            return entry;
    }
    static uint32_t Blend(uint32_t s, uint32_t d, uint32_t w)
    {
        if constexpr (Depth == 15)
            return RKGfxCoverageBlend555(uint16_t(s), uint16_t(d), w);
        else if constexpr (Depth == 16)
            return RKGfxCoverageBlend565(uint16_t(s), uint16_t(d), w);
        else
            return RKGfxCoverageBlend888(s, d, w);
    }
    static uint32_t Composite(uint32_t s, uint32_t d, uint32_t w, uint32_t a, uint32_t& n)
    {
        if constexpr (Depth == 15)
            return RKGfxAlphaComposite555(uint16_t(s), uint16_t(d), w, a, n);
        else if constexpr (Depth == 16)
            return RKGfxAlphaComposite565(uint16_t(s), uint16_t(d), w, a, n);
        else
            return RKGfxAlphaComposite888(s, d, w, a, n);
    }

    // Weight 255 stores the colour (the whole entry at 32 bits); anything
    // else blends, bits outside the fields becoming 0.
    static void Write(uint8_t* dst, uint32_t s, uint32_t w)
    {
        Store(dst, w == 255 ? s : Blend(s, Load(dst), w));
    }
    // The alpha byte first: weight 255 or a clear plane takes the colour
    // whole with alpha w; else the colour goes over the destination.
    static void WriteOver(uint8_t* dst, uint8_t* alpha, uint32_t s, uint32_t w)
    {
        const uint32_t a = *alpha;
        if (w == 255 || a == 0) {
            *alpha = uint8_t(w);
            Store(dst, s);
            return;
        }
        uint32_t n = 0;
        const uint32_t out = Composite(s, Load(dst), w, a, n);
        *alpha = uint8_t(n);
        Store(dst, out);
    }
};

} // namespace RKGradientSpanWalkDetail

// PerPixel keeps the linear shape's full runs on the one-pixel steps (the
// reference the run form is checked against).
template <int Shape, int Depth, bool Alpha, bool Translucent, int Statics, bool PerPixel = false>
void RKGradientSpanWalk(RKGfxSpanContext* ctx, RKGfxSpanLine* line, float u0, float v0, const float* du,
                        const float* dv)
{
    using namespace RKGradientSpanWalkDetail;
    using W = Writer<Depth>;
    if constexpr (Statics != 0) {
        RKGradientStaticBlock& b = RKGradientStatics<Shape, Depth, Alpha, Statics>();
        const uint16_t pitch = uint16_t(uint32_t(ctx->sourcePitch));
        b.pitch[0] = pitch;
        b.pitch[1] = 0;
        b.pitch[2] = pitch;
        b.pitch[3] = 0;
        b.clampRight[0] = b.clampRight[1] = float(ctx->clamp.right);
        b.clampBottom[0] = b.clampBottom[1] = float(ctx->clamp.bottom);
        b.clampLeft[0] = b.clampLeft[1] = float(ctx->clamp.left);
        b.clampTop[0] = b.clampTop[1] = float(ctx->clamp.top);
        for (int i = 0; i < (Alpha ? 4 : 2); ++i)
            b.zero[i] = 0;
    }
    const auto& p = *static_cast<const RKGfxGradientParams*>(ctx->params);
    const uint8_t* ramp = p.ramp;
    const float left = float(ctx->clamp.left), right = float(ctx->clamp.right);
    const float top = float(ctx->clamp.top), bottom = float(ctx->clamp.bottom);
    const uint32_t opacity = 255u - ctx->transparency;
    const double stepU = *du, stepV = *dv;
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& span = line->spans[i];
        const double d = double(span.x0) - double(ctx->originX);
        float u = float(double(u0) + d * stepU);
        float v = float(double(v0) + d * stepV);
        int32_t n = span.x1 - span.x0;
        if ((span.kind != 1 && span.kind != 2) || n <= 0)
            continue;
        RKGfxDitherCarry carry;
        const RKGradientSpanConstant k = RKGradientShape<Shape>::PerSpan(p);
        uint8_t* dst = ctx->destRow + ptrdiff_t(span.x0) * W::bytes;
        uint8_t* alpha = Alpha ? ctx->destAlphaRow + span.x0 : nullptr;
        const uint8_t* cov = span.kind == 2 ? line->CoverageAt(span.x0) : nullptr;
        // The ramp index at the present position, clamped to the area.
        auto indexHere = [&]() __attribute__((always_inline)) {
            float cu = u, cv = v;
            if (cu < left)
                cu = left;
            if (cu > right)
                cu = right;
            if (cv < top)
                cv = top;
            if (cv > bottom)
                cv = bottom;
            return RKGradientShape<Shape>::Index(p, k, cu, cv);
        };
        auto pixel = [&](uint32_t w) __attribute__((always_inline)) {
            const int32_t index = indexHere();
            uint32_t entry;
            std::memcpy(&entry, ramp + ptrdiff_t(index) * 4, 4);
            const uint32_t s = W::Source(entry, carry);
            if constexpr (Alpha)
                W::WriteOver(dst, alpha, s, w);
            else
                W::Write(dst, s, w);
        };
        auto next = [&](int32_t count) {
            dst += ptrdiff_t(count) * W::bytes;
            if constexpr (Alpha)
                alpha += count;
        };
        if (!cov) {
            const uint32_t w = Translucent ? opacity : 255u;
            if constexpr (Shape == 0 && !PerPixel && (Depth == 24 || Depth == 32)) {
                // A linear gradient along the one coordinate that does not
                // move along the span has one index for all of it (a step
                // of 0 leaves the coordinate, or turns -0 to +0, which the
                // index does not tell apart): one colour, stored whole at
                // full weight.
                const bool alongU = p.slope == 0, alongV = !alongU && p.inverseSlope == 0;
                if (w == 255 && ((alongU && stepU == 0) || (alongV && stepV == 0))) {
                    uint32_t entry;
                    std::memcpy(&entry, ramp + ptrdiff_t(indexHere()) * 4, 4);
                    const uint32_t s = W::Source(entry, carry);
                    for (int32_t j = 0; j < n; ++j)
                        W::Store(dst + ptrdiff_t(j) * W::bytes, s);
                    if constexpr (Alpha)
                        std::memset(alpha, 255, size_t(n));
                    continue;
                }
            }
            if constexpr (Shape == 0 && !PerPixel) {
                constexpr int32_t kChunk = 256;
                int32_t index[kChunk];
                const RKGradientLinearClamp box{left, right, top, bottom};
                while (n > 0) {
                    const int32_t m = n < kChunk ? n : kChunk;
                    RKGradientLinearIndices(p, box, u, v, stepU, stepV, m, index);
                    if constexpr (!Alpha && Translucent) {
                        if (w != 255) {
                            // One weight for the run: pack the colours (dithered in
                            // order), then blend them together.
                            uint8_t colours[kChunk * 4 + 4];
                            for (int32_t j = 0; j < m; ++j) {
                                uint32_t entry;
                                std::memcpy(&entry, ramp + ptrdiff_t(index[j]) * 4, 4);
                                const uint32_t s = W::Source(entry, carry);
                                std::memcpy(colours + ptrdiff_t(j) * W::bytes, &s, 4);
                            }
                            RKGradientBlendRun(dst, colours, m, Depth, w);
                            next(m);
                            n -= m;
                            continue;
                        }
                    }
                    if constexpr (Alpha) {
                        if (w == 255) {
                            // Full weight over the plane stores the colour
                            // and alpha 255 whatever was there.
                            for (int32_t j = 0; j < m; ++j) {
                                uint32_t entry;
                                std::memcpy(&entry, ramp + ptrdiff_t(index[j]) * 4, 4);
                                W::Store(dst + ptrdiff_t(j) * W::bytes, W::Source(entry, carry));
                            }
                            std::memset(alpha, 255, size_t(m));
                            next(m);
                            n -= m;
                            continue;
                        }
                    }
                    for (int32_t j = 0; j < m; ++j) {
                        uint32_t entry;
                        std::memcpy(&entry, ramp + ptrdiff_t(index[j]) * 4, 4);
                        const uint32_t s = W::Source(entry, carry);
                        if constexpr (Alpha)
                            W::WriteOver(dst, alpha, s, w);
                        else
                            W::Write(dst, s, w);
                        next(1);
                    }
                    n -= m;
                }
                continue;
            }
            for (; n > 0; --n) {
                pixel(w);
                u = float(double(u) + stepU);
                v = float(double(v) + stepV);
                next(1);
            }
            continue;
        }
        while (n > 0) {
            const int32_t zeros = ZeroRun(cov, n);
            if (zeros > 0) {
                n -= zeros;
                cov += zeros;
                next(zeros);
                u = float(double(u) + double(zeros) * stepU);
                v = float(double(v) + double(zeros) * stepV);
                continue;
            }
            const uint32_t c = *cov;
            const uint32_t w = Translucent ? (c * opacity) >> 8 : c;
            if (w != 0 || !Translucent)
                pixel(w);
            u = float(double(u) + stepU);
            v = float(double(v) + stepV);
            ++cov;
            next(1);
            --n;
        }
    }
}

// The routine that draws nothing, in every block's fourth place.
inline void RKGradientSpanEmpty(RKGfxSpanContext*, RKGfxSpanLine*, float, float, const float*, const float*) {}
