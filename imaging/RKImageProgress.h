#pragma once
// The progress callback of the picture readers and writers: a percentage,
// answered non-zero to go on and 0 to stop.
#include <cstdint>

using RKImageProgressProc = int32_t (*)(int32_t percent);
