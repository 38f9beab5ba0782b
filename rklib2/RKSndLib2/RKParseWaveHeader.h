#pragma once
// The head of a RIFF WAVE file: "RIFF", its size (not above the file's),
// "WAVE", then chunks {id, size, data padded to even}. The "fmt " and "data"
// chunk headers must lie within the bytes given (the file's first
// RKWaveHeaderBytes); the samples may run beyond them.
#include <cstdint>

#include "rklib2/RKSndLib2/RKWaveFormatCopy.h"

constexpr uint32_t RKWaveHeaderBytes = 4608;

// The format (at least 18 bytes; a PCM one with no extra bytes), the length
// of the samples and the file offset of the first. False for anything that
// is not a playable head, the outputs then untouched.
bool RKParseWaveHeader(const uint8_t* bytes, uint32_t available, uint32_t fileSize, RKWaveFormatCopy& format,
                       uint32_t& dataLength, uint32_t& dataOffset);
