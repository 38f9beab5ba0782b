#pragma once
// The per-pixel work of the alpha-effect and bump-map brushes: the passes of
// the offset way (a mask or height map placed at an offset over a
// rectangle) and the mapped span routines of the transformed way.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelBuffer;

// One rectangle of a bump pass: texel (source.left, source.top) belongs to
// the first pixel of the area.
struct RKGfxBumpPass {
    RKGfxPixelBuffer* source = nullptr;
    RKGfxPixelBuffer* destination = nullptr;
    RKRect source_position = RKRect(0, 0, -1, -1);
    RKRect area = RKRect(0, 0, -1, -1);
    float strength = 0.0f;
};

using RKGfxBumpPassRoutine = void (*)(const RKGfxBumpPass& pass);

class RKGfxEffectSpans {
public:
    // Strengths beyond +-255 change nothing more than 255 does; NaN is 0.
    static float ClampStrength(float strength);
    // The plain forms' change: (t - 128) x strength, toward zero.
    static int32_t PlainBumpDelta(uint8_t height, float strength);
    // The packed forms' factor with seven fraction bits.
    static int32_t PackedBumpFactor(float strength);

    // Offset-way passes. Every form keeps the fourth byte of a 32-bit pixel.
    static void Bump555(const RKGfxBumpPass& pass);
    static void Bump565(const RKGfxBumpPass& pass);
    static void Bump24(const RKGfxBumpPass& pass);
    static void Bump24Mmx(const RKGfxBumpPass& pass);
    static void Bump32(const RKGfxBumpPass& pass);
    static void Bump32Mmx(const RKGfxBumpPass& pass);
    // By destination depth (15, 16, 24, 32) and the packed path; null for
    // other depths.
    static RKGfxBumpPassRoutine SelectBumpPass(int32_t depth, bool mmx);

    // Mapped span routines: the texel is read from sourceAlphaBits at the
    // mapped position clamped to the context's clamp rectangle.
    // Alpha effect: alpha = alpha x texel >> 8 in destAlphaBits.
    static void AlphaEffectSpan(RKGfxSpanContext* context, RKGfxSpanLine* line, float u, float v, const float* du,
                                const float* dv);
    // Bump: destBits changed by the plain rule; params points at the strength.
    static void BumpSpan555(RKGfxSpanContext* context, RKGfxSpanLine* line, float u, float v, const float* du,
                            const float* dv);
    static void BumpSpan565(RKGfxSpanContext* context, RKGfxSpanLine* line, float u, float v, const float* du,
                            const float* dv);
    static void BumpSpan24(RKGfxSpanContext* context, RKGfxSpanLine* line, float u, float v, const float* du,
                           const float* dv);
    static void BumpSpan32(RKGfxSpanContext* context, RKGfxSpanLine* line, float u, float v, const float* du,
                           const float* dv);
    // The span routine of a destination format (bits per pixel and green
    // mask), null for others.
    static RKGfxSpanRoutine SelectBumpSpan(const RKGfxPixelBuffer* destination);
};
