#pragma once
// The named texture span routines and their registration in the texture
// selection table. Nearest texel, opaque: RKSpanNearest_A{0..3}_{depth};
// translucent: RKSpanNearestTranslucent_A{0..3}_{depth}. One-to-one copies:
// RKSpanCopy_A{0..3}_{depth}, translucent RKSpanCopyTranslucent_A{0..3}_{depth}.
// A suffix _MMX, _3DNow or _SSE names the processor path (none: plain).
#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKGfxLib2/spans/RKSpanCopy.h"
#include "rklib2/RKGfxLib2/spans/RKSpanNearest.h"

#define RK_SPAN_NAMES(WALK, PREFIX, KIND, TRANSLUCENT, DEPTH)                                                      \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH =                                                   \
        &WALK<DEPTH, KIND, TRANSLUCENT, RK_SPAN_PATH_PLAIN>;                                            \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_MMX =                                             \
        &WALK<DEPTH, KIND, TRANSLUCENT, RK_SPAN_PATH_MMX>;                                              \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_3DNow =                                           \
        &WALK<DEPTH, KIND, TRANSLUCENT, RK_SPAN_PATH_3DNOW>;                                            \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_SSE =                                             \
        &WALK<DEPTH, KIND, TRANSLUCENT, RK_SPAN_PATH_SSE>;

#define RK_SPAN_DEPTHS(WALK, PREFIX, KIND, TRANSLUCENT)                                                            \
    RK_SPAN_NAMES(WALK, PREFIX, KIND, TRANSLUCENT, 15)                                                             \
    RK_SPAN_NAMES(WALK, PREFIX, KIND, TRANSLUCENT, 16)                                                             \
    RK_SPAN_NAMES(WALK, PREFIX, KIND, TRANSLUCENT, 24)                                                             \
    RK_SPAN_NAMES(WALK, PREFIX, KIND, TRANSLUCENT, 32)

RK_SPAN_DEPTHS(RKSpanNearestWalk, RKSpanNearest, 0, false)
RK_SPAN_DEPTHS(RKSpanNearestWalk, RKSpanNearest, 1, false)
RK_SPAN_DEPTHS(RKSpanNearestWalk, RKSpanNearest, 2, false)
RK_SPAN_DEPTHS(RKSpanNearestWalk, RKSpanNearest, 3, false)
RK_SPAN_DEPTHS(RKSpanNearestWalk, RKSpanNearestTranslucent, 0, true)
RK_SPAN_DEPTHS(RKSpanNearestWalk, RKSpanNearestTranslucent, 1, true)
RK_SPAN_DEPTHS(RKSpanNearestWalk, RKSpanNearestTranslucent, 2, true)
RK_SPAN_DEPTHS(RKSpanNearestWalk, RKSpanNearestTranslucent, 3, true)
RK_SPAN_DEPTHS(RKSpanCopyWalk, RKSpanCopy, 0, false)
RK_SPAN_DEPTHS(RKSpanCopyWalk, RKSpanCopy, 1, false)
RK_SPAN_DEPTHS(RKSpanCopyWalk, RKSpanCopy, 2, false)
RK_SPAN_DEPTHS(RKSpanCopyWalk, RKSpanCopy, 3, false)
RK_SPAN_DEPTHS(RKSpanCopyWalk, RKSpanCopyTranslucent, 0, true)
RK_SPAN_DEPTHS(RKSpanCopyWalk, RKSpanCopyTranslucent, 1, true)
RK_SPAN_DEPTHS(RKSpanCopyWalk, RKSpanCopyTranslucent, 2, true)
RK_SPAN_DEPTHS(RKSpanCopyWalk, RKSpanCopyTranslucent, 3, true)

#undef RK_SPAN_DEPTHS
#undef RK_SPAN_NAMES

// Alpha effect, one per path (the depth plays no part); bump maps, one per
// destination format, on the plain walk.
inline constexpr RKGfxSpanRoutine RKSpanAlphaEffect = &RKSpanNearestWalk<32, 5, false, RK_SPAN_PATH_PLAIN>;
inline constexpr RKGfxSpanRoutine RKSpanAlphaEffect_MMX = &RKSpanNearestWalk<32, 5, false, RK_SPAN_PATH_MMX>;
inline constexpr RKGfxSpanRoutine RKSpanAlphaEffect_3DNow = &RKSpanNearestWalk<32, 5, false, RK_SPAN_PATH_3DNOW>;
inline constexpr RKGfxSpanRoutine RKSpanAlphaEffect_SSE = &RKSpanNearestWalk<32, 5, false, RK_SPAN_PATH_SSE>;
inline constexpr RKGfxSpanRoutine RKSpanBumpMap_15 = &RKSpanNearestWalk<15, 6, false, RK_SPAN_PATH_PLAIN>;
inline constexpr RKGfxSpanRoutine RKSpanBumpMap_16 = &RKSpanNearestWalk<16, 6, false, RK_SPAN_PATH_PLAIN>;
inline constexpr RKGfxSpanRoutine RKSpanBumpMap_24 = &RKSpanNearestWalk<24, 6, false, RK_SPAN_PATH_PLAIN>;
inline constexpr RKGfxSpanRoutine RKSpanBumpMap_32 = &RKSpanNearestWalk<32, 6, false, RK_SPAN_PATH_PLAIN>;

// The translucent copies with both alpha planes under their own names.
inline constexpr RKGfxSpanRoutine RKGfxTexSpanCopyTranslucentAlpha15 = RKSpanCopyTranslucent_A3_15;
inline constexpr RKGfxSpanRoutine RKGfxTexSpanCopyTranslucentAlpha16 = RKSpanCopyTranslucent_A3_16;
inline constexpr RKGfxSpanRoutine RKGfxTexSpanCopyTranslucentAlpha24 = RKSpanCopyTranslucent_A3_24;
inline constexpr RKGfxSpanRoutine RKGfxTexSpanCopyTranslucentAlpha32 = RKSpanCopyTranslucent_A3_32;
inline constexpr RKGfxSpanRoutine RKGfxTexSpanCopyTranslucentAlpha15MMX = RKSpanCopyTranslucent_A3_15_MMX;
inline constexpr RKGfxSpanRoutine RKGfxTexSpanCopyTranslucentAlpha16MMX = RKSpanCopyTranslucent_A3_16_MMX;
inline constexpr RKGfxSpanRoutine RKGfxTexSpanCopyTranslucentAlpha24MMX = RKSpanCopyTranslucent_A3_24_MMX;
inline constexpr RKGfxSpanRoutine RKGfxTexSpanCopyTranslucentAlpha32MMX = RKSpanCopyTranslucent_A3_32_MMX;

class RKTextureSpans {
public:
    // Fills every slot of the built families (all four processor rows),
    // the alpha-effect rows and the bump-map formats;
    // slots of families not built stay as they are. Safe to call again.
    static void Register();
    // The routine of one slot, whatever the processor: path 0-3, family
    // 0-3 (nearest, translucent nearest, copy, translucent copy), alpha
    // kind 0-4, depth; null where none is built.
    static RKGfxSpanRoutine Routine(int path, int family, int alphaKind, int depth);
};
