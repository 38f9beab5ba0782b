#pragma once
// The box-blur kernels shared by the blur drawable and the transitions: one
// per pixel depth (32, 24, 16 bits) and direction, and the job record that
// hands one strip of work to the worker pool. Colours are weighted by alpha;
// pixels outside the strip count as transparent.
#include <cstdint>

#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelBuffer;

// Source pixels, source alpha, destination pixels, destination alpha, the
// strip, the window size (the window is 2 * (size / 2) + 1 pixels). A null
// source alpha reads as opaque; a null destination alpha is not written.
using RKBlurKernel = void (*)(const RKGfxPixelBuffer* srcPixels, const RKGfxPixelBuffer* srcAlpha,
                              RKGfxPixelBuffer* dstPixels, RKGfxPixelBuffer* dstAlpha, const RKRect* rect,
                              int32_t size);

void RKBlurRow32(const RKGfxPixelBuffer*, const RKGfxPixelBuffer*, RKGfxPixelBuffer*, RKGfxPixelBuffer*,
                 const RKRect*, int32_t);
void RKBlurRow24(const RKGfxPixelBuffer*, const RKGfxPixelBuffer*, RKGfxPixelBuffer*, RKGfxPixelBuffer*,
                 const RKRect*, int32_t);
void RKBlurRow16(const RKGfxPixelBuffer*, const RKGfxPixelBuffer*, RKGfxPixelBuffer*, RKGfxPixelBuffer*,
                 const RKRect*, int32_t);
void RKBlurColumn32(const RKGfxPixelBuffer*, const RKGfxPixelBuffer*, RKGfxPixelBuffer*, RKGfxPixelBuffer*,
                    const RKRect*, int32_t);
void RKBlurColumn24(const RKGfxPixelBuffer*, const RKGfxPixelBuffer*, RKGfxPixelBuffer*, RKGfxPixelBuffer*,
                    const RKRect*, int32_t);
void RKBlurColumn16(const RKGfxPixelBuffer*, const RKGfxPixelBuffer*, RKGfxPixelBuffer*, RKGfxPixelBuffer*,
                    const RKRect*, int32_t);

// The kernel for a depth and direction; null for depths without one.
RKBlurKernel RKBlurKernelFor(int32_t bitsPerPixel, bool columns);

// 256 entries: 0 and 1 are 65535, i is 65536 / i (16.16 reciprocals).
extern const uint32_t RKBlurReciprocalTable[256];

struct RKBlurJob {
    const RKGfxPixelBuffer* srcPixels = nullptr;
    const RKGfxPixelBuffer* srcAlpha = nullptr;
    RKGfxPixelBuffer* dstPixels = nullptr;
    RKGfxPixelBuffer* dstAlpha = nullptr;
    RKRect rect;
    int32_t size = 0;
    RKBlurKernel kernel = nullptr;
};

// The worker-pool entry: userData is an RKBlurJob.
int32_t RKBlurRunJob(void* job, int32_t argument);

// Runs the kernel over r in four strips on the worker pool (rows for the row
// kernels, columns for the column kernels) and waits for all four; the last
// strip takes the remainder.
void RKBlurInStrips(const RKGfxPixelBuffer* srcPixels, const RKGfxPixelBuffer* srcAlpha,
                    RKGfxPixelBuffer* dstPixels, RKGfxPixelBuffer* dstAlpha, const RKRect& r, int32_t size,
                    RKBlurKernel kernel, bool columns);
