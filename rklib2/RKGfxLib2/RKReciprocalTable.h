#pragma once
// Entry n = floor(65536 / n), 65535 for n = 0 and 1: blends divide by an
// alpha value by multiplying with its entry and shifting right by 16.
#include <cstdint>

extern const uint32_t RKReciprocalTable[256];
