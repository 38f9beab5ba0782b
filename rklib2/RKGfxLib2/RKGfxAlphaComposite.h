#pragma once
// Free routines over locked buffers and one rectangle in the buffers'
// coordinates (clipped by the caller to every buffer): alpha-plane fill,
// overlap test, threshold ramp, splitting and merging 32-bit pixels with their
// alpha, and premultiplication for layered windows.
#include <cstdint>

#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelBuffer;

// Every pixel gets the value; 1-bit masks are set (value not 0) or cleared.
void RKGfxAlphaFillRect(const RKGfxPixelBuffer* alpha, const RKRect& r, uint8_t value);
// True when some pixel is non-zero in both planes.
bool RKGfxAlphaOverlaps(const RKGfxPixelBuffer* a, const RKGfxPixelBuffer* b, const RKRect& r);
// Destination pixel (x, y) from source pixel (x - offset.x, y - offset.y):
// at or above high 0, below low 255, between them the ramp (h - s) x 256 /
// (h - l); inverted: 255 minus that.
void RKGfxAlphaThreshold(const RKGfxPixelBuffer* dst, const RKGfxPixelBuffer* src, const RKPoint& offset,
                         const RKRect& r, int32_t low, int32_t high, bool invert);
// The MMX-set form: ramp k (h - s) / 16 with k = 4096 / (h - l), four
// pixels per step; the last width mod 4 pixels of a row take the plain ramp.
void RKGfxAlphaThresholdMmx(const RKGfxPixelBuffer* dst, const RKGfxPixelBuffer* src, const RKPoint& offset,
                            const RKRect& r, int32_t low, int32_t high, bool invert);
// 32-bit pixels into 24-bit colour and an 8-bit alpha plane.
void RKGfxSplitAlpha32(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* colour, const RKGfxPixelBuffer* alpha,
                       const RKRect& r);
// 32- or 24-bit colour and an alpha plane into 32-bit pixels.
void RKGfxMergeAlpha32(const RKGfxPixelBuffer* colour, const RKGfxPixelBuffer* alpha, const RKGfxPixelBuffer* dst,
                       const RKRect& r);
// Premultiplied blue, green, red and alpha (the layered-window layout) from
// colour of any depth and an alpha plane.
void RKGfxPremultiplyAlpha(const RKGfxPixelBuffer* colour, const RKGfxPixelBuffer* alpha, const RKGfxPixelBuffer* dst,
                           const RKRect& r);
