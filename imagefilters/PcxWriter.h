#pragma once
// The PCX writer: packed bitmaps of 1, 4, 8 or 24 bits into run-length
// encoded ZSoft PCX files that the PCX reader reads back.
#include <cstdint>

#include "imagefilters/FilterParams.h"
#include "platform/RKSysHFile.h"

constexpr uint32_t kPcxWriteBufferSize = 10240;

uint16_t PcxWriteFile(FilterParams* params);
// Writes count bytes of the buffer, sets count to 0 and answers the number
// of bytes written (0 when the write fails).
uint32_t PcxWriteBuffer(RKSysHFILE file, const uint8_t* buffer, uint16_t& count);
// Run-length encodes one plane line into out (at most 2 x length bytes);
// answers the encoded length.
size_t PcxEncodeLine(const uint8_t* line, size_t length, uint8_t* out);
