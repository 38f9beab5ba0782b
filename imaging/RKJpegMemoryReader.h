#pragma once
// Decodes a JPEG stream held in memory into a packed bitmap: a new 24-bit
// one, or rows of an existing 8-, 24- or 32-bit one of the same size, the
// library converting to that depth. Nothing past the block is read.
#include <cstddef>
#include <cstdint>

class RKPackedDIB;

class RKJpegMemoryReader {
public:
    // False on a size or depth mismatch (the target untouched) or damaged
    // data (rows decoded so far stay).
    static bool Read(const uint8_t* data, size_t length, RKPackedDIB& target);
};
