#pragma once
// One scan line handed from the polygon renderer to a line callback and on
// to the span routines: its spans in increasing x and a coverage row.
#include <cstddef>
#include <cstdint>

// A run of pixels x0 <= x < x1. Kind 1: full coverage; 2: per-pixel
// coverage from the line's row; 0: inside the clip but outside the shape;
// any other value: nothing to draw.
struct RKGfxSpan {
    int32_t x0;
    int32_t x1;
    int32_t kind;
};

struct RKGfxSpanLine {
    // Coverage bytes, 0 (none) to 255 (full); coverage[0] is the byte of
    // pixel coverageX. Read through CoverageAt.
    uint8_t* coverage;
    int32_t y;
    RKGfxSpan* spans;
    int32_t count;
    int32_t coverageX;

    uint8_t* CoverageAt(int32_t x) const { return coverage + (static_cast<ptrdiff_t>(x) - coverageX); }
};

// A line callback: the user value given to the renderer and one line.
using RKGfxLineCallback = void (*)(void* user, RKGfxSpanLine* line);
// The same line drawn on rows line->y .. line->y + rows - 1: the bytes of
// rows calls of the line callback, one row after another.
using RKGfxLineRowsCallback = void (*)(void* user, RKGfxSpanLine* line, int32_t rows);
// A line routine's window form: the line's spans from x0 to x1 made once
// into a window of unit planes of x1 - x0 bytes each (a pixel's bytes are
// its byte in each plane), drawn by apply with the bytes of the line
// routine on each of rows y .. y + rows - 1. kindZero: kind 0 spans draw
// (and so lie in the window). key: four words of the user value that the
// window depends on. make answers false for a line it cannot make into a
// window. apply works on each pixel alone, and a pixel whose bytes (plane
// 0 the lowest byte) read as idle keeps the byte it has: long idle runs
// need not be kept or applied.
// applyLines draws a run of kept windows (see RKGfxWindowLine) as apply
// would one by one; the lines lie stride bytes apart.
struct RKGfxWindowLine;
struct RKGfxLineWindowForm {
    int32_t unit;
    bool kindZero;
    void (*key)(void* user, int32_t out[4]);
    bool (*make)(void* user, const RKGfxSpanLine& line, int32_t x0, int32_t x1, uint8_t* out);
    void (*apply)(void* user, int32_t y, int32_t rows, const uint8_t* window, int32_t x0, int32_t x1);
    void (*applyLines)(void* user, const uint8_t* bytes, const RKGfxWindowLine* lines, int32_t count, size_t stride);
    uint32_t idle;
};

// A kept window: drawn on row y and, when rows is above 1, the rows - 1
// below it; count pixels from x, their window at bytes + byteAt.
struct RKGfxWindowLine {
    int32_t y;
    int32_t rows;
    uint32_t byteAt;
    int32_t x;
    int32_t count;
};
