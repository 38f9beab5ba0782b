#pragma once
// The TGA reader (Truevision TGA, plain or run-length encoded) into packed
// bitmaps: 24 bits for true-colour images, 8 bits with a 256-entry table for
// colour-mapped and grey ones.
#include <cstdint>

#include "imagefilters/FilterParams.h"
#include "platform/RKSysHFile.h"

enum : uint16_t {
    kTgaBadHeader = 317, // a size below 2, a depth the type has no layout for, a bad colour map
    kTgaTooLarge = 602,  // width or height above 32,767
};

constexpr uint32_t kTgaReadBufferSize = 102400;

uint16_t TgaReadFile(FilterParams* params);
// Reads the next whole block into the buffer and sets the position to 0; a
// failed or short read counts as the bytes it got and the rest reads as 0.
// Answers the bytes read.
uint32_t TgaFillBuffer(RKSysHFILE file, uint8_t* buffer, uint32_t& position);
