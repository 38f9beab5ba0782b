#pragma once
// The blend routines of the blit table, per family and depth: the plain
// forms (set 1), the forms of the MMX set (set 2; their roundings are those of
// the MMX set, carried out with SSE2 instructions where it pays) and the
// SSE2 routines. Each walks clipRect of the destination row by row; a source
// that overlaps its destination in memory is read from a copy, so blits within
// one buffer do not smear.
#include "rklib2/RKGfxLib2/RKGfxBlitParams.h"

#define RK_GFX_DEPTHS(F, suffix) F(15, suffix) F(16, suffix) F(24, suffix) F(32, suffix)
#define RK_GFX_DECLARE_FAMILY(family, suffix)                                                                          \
    void family##15##suffix(const RKGfxBlitParams* p);                                                                 \
    void family##16##suffix(const RKGfxBlitParams* p);                                                                 \
    void family##24##suffix(const RKGfxBlitParams* p);                                                                 \
    void family##32##suffix(const RKGfxBlitParams* p);

// Set 1.
RK_GFX_DECLARE_FAMILY(BlitAlpha, )
RK_GFX_DECLARE_FAMILY(BlitAlphaOnAlpha, )
RK_GFX_DECLARE_FAMILY(BlitFade, )
RK_GFX_DECLARE_FAMILY(BlitAlphaFade, )
RK_GFX_DECLARE_FAMILY(BlitAlphaFadeOnAlpha, )
RK_GFX_DECLARE_FAMILY(BlitFadeOnAlpha, )

// Set 2 (and set 3 apart from BlitAlpha32Sse2).
RK_GFX_DECLARE_FAMILY(BlitAlpha, Mmx)
RK_GFX_DECLARE_FAMILY(BlitAlphaOnAlpha, Mmx)
RK_GFX_DECLARE_FAMILY(BlitFade, Mmx)
RK_GFX_DECLARE_FAMILY(BlitAlphaFade, Mmx)
RK_GFX_DECLARE_FAMILY(BlitAlphaFadeOnAlpha, Mmx)

void BlitAlpha32Sse2(const RKGfxBlitParams* p);
// The MMX set's over-alpha forms at 32 bits, same bytes, four pixels a step.
void BlitAlphaOnAlpha32Sse2(const RKGfxBlitParams* p);
void BlitAlphaFadeOnAlpha32Sse2(const RKGfxBlitParams* p);

#undef RK_GFX_DECLARE_FAMILY
#undef RK_GFX_DEPTHS
