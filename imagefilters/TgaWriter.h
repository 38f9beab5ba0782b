#pragma once
// The TGA writer: 8-bit packed bitmaps into colour-mapped TGA files, 24-bit
// ones into true-colour files of 16 or 24 bits, plain or run-length encoded.
#include <cstdint>

#include "imagefilters/FilterParams.h"
#include "platform/RKSysHFile.h"

constexpr uint32_t kTgaWriteBufferSize = 102400;

uint16_t TgaWriteFile(FilterParams* params);
// Writes count bytes of the buffer, sets count to 0 and answers the number
// of bytes written (0 when the write fails).
uint32_t TgaWriteBuffer(RKSysHFILE file, const uint8_t* buffer, uint32_t& count);
