#pragma once
// Grey masks: a surface's colours (optionally times its alpha plane) turned
// into an 8-bit plane, grey = (R + G + B) / 3. The MMX-set forms at 24 and 32
// bits take pixel pairs with grey = (R + G + B) x 85 / 256 while more than
// three pixels of a row remain.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxBlitParams.h"

void BlitGrey15(const RKGfxBlitParams* p);
void BlitGrey16(const RKGfxBlitParams* p);
void BlitGrey24(const RKGfxBlitParams* p);
void BlitGrey32(const RKGfxBlitParams* p);
void BlitGrey24Mmx(const RKGfxBlitParams* p);
void BlitGrey32Mmx(const RKGfxBlitParams* p);
void BlitGreyAlpha15(const RKGfxBlitParams* p);
void BlitGreyAlpha16(const RKGfxBlitParams* p);
void BlitGreyAlpha24(const RKGfxBlitParams* p);
void BlitGreyAlpha32(const RKGfxBlitParams* p);
void BlitGreyAlpha24Mmx(const RKGfxBlitParams* p);
void BlitGreyAlpha32Mmx(const RKGfxBlitParams* p);

class RKGfxGreyMaskTable {
public:
    // (alpha ? 8 : 0) + (MMX ? 4 : 0) + column of 15, 16, 24, 32.
    static const RKGfxBlitRoutine kRoutines[16];
    // By the source's depth and the processor-feature word; null for depths
    // without a column.
    static RKGfxBlitRoutine Select(int32_t depth, bool sourceHasAlpha);
    static RKGfxBlitRoutine Select(int32_t depth, bool sourceHasAlpha, uint32_t features);
    // BlitGreyAlpha32 for a 32-bit source and an 8-bit destination, else null.
    static RKGfxBlitRoutine SelectGreyMaskRoutine(int32_t sourceDepth, int32_t destinationDepth, int32_t, int32_t);
};
