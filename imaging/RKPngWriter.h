#pragma once
// Saves a 24-bit bitmap (32 bits with alpha) as an RGB (RGBA) PNG file
// carrying a "Software" and a "Creation Time" text and the bitmap's
// resolution.
#include <cstdint>

#include "imaging/RKImageProgress.h"

struct RKSysBitmapInfo;

class RKPngWriter {
public:
    RKPngWriter() = default;

    // With no header, the bits are taken as a packed bitmap (header, table, bits).
    const RKSysBitmapInfo* header = nullptr;
    const void* bits = nullptr;
    uint8_t alpha = 0;
    int32_t reserved = -1;

    // False with no header, for another depth, when the file does not open,
    // on a library error or a cancel (what was written stays on disk).
    bool Write(const char* path, RKImageProgressProc progress);

    // The creation time text of a moment (24 characters and a line feed).
    static void FormatTime(int64_t seconds, char out[32]);
};
