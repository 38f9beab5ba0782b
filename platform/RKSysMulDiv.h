#pragma once
// a × b / c in 64 bits, rounded half away from zero; −1 when c is 0 or the
// result does not fit in 32 bits (the kernel's MulDiv).
#include <cstdint>

int32_t RKSysMulDiv(int32_t a, int32_t b, int32_t c);
