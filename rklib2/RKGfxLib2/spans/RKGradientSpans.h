#pragma once
// The gradient span routines and their registration in the 144 gradient
// slots (translucent x 72 + shape x 8 + alpha plane x 4 + depth column).
// Each (translucency, shape, alpha plane) has a block of twenty routines,
// five groups of the depths 15, 16, 24, 32: [live, copy, copy, empty, copy].
// The live group fills the slots; copies are the live routine itself except
// for the translucent shapes 6-8, whose third and fifth groups first fill
// a static copy block of their own; every empty place is one routine.
#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKGfxLib2/spans/RKGradientSpanWalk.h"

enum : int {
    RK_GRADIENT_GROUP_LIVE = 0,
    RK_GRADIENT_GROUP_DUPLICATE = 1,
    RK_GRADIENT_GROUP_STATICS = 2,
    RK_GRADIENT_GROUP_EMPTY = 3,
    RK_GRADIENT_GROUP_STATICS2 = 4,
};

class RKGradientSpans {
public:
    // Fills the 144 gradient slots with the live routines. Safe to call again.
    static void Register();
    // The routine of a block's place: translucent 0-1, shape 0-8, alpha
    // plane 0-1, group 0-4, depth 15, 16, 24 or 32; null for anything else.
    static RKGfxSpanRoutine Routine(int translucent, int shape, int alpha, int group, int depth);
    // The slot a live routine fills, as the selector's table counts.
    static int SlotIndex(int translucent, int shape, int alpha, int depth);
    // The calling thread's copy block of a statics form (group 2 or 4) of a
    // translucent shape 6-8; null for any other place.
    static const RKGradientStaticBlock* StaticBlock(int shape, int alpha, int group, int depth);
    // Whether the routine is an opaque linear walk, whose full spans are
    // the same bytes wherever they start from the same place along the one
    // coordinate the gradient follows: its bytes a pixel, 0 for any other.
    static int OpaqueLinearBytes(RKGfxSpanRoutine routine, bool* alpha);
};
