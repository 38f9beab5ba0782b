#pragma once
// Destination-over compositing of one colour through a coverage mask, for
// targets with an 8-bit alpha plane: where the target is transparent the
// colour shows with the coverage, where it is opaque nothing changes, in
// between the colour goes behind the pixel and the alpha grows. 15, 16, 24
// and 32 bits per pixel; the lane form is chosen per call by RKCpuHasMMX.
// Also the blurred mask builder of soft shadows and glows.
#include <cstdint>

#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelBuffer;

struct RKShadowBlendJob {
    RKGfxPixelBuffer* pixels = nullptr;
    // Hard operations: the target's own alpha plane; soft ones: the mask.
    const RKGfxPixelBuffer* coverage = nullptr;
    RKGfxPixelBuffer* alpha = nullptr;
    RKRect maskRect;
    RKRect referenceRect;
    RKRect destinationRect;
    uint32_t colourPixel = 0;
    int32_t opacity = 255;
    // Coverage of destination (x, y) is read at (x - offset.x, y - offset.y).
    RKPoint offset;
};

namespace RKShadowComposite {

// Hard: the destination is (box moved by offset) ∩ clip; coverage is the
// target's own alpha at the pixel offset back. Colour: red in the low byte.
void HardOpaque(RKGfxPixelBuffer* pixels, RKGfxPixelBuffer* alpha, const RKRect& box, const RKPoint& offset,
                uint32_t colour, const RKRect& clip);
void HardTranslucent(RKGfxPixelBuffer* pixels, RKGfxPixelBuffer* alpha, const RKRect& box, const RKPoint& offset,
                     uint32_t colour, const RKRect& clip, int32_t opacity);
// Soft: the destination is the mask rectangle moved by offset; coverage is
// the mask (in its own coordinates) at the pixel offset back.
void SoftOpaque(const RKGfxPixelBuffer* mask, RKGfxPixelBuffer* pixels, RKGfxPixelBuffer* alpha,
                const RKRect& maskRect, uint32_t colour, const RKPoint& offset);
void SoftTranslucent(const RKGfxPixelBuffer* mask, RKGfxPixelBuffer* pixels, RKGfxPixelBuffer* alpha,
                     const RKRect& maskRect, uint32_t colour, const RKPoint& offset, int32_t opacity);

// The same with the form chosen by the caller (lanes: the MMX-style form).
void Run(RKShadowBlendJob& job, int32_t depth, bool hard, bool translucent, bool lanes);

} // namespace RKShadowComposite

// One of the five soft kernels: square byte weights, their sum, and the
// weights pre-scaled by 256 / total for the four-lane builder.
struct RKShadowKernel {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* weights = nullptr;
    int32_t total = 0;
    uint16_t scaled[49 * 4] = {};
};

// Softness 1-5; others are taken as the nearest of 1 and 5.
const RKShadowKernel& RKShadowKernelFor(int32_t softness);

// The blurred mask: for each destination pixel whose composite position
// (x + offset) is inside srcRect over an opaque tested value, nothing is
// written; elsewhere the kernel-weighted sum of the source over the window
// positions inside srcRect, divided by the total, at most 255.
void RKShadowBlur(const RKGfxPixelBuffer* source, const RKGfxPixelBuffer* tested, RKGfxPixelBuffer* destination,
                  const RKRect& srcRect, const RKRect& dstRect, const RKShadowKernel& kernel, const RKPoint& offset,
                  bool lanes);
// The form chosen by RKCpuHasMMX.
void RKShadowBlur(const RKGfxPixelBuffer* source, const RKGfxPixelBuffer* tested, RKGfxPixelBuffer* destination,
                  const RKRect& srcRect, const RKRect& dstRect, const RKShadowKernel& kernel, const RKPoint& offset);
