#pragma once
// The linear shape's ramp indices for a run of full-coverage pixels, four
// or eight at a time. The walk steps u and v one rounding at a time
// (float(double(u) + du)); inside one binade of u that step is a constant
// float increment unless it falls on a tie, so between binade edges the
// positions are u + t * delta exactly and the pixels of such a stretch are
// worked in vector lanes with the scalar roundings (separate multiplies and
// adds, correctly rounded square roots). Edges and ties take single steps.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxGradientParams.h"

struct RKGradientLinearClamp {
    float left, right, top, bottom;
};

enum : int {
    RK_GRADIENT_LINEAR_AUTO = 0, // eight lanes where the processor has AVX2, else four
    RK_GRADIENT_LINEAR_SSE2 = 1,
    RK_GRADIENT_LINEAR_AVX2 = 2, // only where the processor has it
};

// Writes n indices and leaves u and v where n walk steps leave them.
void RKGradientLinearIndices(const RKGfxGradientParams& p, const RKGradientLinearClamp& clamp, float& u, float& v,
                             double du, double dv, int32_t n, int32_t* out, int form = RK_GRADIENT_LINEAR_AUTO);

// Steps from u (by du per walk step) that are each u + delta exactly, at
// most limit; 0 where u sits on an edge, a step ties, or nothing is finite.
int32_t RKGradientConstantSteps(float u, double du, int32_t limit, float& delta);

// The coverage blend of count pixels at depth 15, 16, 24 or 32 with one
// weight w (below 255): every colour field becomes ((w + 1) s + (255 - w) d)
// >> 8, bits outside the fields 0. src holds the pixels' colours packed at
// the destination's size.
void RKGradientBlendRun(uint8_t* dst, const uint8_t* src, int32_t count, int depth, uint32_t w);
