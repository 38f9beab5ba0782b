#pragma once
// The selection tables of the mapped span families: texture routines by
// processor row, family, alpha kind and depth column; 144 gradient
// routines; the alpha-effect and bump-map routines. Slots stay null until
// the generated families register their routines.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"

enum : int32_t {
    RK_SPAN_ROW_PLAIN = 0,
    RK_SPAN_ROW_MMX = 1,
    RK_SPAN_ROW_3DNOW = 2,
    RK_SPAN_ROW_SSE = 3,
};

// Texture families.
enum : int32_t {
    RK_TEXTURE_NEAREST = 0,
    RK_TEXTURE_NEAREST_TRANSLUCENT = 1,
    RK_TEXTURE_COPY = 2,
    RK_TEXTURE_COPY_TRANSLUCENT = 3,
    RK_TEXTURE_BILINEAR = 4,
};

class RKGfxSpanSelectors {
public:
    // Registration by the span families. The bilinear family has one
    // sub-table for every processor row (row is ignored); alpha kind 4 reads
    // the routines of kind 3. False when an index is out of range.
    static bool RegisterTextureRoutine(int32_t row, int32_t family, int32_t alphaKind, int32_t depthColumn,
                                       RKGfxSpanRoutine routine);
    static bool RegisterGradientRoutine(int32_t translucent, int32_t shape, int32_t writesAlpha, int32_t depthColumn,
                                        RKGfxSpanRoutine routine);
    static bool RegisterAlphaEffectRoutine(int32_t row, RKGfxSpanRoutine routine);
    // Formats 0: 5-5-5, 1: 5-6-5, 2: 24-bit, 3: 32-bit.
    static bool RegisterBumpRoutine(int32_t format, RKGfxSpanRoutine routine);

    static RKGfxSpanRoutine SelectTexture(int32_t depth, int32_t sourceHasAlpha, int32_t destHasAlpha,
                                          uint8_t alternative, uint8_t translucent, uint8_t oneToOne, int32_t filter,
                                          uint8_t largeSource);
    static RKGfxSpanRoutine SelectEffect(const RKGfxSpanContext* context, const int32_t* kind);
    static RKGfxSpanRoutine SelectGradient(int32_t depth, int32_t shape, uint8_t writesAlpha, uint8_t translucent);

    // The processor row of a texture selection.
    static int32_t TextureRow(bool largeSource);
    static int32_t EffectRow();
};
