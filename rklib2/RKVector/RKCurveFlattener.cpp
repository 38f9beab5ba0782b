#include "rklib2/RKVector/RKCurveFlattener.h"

#include <bit>
#include <cmath>

float RKCurveFlattener::FastRecipSqrt(float v)
{
    uint32_t bits = std::bit_cast<uint32_t>(v);
    float y = std::bit_cast<float>(0x5F3759DFu - (bits >> 1));
    return y * (1.5f - 0.5f * v * y * y);
}

int32_t RKCurveFlattener::Flatten(const float px[4], const float py[4], float* outX, float* outY, float scale)
{
    float d0x = px[0] - 2.0f * px[1] + px[2];
    float d0y = py[0] - 2.0f * py[1] + py[2];
    float d1x = px[1] - 2.0f * px[2] + px[3];
    float d1y = py[1] - 2.0f * py[2] + py[3];
    float m0 = d0x * d0x + d0y * d0y;
    float m1 = d1x * d1x + d1y * d1y;
    float m = m0 > m1 ? m0 : m1;
    if (scale > 0.0f)
        m *= scale * scale;

    float y1 = FastRecipSqrt(m);
    float r = FastRecipSqrt(0.3f * y1);
    float dt = FastRecipSqrt(r * r);
    int32_t steps;
    // A non-finite measure (huge or damaged points) takes the finest step
    // instead of converting NaN to an integer.
    if (!(dt >= 0.01f) || !std::isfinite(r)) {
        dt = 0.01f;
        steps = 99;
    } else {
        float rounded = std::nearbyint(r);
        steps = rounded > 99.0f ? 99 : static_cast<int32_t>(rounded);
    }
    if (steps < 2) {
        dt = 0.5f;
        steps = 2;
    }

    float dt2 = dt * dt;
    float dt3 = dt2 * dt;
    float ax = -px[0] + 3.0f * px[1] - 3.0f * px[2] + px[3];
    float ay = -py[0] + 3.0f * py[1] - 3.0f * py[2] + py[3];
    float bx = 3.0f * (px[0] - 2.0f * px[1] + px[2]);
    float by = 3.0f * (py[0] - 2.0f * py[1] + py[2]);
    float cx = 3.0f * (px[1] - px[0]);
    float cy = 3.0f * (py[1] - py[0]);

    float f1x = ax * dt3 + bx * dt2 + cx * dt;
    float f1y = ay * dt3 + by * dt2 + cy * dt;
    float f2x = 6.0f * ax * dt3 + 2.0f * bx * dt2;
    float f2y = 6.0f * ay * dt3 + 2.0f * by * dt2;
    float f3x = 6.0f * ax * dt3;
    float f3y = 6.0f * ay * dt3;

    float x = px[0];
    float y = py[0];
    outX[0] = x;
    outY[0] = y;
    for (int32_t k = 1; k < steps; ++k) {
        x += f1x;
        y += f1y;
        f1x += f2x;
        f1y += f2y;
        f2x += f3x;
        f2y += f3y;
        outX[k] = x;
        outY[k] = y;
    }
    outX[steps] = px[3];
    outY[steps] = py[3];
    return steps + 1;
}
