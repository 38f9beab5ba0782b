#pragma once
// The parameter record of a map brush, handed to the walk and to every
// mapped span routine. Span families read the fields by name; their order
// is the stored contract's.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxSpanLine.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKPolygon;
class IRKAlphaSurface;
class RKGfxPixelBuffer;
class RKGfxMapPointData;
class RKGfxDrawRequest;

// Mapping classes.
enum : int32_t {
    RK_MAP_ONE_TO_ONE = 0,
    RK_MAP_AFFINE = 1,
    RK_MAP_UNIFORM_DEPTH = 2,
    RK_MAP_PERSPECTIVE = 3,
};

struct RKGfxSpanContext {
    uint8_t option;
    int32_t areaKind; // 0 nothing, 1 polygon, 2 coverage mask
    IRKPolygon* polygon;
    IRKAlphaSurface* mask;
    uint8_t invert;
    int32_t mappingClass;
    RKGfxMapPointData* points;
    RKGfxPixelBuffer* sourceBits;
    RKGfxPixelBuffer* sourceAlphaBits;
    RKGfxPixelBuffer* destBits;
    RKGfxPixelBuffer* destAlphaBits;
    uint8_t lineFlag;
    RKRect clamp; // inclusive right and bottom during a walk
    const RKGfxDrawRequest* request;
    uint8_t transparency;
    void* params;
    int32_t reserved1;
    int32_t reserved2;
    int32_t originX;
    // Base addresses: column 0 of the current line, source pixel (0, 0).
    // Routines add x times the bytes per pixel (or clamped texel offsets).
    uint8_t* destRow;
    uint8_t* destAlphaRow;
    uint8_t* sourceOrigin;
    uint8_t* sourceAlphaOrigin;
    int32_t sourcePitch;
    int32_t sourceAlphaPitch;
};

// A mapped span routine: for each span, pixel x0 starts at
// (u + (x0 - originX) du, v + (x0 - originX) dv).
using RKGfxSpanRoutine = void (*)(RKGfxSpanContext* context, RKGfxSpanLine* line, float u, float v, const float* du,
                                  const float* dv);
