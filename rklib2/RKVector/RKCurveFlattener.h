#pragma once
// Flattening of one cubic Bezier segment by forward differencing: tolerance
// 0.3, step at least 0.01, at most 100 points (the first P0, the last P3).
#include <cstdint>

class RKCurveFlattener {
public:
    static constexpr int32_t kMaxPoints = 100;

    // px, py: P0..P3. Writes the points to outX, outY (room for kMaxPoints)
    // and answers their count (3 to 100). A scale above 0 multiplies the
    // second-difference measure by scale squared.
    static int32_t Flatten(const float px[4], const float py[4], float* outX, float* outY, float scale = 0.0f);

    // 1 / sqrt(v): the bit-pattern guess 0x5F3759DF and one Newton step.
    static float FastRecipSqrt(float v);
};
