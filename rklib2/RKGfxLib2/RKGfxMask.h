#pragma once
// Tests, conversions and combinations of 1-bit masks (set = inside, most
// significant bit leftmost) and 8-bit planes (0 transparent, 255 opaque), plain
// and scaled. Routines with two rectangles walk them in step (same size);
// routines with one address every buffer with the same coordinates.
#include <cstdint>

#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelBuffer;

bool IsMaskUniform(const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t value);
bool MaskOverlapsBytesBits(const RKGfxPixelBuffer* plane, const RKGfxPixelBuffer* mask, const RKRect& r);
bool MaskOverlapsBits(const RKGfxPixelBuffer* a, const RKGfxPixelBuffer* b, const RKRect& r);

void MaskBitsToBytes(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D);
void MaskBytesToBits(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D);
void MaskOrBits(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D);
void MaskCombineBytes(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D);
void MaskMultiplyBytes(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r);
void MaskAndBitsIntoBytes(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r);
// Each mask is read at its own bit positions, so their rows need not start
// at the same bit of a byte.
void MaskAndBits(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r);
void MaskMultiplyFromGrey24(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r);
void MaskMergeInverseGrey24(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r);
void MaskClearWhereOpaque(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r);

// Nearest-pixel scaling in 16.16 fixed point from S to D.
void MaskScaleBits(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D);
void MaskScaleAndBits(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D);
void MaskScaleMultiplyBytes(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S,
                            const RKRect& D);
