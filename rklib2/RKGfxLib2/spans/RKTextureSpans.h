#pragma once
// The named texture span routines and their registration in the texture
// selection table. Nearest texel, opaque: RKSpanNearest_A{0..3}_{depth};
// translucent: RKSpanNearestTranslucent_A{0,1}_{depth}; a suffix _MMX,
// _3DNow or _SSE names the processor path (none: plain).
#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKGfxLib2/spans/RKSpanNearest.h"

#define RK_SPAN_NEAREST_NAMES(PREFIX, KIND, TRANSLUCENT, DEPTH)                                                      \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH =                                                   \
        &RKSpanNearestWalk<DEPTH, KIND, TRANSLUCENT, RK_SPAN_PATH_PLAIN>;                                            \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_MMX =                                             \
        &RKSpanNearestWalk<DEPTH, KIND, TRANSLUCENT, RK_SPAN_PATH_MMX>;                                              \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_3DNow =                                           \
        &RKSpanNearestWalk<DEPTH, KIND, TRANSLUCENT, RK_SPAN_PATH_3DNOW>;                                            \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_SSE =                                             \
        &RKSpanNearestWalk<DEPTH, KIND, TRANSLUCENT, RK_SPAN_PATH_SSE>;

#define RK_SPAN_NEAREST_DEPTHS(PREFIX, KIND, TRANSLUCENT)                                                            \
    RK_SPAN_NEAREST_NAMES(PREFIX, KIND, TRANSLUCENT, 15)                                                             \
    RK_SPAN_NEAREST_NAMES(PREFIX, KIND, TRANSLUCENT, 16)                                                             \
    RK_SPAN_NEAREST_NAMES(PREFIX, KIND, TRANSLUCENT, 24)                                                             \
    RK_SPAN_NEAREST_NAMES(PREFIX, KIND, TRANSLUCENT, 32)

RK_SPAN_NEAREST_DEPTHS(RKSpanNearest, 0, false)
RK_SPAN_NEAREST_DEPTHS(RKSpanNearest, 1, false)
RK_SPAN_NEAREST_DEPTHS(RKSpanNearest, 2, false)
RK_SPAN_NEAREST_DEPTHS(RKSpanNearest, 3, false)
RK_SPAN_NEAREST_DEPTHS(RKSpanNearestTranslucent, 0, true)
RK_SPAN_NEAREST_DEPTHS(RKSpanNearestTranslucent, 1, true)

#undef RK_SPAN_NEAREST_DEPTHS
#undef RK_SPAN_NEAREST_NAMES

class RKTextureSpans {
public:
    // Fills every slot of the built families (all four processor rows);
    // slots of families not built stay as they are. Safe to call again.
    static void Register();
    // The routine of one slot, whatever the processor: path 0-3, family
    // 0 (nearest) or 1 (translucent nearest), alpha kind 0-4, depth.
    static RKGfxSpanRoutine Routine(int path, int family, int alphaKind, int depth);
};
