#pragma once
// Pixels of its own over a rectangle (pitch padded to 4 bytes), for work
// planes that live for one draw.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

struct RKOwnedPixels {
    RKOwnedPixels(const RKGfxPixelFormat& format, const RKRect& r, uint8_t value = 0)
    {
        const int32_t pitch = int32_t(RKGfxPixelBuffer::DibPitch(r.Width(), format.bitsPerPixel));
        bytes.assign(size_t(pitch) * size_t(r.Height()), value);
        buffer = RKGfxPixelBuffer(format, r, pitch, bytes.data());
    }
    // An 8-bit plane.
    static RKGfxPixelFormat Alpha8()
    {
        RKGfxPixelFormat f;
        f.SetDepth(8, false);
        return f;
    }

    std::vector<uint8_t> bytes;
    RKGfxPixelBuffer buffer;
};
