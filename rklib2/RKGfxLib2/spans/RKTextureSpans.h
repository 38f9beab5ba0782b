#pragma once
// The named texture span routines and their registration in the texture
// selection table. Nearest texel, opaque: RKSpanNearest_A{0..3}_{depth};
// translucent: RKSpanNearestTranslucent_A{0..3}_{depth}. One-to-one copies:
// RKSpanCopy_A{0..3}_{depth}, translucent RKSpanCopyTranslucent_A{0..3}_{depth}.
// Bilinear: RKSpanBilinear_A{0..3}_{depth}, translucent
// RKSpanBilinearTranslucent_A{0..3}_{depth}.
// A suffix _MMX, _3DNow or _SSE names the processor path (none: plain).
// The bilinear families filter on the plain and MMX paths only; their
// 3DNow! and SSE members take one texel per pixel (the nearest-texel
// members of the same path), and _Empty members draw nothing.
#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKGfxLib2/spans/RKSpanBilinear.h"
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

// Bilinear: plain and MMX filter; the 3DNow! and SSE members are the
// nearest-texel routines of their path, opaque or translucent.
#define RK_BILINEAR_NAMES(PREFIX, NEAREST, KIND, TRANSLUCENT, DEPTH)                                               \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH =                                                   \
        &RKSpanBilinearWalk<DEPTH, KIND, TRANSLUCENT, RK_SPAN_PATH_PLAIN>;                                           \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_MMX =                                             \
        &RKSpanBilinearWalk<DEPTH, KIND, TRANSLUCENT, RK_SPAN_PATH_MMX>;                                             \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_3DNow = NEAREST##_A##KIND##_##DEPTH##_3DNow;      \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_SSE = NEAREST##_A##KIND##_##DEPTH##_SSE;

#define RK_BILINEAR_DEPTHS(PREFIX, NEAREST, KIND, TRANSLUCENT)                                                     \
    RK_BILINEAR_NAMES(PREFIX, NEAREST, KIND, TRANSLUCENT, 15)                                                      \
    RK_BILINEAR_NAMES(PREFIX, NEAREST, KIND, TRANSLUCENT, 16)                                                      \
    RK_BILINEAR_NAMES(PREFIX, NEAREST, KIND, TRANSLUCENT, 24)                                                      \
    RK_BILINEAR_NAMES(PREFIX, NEAREST, KIND, TRANSLUCENT, 32)

#define RK_BILINEAR_EMPTY(PREFIX, KIND)                                                                            \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_15_Empty = &RKSpanBilinearEmptyWalk;                        \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_16_Empty = &RKSpanBilinearEmptyWalk;                        \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_24_Empty = &RKSpanBilinearEmptyWalk;                        \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_32_Empty = &RKSpanBilinearEmptyWalk;

// The translucent family's one-texel members of the texture alpha kinds
// leave a pixel of weight 0 alone and copy at opacity 255.
#define RK_BILINEAR_STRICT(PREFIX, KIND, DEPTH)                                                                    \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH =                                                   \
        &RKSpanBilinearWalk<DEPTH, KIND, true, RK_SPAN_PATH_PLAIN>;                                                  \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_MMX =                                             \
        &RKSpanBilinearWalk<DEPTH, KIND, true, RK_SPAN_PATH_MMX>;                                                    \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_3DNow =                                           \
        &RKSpanNearestWalk<DEPTH, KIND, true, RK_SPAN_PATH_3DNOW, RKWriteCombineMemorySink, true>;                   \
    inline constexpr RKGfxSpanRoutine PREFIX##_A##KIND##_##DEPTH##_SSE =                                             \
        &RKSpanNearestWalk<DEPTH, KIND, true, RK_SPAN_PATH_SSE, RKWriteCombineMemorySink, true>;

#define RK_BILINEAR_STRICT_DEPTHS(PREFIX, KIND)                                                                    \
    RK_BILINEAR_STRICT(PREFIX, KIND, 15)                                                                           \
    RK_BILINEAR_STRICT(PREFIX, KIND, 16)                                                                           \
    RK_BILINEAR_STRICT(PREFIX, KIND, 24)                                                                           \
    RK_BILINEAR_STRICT(PREFIX, KIND, 32)

RK_BILINEAR_DEPTHS(RKSpanBilinear, RKSpanNearest, 0, false)
RK_BILINEAR_DEPTHS(RKSpanBilinear, RKSpanNearest, 1, false)
RK_BILINEAR_DEPTHS(RKSpanBilinear, RKSpanNearest, 2, false)
RK_BILINEAR_DEPTHS(RKSpanBilinear, RKSpanNearest, 3, false)
RK_BILINEAR_EMPTY(RKSpanBilinear, 0)
RK_BILINEAR_EMPTY(RKSpanBilinear, 1)
RK_BILINEAR_EMPTY(RKSpanBilinear, 2)
RK_BILINEAR_EMPTY(RKSpanBilinear, 3)
RK_BILINEAR_DEPTHS(RKSpanBilinearTranslucent, RKSpanNearestTranslucent, 0, true)
RK_BILINEAR_DEPTHS(RKSpanBilinearTranslucent, RKSpanNearestTranslucent, 2, true)
RK_BILINEAR_STRICT_DEPTHS(RKSpanBilinearTranslucent, 1)
RK_BILINEAR_STRICT_DEPTHS(RKSpanBilinearTranslucent, 3)
RK_BILINEAR_EMPTY(RKSpanBilinearTranslucent, 1)
RK_BILINEAR_EMPTY(RKSpanBilinearTranslucent, 3)

#undef RK_BILINEAR_STRICT_DEPTHS
#undef RK_BILINEAR_STRICT
#undef RK_BILINEAR_EMPTY
#undef RK_BILINEAR_DEPTHS
#undef RK_BILINEAR_NAMES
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
    // Family 4 (bilinear) gives the plain members on every path, as the
    // table holds them.
    static RKGfxSpanRoutine Routine(int path, int family, int alphaKind, int depth);
    // Any member of the bilinear families by name parts: variant 0 plain,
    // 1 MMX, 2 3DNow!, 3 SSE, 4 empty; null where the family has none.
    static RKGfxSpanRoutine BilinearMember(int variant, bool translucent, int alphaKind, int depth);
};
