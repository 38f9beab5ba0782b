#pragma once
// Alpha planes from a key colour: 0 where a pixel matches, 255 elsewhere.
// Both buffers are addressed with the same x and y over the rectangle. Bounds
// are packed like colour values (red bits 0-7, green 8-15, blue 16-23),
// inclusive at both ends.
#include <cstdint>

#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelBuffer;
struct RKSysRGBQuad;

void MakeKeyMask8(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t key);
void MakeKeyMask16(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t key);
void MakeKeyMask24(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t key);
void MakeKeyMask32(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t key);
void MakeKeyMask32Mmx(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t key);

// palette: the 256 entries the 8-bit indices name.
void MakeKeyRangeMask8(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t low,
                       uint32_t high, const RKSysRGBQuad* palette);
void MakeKeyRangeMask15(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t low,
                        uint32_t high);
void MakeKeyRangeMask16(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t low,
                        uint32_t high);
void MakeKeyRangeMask24(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t low,
                        uint32_t high);
void MakeKeyRangeMask32(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t low,
                        uint32_t high);
void MakeKeyRangeMask32Mmx(const RKGfxPixelBuffer* surface, const RKGfxPixelBuffer* mask, const RKRect& r,
                           uint32_t low, uint32_t high);

// The bounds of a key colour with a tolerance: max(c - t, 0) .. min(c + t, 255) per channel.
void RKGfxKeyBounds(uint32_t colour, int32_t tolerance, uint32_t* low, uint32_t* high);

using RKGfxKeyMaskRoutine = void (*)(const RKGfxPixelBuffer*, const RKGfxPixelBuffer*, const RKRect&, uint32_t);
using RKGfxKeyRangeRoutine = void (*)(const RKGfxPixelBuffer*, const RKGfxPixelBuffer*, const RKRect&, uint32_t,
                                      uint32_t);
// By the surface's depth (15 and 16 share the exact form) and the feature
// word; null for depths without a routine (8 bits: call the 8-bit forms).
RKGfxKeyMaskRoutine RKGfxSelectKeyMaskRoutine(int32_t depth, uint32_t features);
RKGfxKeyRangeRoutine RKGfxSelectKeyRangeRoutine(int32_t depth, uint32_t features);
