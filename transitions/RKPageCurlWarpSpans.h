#pragma once
// The row routines of the page curl: the copy span lays a run of the picture
// flat, the curl span reads it through an offset map of the cylinder, the
// flap span walks it along the folded-back part. One routine per depth
// (15, 16, 24, 32), opacity, alpha combination and, for curl and flap,
// shading, chosen from tables once per pass so the pixel loops test nothing
// but the clamp.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelBuffer;

// A shade: strength 0-64 in bits 24-31, white (0xFFFFFF) or black below.
using RKPageCurlShade = uint32_t;

struct RKPageCurlMap {
    std::vector<int32_t> xOffsets;
    std::vector<int32_t> yOffsets;
    // Empty when shading is off.
    std::vector<RKPageCurlShade> shades;
    int32_t count = 0;
};

struct RKPageCurlWalk {
    std::vector<int32_t> stepX;
    std::vector<int32_t> stepY;
    std::vector<RKPageCurlShade> shades;
    int32_t length = 0;
    // Whether some step moves up (positive) or down on each axis; a walk
    // outside the clamp that never turns back toward it draws no more.
    bool xRises = true, xFalls = true, yRises = true, yFalls = true;
};

struct RKPageCurlSpanContext {
    RKGfxPixelBuffer* picture = nullptr;
    // Null without an alpha plane.
    RKGfxPixelBuffer* pictureAlpha = nullptr;
    RKGfxPixelBuffer* target = nullptr;
    RKGfxPixelBuffer* targetAlpha = nullptr;
    uint8_t opacity = 255;
    // The part of the picture that may be read.
    RKRect clamp;
    // The part of the target that may be written: a flap that starts beyond
    // the area (its fold outside it) walks on without writing there.
    RKRect targetClamp;
};

using RKPageCurlCopySpan = int32_t (*)(int32_t pictureX, int32_t pictureY, int32_t targetX, int32_t targetY,
                                       int32_t count, const RKPageCurlSpanContext& context);
// Answers the pixels left untouched because their picture pixel lay outside
// the clamp.
using RKPageCurlCurlSpan = int32_t (*)(const RKPageCurlMap& map, int32_t baseX, int32_t baseY, int32_t targetX,
                                       int32_t targetY, const RKPageCurlSpanContext& context, int32_t first,
                                       int32_t count, int32_t byteStep);
// Answers the pixels written.
using RKPageCurlFlapSpan = int32_t (*)(const RKPageCurlWalk& walk, int32_t pictureX, int32_t pictureY,
                                       int32_t targetX, int32_t targetY, const RKPageCurlSpanContext& context,
                                       int32_t count, int32_t byteStep);

// The front map's span and then the back map's over the same pixels.
using RKPageCurlCurlPairSpan = void (*)(const RKPageCurlMap& front, const RKPageCurlMap& back, int32_t baseX,
                                        int32_t baseY, int32_t targetX, int32_t targetY,
                                        const RKPageCurlSpanContext& context, int32_t first, int32_t count,
                                        int32_t byteStep);

// Entry 16 x translucent + 4 x (picture alpha + 2 x target alpha) + depth
// index (0-3 for 15, 16, 24, 32 bits).
struct RKPageCurlSpanTables {
    const RKPageCurlCopySpan* copy;
    const RKPageCurlCurlSpan* plainCurl;
    const RKPageCurlCurlSpan* shadedCurl;
    const RKPageCurlFlapSpan* plainFlap;
    const RKPageCurlFlapSpan* shadedFlap;
    const RKPageCurlCurlPairSpan* plainCurlPair;
    const RKPageCurlCurlPairSpan* shadedCurlPair;
};
const RKPageCurlSpanTables& RKGetPageCurlSpanTables();

// The table index, or -1 for a depth no span serves.
int32_t RKPageCurlSpanIndex(bool translucent, bool pictureAlpha, bool targetAlpha, int32_t depth);
