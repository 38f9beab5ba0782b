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
