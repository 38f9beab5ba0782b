#pragma once
// The in-memory form of a vector file's record (a polyline of the vector
// library): a header with two short texts, points and marks.
#include <cstdint>
#include <string>
#include <vector>

// x and y are 16.16 fixed point; the code says what the point is.
struct RKPolylinePoint {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t code = 0;
    uint8_t spare = 0;
};

struct RKPolylineMark {
    int32_t first = 0;
    int32_t second = 0;
};

struct RKPolylineHeader {
    uint8_t flag = 0;
    // Stored as 32-bit values; a stored file is read back through their low byte.
    uint32_t textLength1 = 0;
    uint32_t textLength2 = 0;
    std::string text1;
    std::string text2;
    int32_t pointCount = 0;
    int32_t markCount = 0;
    int32_t value = 1;
};

struct RKPolylineData {
    RKPolylineHeader header;
    std::vector<RKPolylinePoint> points;
    std::vector<RKPolylineMark> marks;
};
