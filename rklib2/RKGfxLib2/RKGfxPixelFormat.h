#pragma once
// How one pixel lies in memory: a four-character code for YUV formats, the
// bits per pixel, and per channel the mask and the shift that moves an 8-bit
// value onto it (negative: to the right). Both 16-bit layouts are stored as
// 16 bits and told apart by the green mask.
#include <cstdint>

struct RKSysBitmapInfoHeader;
struct RKSysDDPixelFormat;

class RKGfxPixelFormat {
public:
    // A new format is a FourCC-less format with nothing else set.
    RKGfxPixelFormat() = default;

    void SetFromDDPixelFormat(const RKSysDDPixelFormat& pf);
    // The header is followed in memory by its colour table or, with
    // BI_BITFIELDS, by the three masks 40 bytes after its start.
    void SetFromBitmapInfo(const RKSysBitmapInfoHeader* header);
    void SetDepth(int32_t depth, bool rgb565);

    static int32_t ShiftFromMask(uint32_t mask);

    // Bits per pixel, except 15 for a 16-bit 5-5-5 format.
    int32_t GetDepth() const;
    // Colour values hold red in bits 0-7, green 8-15, blue 16-23.
    uint32_t ColourToPixel(uint32_t colour) const;
    uint32_t PixelToColour(uint32_t pixel) const;

    bool operator==(const RKGfxPixelFormat&) const = default;

    uint32_t fourCC = 0;
    int32_t bitsPerPixel = 0;
    uint32_t redMask = 0;
    int32_t redShift = 0;
    uint32_t greenMask = 0;
    int32_t greenShift = 0;
    uint32_t blueMask = 0;
    int32_t blueShift = 0;
};
