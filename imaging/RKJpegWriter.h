#pragma once
// Saves a bitmap of any depth as a baseline JPEG file (other depths and
// top-down bitmaps through a 24-bit copy).
#include <cstdint>

class RKPackedDIB;

class RKJpegWriter {
public:
    RKJpegWriter() = default;

    int32_t reserved = 0;
    uint8_t progressive = 0;
    int32_t density = -1; // dots per inch; -1 writes none

    // Quality 0-100. False when the file does not open or the library fails.
    bool Write(const RKPackedDIB& bitmap, int32_t quality, const char* path);
};
