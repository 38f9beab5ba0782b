#pragma once
// A solid colour painted through an 8-bit mask onto 32-bit pixels, straight
// from the mask rows: the bytes the opaque and translucent colour span
// routines give when the renderer's mask walk feeds them coverage rows, with
// no row copied or inverted on the way.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKRect.h"

// Paints colourPixel at opacity (255: opaque) into dest through mask, whose
// pixel (x, y) covers destination pixel (x + offset.x, y + offset.y), over
// area clipped to the mask's place. An inverted mask covers by 255 - byte.
// False (nothing written) when the buffers are not 32-bit pixels and an
// 8-bit mask.
bool RKGfxPaintMask32(const RKGfxPixelBuffer& dest, const RKGfxPixelBuffer& mask, const RKRect& maskRect,
                      const RKPoint& offset, const RKGfxRegion& area, uint32_t colourPixel, uint8_t opacity,
                      bool invert);

// One row of n pixels at d under the n mask bytes at m.
void RKGfxPaintMaskRow32(uint8_t* d, const uint8_t* m, int32_t n, uint32_t colourPixel, uint8_t opacity,
                         bool invert);
