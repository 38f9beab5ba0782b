#pragma once
// The process's shared random generator, the linear congruential generator of
// the original runtime library (so authored shuffles and random choices repeat
// as they did there): state := state * 214013 + 2531011 (32-bit, wrapping), the
// value is bits 16 to 30 of the state, 0 to 32767. The state starts at 1.
#include <cstdint>

constexpr int32_t RK_RAND_MAX = 0x7FFF;

void RKSRand(uint32_t seed);
int32_t RKRand();
// The next count values at once, as count calls would give them; the
// state moves once, so no other caller's value lands among them.
void RKRandFill(int32_t* values, int32_t count);
// Moves the state past count values in one step, without making them, and
// answers the state it moved from: RKRandFillFrom on that state later gives
// exactly the values a fill would have given here.
uint32_t RKRandSkip(int32_t count);
// The next count values after state, as a fill from there gives them; state
// moves past them. The shared state does not move.
void RKRandFillFrom(uint32_t& state, int32_t* values, int32_t count);
