#pragma once
// The precomputed gradient of a graduated fill for its rectangle, read by
// the gradient span routines, and the colour ramp it points at. Lives in
// memory only: a brush copies it whole for each draw.
#include <cstdint>

// Ramp entries: blue, green, red and a fourth byte (0), in room for twice
// as many.
inline constexpr int32_t kRKGfxRampEntries = 1000;
inline constexpr int32_t kRKGfxRampBytes = 2000 * 4;

struct RKGfxGradientParams {
    float inverseRadius;
    float frequency;
    float arms;
    float originX;
    float originY;
    float offsetX;
    float offsetY;
    float angle; // radians
    float linearScale;
    float slope;
    float inverseSlope;
    float startX;
    float startY;
    float slopeNorm;
    float inverseWidth;
    float phase;
    int32_t height;
    int32_t width;
    int32_t unused;
    const uint8_t* ramp;
    uint8_t reverse;
};
