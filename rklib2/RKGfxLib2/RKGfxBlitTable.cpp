#include "rklib2/RKGfxLib2/RKGfxBlitTable.h"

#include "rklib2/RKGfxLib2/RKGfxBlitRoutines.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

#define RK_ROW(f) f##15, f##16, f##24, f##32
#define RK_ROW_MMX(f) f##15Mmx, f##16Mmx, f##24Mmx, f##32Mmx
#define RK_ROW_SSE2(f) f##15Mmx, f##16Mmx, f##24Mmx, f##32Sse2
#define RK_EMPTY nullptr, nullptr, nullptr, nullptr

const RKGfxBlitRoutine RKGfxBlitTable::kRoutines[120] = {
    // Set 1: any processor.
    RK_EMPTY,
    RK_ROW(BlitAlpha),
    RK_ROW(BlitAlphaOnAlpha),
    RK_ROW(BlitAlphaOnAlpha),
    RK_EMPTY,
    RK_ROW(BlitFade),
    RK_ROW(BlitAlphaFade),
    RK_ROW(BlitAlphaFadeOnAlpha),
    RK_ROW(BlitAlphaFadeOnAlpha),
    RK_ROW(BlitFadeOnAlpha),
    // Set 2: MMX.
    RK_EMPTY,
    RK_ROW_MMX(BlitAlpha),
    RK_ROW_MMX(BlitAlphaOnAlpha),
    RK_ROW_MMX(BlitAlphaOnAlpha),
    RK_EMPTY,
    RK_ROW_MMX(BlitFade),
    RK_ROW_MMX(BlitAlphaFade),
    RK_ROW_MMX(BlitAlphaFadeOnAlpha),
    RK_ROW_MMX(BlitAlphaFadeOnAlpha),
    RK_ROW(BlitFadeOnAlpha),
    // Set 3: SSE2.
    RK_EMPTY,
    BlitAlpha15Mmx, BlitAlpha16Mmx, BlitAlpha24Mmx, BlitAlpha32Sse2,
    RK_ROW_SSE2(BlitAlphaOnAlpha),
    RK_ROW_SSE2(BlitAlphaOnAlpha),
    RK_EMPTY,
    RK_ROW_MMX(BlitFade),
    RK_ROW_MMX(BlitAlphaFade),
    RK_ROW_SSE2(BlitAlphaFadeOnAlpha),
    RK_ROW_SSE2(BlitAlphaFadeOnAlpha),
    RK_ROW(BlitFadeOnAlpha),
};

#undef RK_EMPTY
#undef RK_ROW_SSE2
#undef RK_ROW_MMX
#undef RK_ROW

int32_t RKGfxBlitTable::Column(int32_t depth)
{
    switch (depth) {
    case 15: return 0;
    case 16: return 1;
    case 24: return 2;
    case 32: return 3;
    default: return -1;
    }
}

int32_t RKGfxBlitTable::Row(bool sourceHasPlane, bool destinationHasPlane, int32_t opacity, bool flag)
{
    int32_t row;
    if (sourceHasPlane && destinationHasPlane)
        row = flag ? 3 : 2;
    else if (sourceHasPlane)
        row = 1;
    else if (destinationHasPlane)
        row = 4;
    else
        row = 0;
    return opacity != 255 ? row + 5 : row;
}

RKGfxBlitRoutine RKGfxBlitTable::SelectBlitRoutine(int32_t depth, bool sourceHasPlane, bool destinationHasPlane,
                                                   int32_t opacity, bool flag)
{
    return SelectBlitRoutine(depth, sourceHasPlane, destinationHasPlane, opacity, flag, RKCpuGetFeatures());
}

RKGfxBlitRoutine RKGfxBlitTable::SelectBlitRoutine(int32_t depth, bool sourceHasPlane, bool destinationHasPlane,
                                                   int32_t opacity, bool flag, uint32_t features)
{
    int32_t column = Column(depth);
    if (column < 0)
        return nullptr;
    int32_t set = (features & RK_CPU_SSE2) ? 2 : (features & RK_CPU_MMX) ? 1 : 0;
    return kRoutines[set * 40 + Row(sourceHasPlane, destinationHasPlane, opacity, flag) * 4 + column];
}
