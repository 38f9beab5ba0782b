#pragma once
// The constant table of blend routines: three sets of 40 (plain, MMX, SSE2),
// each 10 blend rows of 4 depth columns (15, 16, 24, 32), and the selection
// that the surface base makes on every blended copy.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxBlitParams.h"

class RKGfxBlitTable {
public:
    static const RKGfxBlitRoutine kRoutines[120];

    // The column of a depth (15, 16, 24, 32 -> 0..3), -1 for any other.
    static int32_t Column(int32_t depth);
    // The blend row: planes present, the extra request flag, opacity below 255.
    static int32_t Row(bool sourceHasPlane, bool destinationHasPlane, int32_t opacity, bool flag);

    // By the processor-feature word (SSE2 before MMX before plain). Null for
    // rows 0 and 4 (opaque copies) and for depths without a column (8 bits).
    static RKGfxBlitRoutine SelectBlitRoutine(int32_t depth, bool sourceHasPlane, bool destinationHasPlane,
                                              int32_t opacity, bool flag);
    static RKGfxBlitRoutine SelectBlitRoutine(int32_t depth, bool sourceHasPlane, bool destinationHasPlane,
                                              int32_t opacity, bool flag, uint32_t features);
};
