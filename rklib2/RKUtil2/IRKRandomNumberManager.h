#pragma once
// Random values drawn in advance: floats in [0, 1] walked with the callers'
// own cursors, and integers from which permutations are built.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKRandomNumberManager = RKMakeGUID("{410E8FA9-ACF4-48CF-9F18-4F7783962023}");

class IRKRandomNumberManager : public virtual IRKUnknown {
public:
    // Draws count floats, then count integers, from the shared generator.
    virtual void Fill(int32_t count) = 0;
    // Writes a permutation of 0 .. count - 1 into the array; the same count
    // gives the same permutation until the next Fill.
    virtual void Shuffle(int32_t* array, int32_t count) = 0;
    // The cursor points at the float at seed modulo the float count (never
    // negative, whatever the seed).
    virtual void StartCursor(int32_t seed, int32_t* cursor) = 0;
    // The float at the cursor; the cursor moves on, and past the last float
    // starts again at the first.
    virtual float Next(int32_t* cursor) = 0;

protected:
    ~IRKRandomNumberManager() = default;
};
