#pragma once
// Routines over 32-bit pixels that carry their own alpha in the fourth byte
// (blue, green, red, alpha): composite over 15- to 32-bit destinations, set
// or ramp that byte, ramp an alpha plane.
#include <cstdint>

#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelBuffer;

// Source pixels of S over destination pixels of D (same size). The result is
// that of the plain form whichever form the feature word picks.
void CompositeArgbOver(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D);
void CompositeArgbOverPlain(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S,
                            const RKRect& D);
void CompositeArgbOverSse2(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S,
                           const RKRect& D);

void SetAlphaByte32(const RKGfxPixelBuffer* buffer, const RKRect& r, uint32_t value);
// 255 - 128 j / W - 128 (y - top) / H, at least 0.
void RampAlphaByte32(const RKGfxPixelBuffer* buffer, const RKRect& r);
// The same ramp in an 8-bit plane; with the and-flag ANDed with the old byte.
void RampAlphaPlane(const RKGfxPixelBuffer* plane, const RKRect& r, uint32_t andFlag);
// The fourth byte of each 32-bit source pixel into the plane.
void AlphaPlaneFromArgb32(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r);
