#pragma once
// A solid colour painted through an 8-bit mask straight into opaque 32-bit
// pixels without an alpha plane: the rows, bytes and order of the mask walk
// handing its rows to the opaque 32-bit colour routine, without the walk's
// copies of the region and of inverted rows.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKRect.h"

// Paints colour (a destination pixel) under the mask placed at offset, in
// area (which must lie inside the locked destination); invert takes 255 less
// each mask byte. False when the mask cannot be read (nothing is painted).
bool RKGfxPaintMask32(RKGfxPixelBuffer* dest, IRKAlphaSurface* mask, const RKPoint& offset, const RKGfxRegion& area,
                      uint32_t colour, bool invert);

// Whether the brushes take this path (off only to compare it with the walk).
void RKGfxSetMaskPaint32(bool on);
bool RKGfxMaskPaint32Enabled();
