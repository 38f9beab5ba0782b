#pragma once
// Locked pixels: format, the rectangle covered (owner coordinates), a signed
// pitch (negative for bottom-up rows) and the address of the top row.
#include <cstddef>
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKUtil2/RKRect.h"

struct RKSysBitmapInfoHeader;
struct RKSysDDPixelFormat;

class RKGfxPixelBuffer {
public:
    RKGfxPixelBuffer() = default;
    RKGfxPixelBuffer(const RKGfxPixelFormat& f, const RKRect& r, int32_t rowPitch, void* topRow, bool readOnlyLock = false)
        : format(f), rect(r), pitch(rowPitch), readOnly(readOnlyLock ? 1 : 0), bits(static_cast<uint8_t*>(topRow))
    {
    }
    // Over a device-independent bitmap: pitch from the header's width padded
    // to 4 bytes; bottom-up storage (positive height) gets a negative pitch
    // and the top row is the last stored one (from the header's height).
    RKGfxPixelBuffer(const RKSysBitmapInfoHeader* header, void* dibBits, const RKRect& r, bool readOnlyLock);

    // Over a locked DirectDraw surface: the description's pixel format, pitch
    // and surface pointer.
    RKGfxPixelBuffer(const RKSysDDPixelFormat& pixelFormat, int32_t surfacePitch, void* surface, const RKRect& r,
                     bool readOnlyLock);

    // Bytes of one row of a bitmap: padded to 4 bytes.
    static int64_t DibPitch(int32_t width, int32_t bitsPerPixel);

    int32_t GetPitch() const { return pitch; }
    int32_t& BitsPerPixel() { return format.bitsPerPixel; }
    int32_t BitsPerPixel() const { return format.bitsPerPixel; }

    // bits + (y - top) * pitch + (((x - left) * bpp) >> 3).
    uint8_t* GetPixelAddress(int32_t x, int32_t y) const
    {
        return bits + static_cast<ptrdiff_t>(y - rect.top) * pitch +
               ((static_cast<ptrdiff_t>(x - rect.left) * format.bitsPerPixel) >> 3);
    }
    // The pixel address and the bit of (x, y) in a 1-bit buffer (the leftmost
    // pixel of a byte is its most significant bit).
    uint8_t* GetBitAddress(int32_t x, int32_t y, int32_t* bit) const
    {
        *bit = 7 - ((x - rect.left) & 7);
        return GetPixelAddress(x, y);
    }

    // The colour of a pixel: channels above 8 bits per pixel, 0x01000000 +
    // index at 8 (and 4) bits, 0x01000001 / 0x01000000 for a set / clear bit.
    uint32_t GetPixel(int32_t x, int32_t y) const;
    // Replaces the channel fields of one pixel, leaving its other bits; at 8
    // bits and fewer the colour's low byte is the index (1 bit: set when not 0).
    void SetPixel(int32_t x, int32_t y, uint32_t colour);
    // Row by row copy of a buffer of the same shape (|pitch| bytes per row).
    void CopyPixelsFrom(const RKGfxPixelBuffer& other);
    // Copies rectangle src of this buffer to rectangle dst of another (same
    // size); overlapping rectangles of one buffer are copied without smearing.
    void CopyRectTo(const RKGfxPixelBuffer& destination, const RKRect& src, const RKRect& dst) const;

    RKGfxPixelFormat format;
    RKRect rect;
    int32_t pitch = 0;
    int32_t readOnly = 0;
    uint8_t* bits = nullptr;
};
