#pragma once
// The 48 solid-colour span routines: six modes (opaque or translucent; no
// alpha plane, compositing over it, or writing it) x four depths (15, 16,
// 24, 32 bits) x two forms (plain, and MMX-style 64-bit stores). The forms
// give identical bytes. Each routine is a line callback over a
// RKGfxColourSpanContext.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSpanLine.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxFillColour;

// What every colour routine reads: the locked destination (and alpha
// plane), the fill colour as a destination pixel, and this operation's
// effective opacity.
struct RKGfxColourSpanContext {
    RKGfxPixelBuffer* destBits = nullptr;
    RKGfxPixelBuffer* alphaBits = nullptr;
    RKRect rect;
    uint32_t colourPixel = 0;
    RKGfxFillColour* fill = nullptr;
    uint8_t opacity = 255;
};

using RKGfxColourSpanRoutine = RKGfxLineCallback;

enum : int32_t {
    RK_COLOUR_MODE_OPAQUE = 0,
    RK_COLOUR_MODE_OPAQUE_OVER_ALPHA = 1,
    RK_COLOUR_MODE_OPAQUE_WRITE_ALPHA = 2,
    RK_COLOUR_MODE_TRANSLUCENT = 3,
    RK_COLOUR_MODE_TRANSLUCENT_OVER_ALPHA = 4,
    RK_COLOUR_MODE_TRANSLUCENT_WRITE_ALPHA = 5,
};

// The routine of a mode (0-5), depth index (0: 15, 1: 16, 2: 24, 3: 32 bits)
// and form (0 plain, 1 MMX); null outside those ranges.
RKGfxColourSpanRoutine RKGfxGetColourSpanRoutine(int32_t mode, int32_t depthIndex, int32_t form);

// n 32-bit pixels from d under n coverage bytes (each taken xor flip: 0 or
// 255 for an inverted mask) as the opaque 32-bit routine of form 1 leaves
// them: no coverage skips the pixel, full stores c, any other blends.
void RKGfxCoverageRow32(uint8_t* d, const uint8_t* coverage, int32_t n, uint32_t c, uint8_t flip);
