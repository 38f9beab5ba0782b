#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysDDPixelFormat.h"

namespace {

uint32_t LoadPixel(const uint8_t* p, int32_t bytes)
{
    uint32_t v = 0;
    for (int32_t i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

void StorePixel(uint8_t* p, int32_t bytes, uint32_t v)
{
    for (int32_t i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint32_t PlaceChannel(uint32_t v, int32_t shift, uint32_t mask)
{
    if (shift >= 32 || shift <= -32)
        return 0;
    return (shift >= 0 ? v << shift : v >> -shift) & mask;
}

} // namespace

int64_t RKGfxPixelBuffer::DibPitch(int32_t width, int32_t bitsPerPixel)
{
    int64_t bitsPerRow = int64_t(width) * bitsPerPixel;
    int64_t bytes = bitsPerRow / 8 + ((bitsPerRow % 8) ? 1 : 0);
    if (bytes % 4)
        bytes += 4 - bytes % 4;
    return bytes;
}

RKGfxPixelBuffer::RKGfxPixelBuffer(const RKSysBitmapInfoHeader* header, void* dibBits, const RKRect& r,
                                   bool readOnlyLock)
    : rect(r), readOnly(readOnlyLock ? 1 : 0)
{
    format.SetFromBitmapInfo(header);
    pitch = static_cast<int32_t>(DibPitch(std::abs(header->biWidth), header->biBitCount));
    bits = static_cast<uint8_t*>(dibBits);
    if (header->biHeight > 0) {
        // The top row is the last row stored, however tall the rectangle is.
        bits += static_cast<ptrdiff_t>(header->biHeight - 1) * pitch;
        pitch = -pitch;
    }
}

RKGfxPixelBuffer::RKGfxPixelBuffer(const RKSysDDPixelFormat& pixelFormat, int32_t surfacePitch, void* surface,
                                   const RKRect& r, bool readOnlyLock)
    : rect(r), pitch(surfacePitch), readOnly(readOnlyLock ? 1 : 0), bits(static_cast<uint8_t*>(surface))
{
    format.SetFromDDPixelFormat(pixelFormat);
}

uint32_t RKGfxPixelBuffer::GetPixel(int32_t x, int32_t y) const
{
    int32_t bpp = format.bitsPerPixel;
    if (bpp > 8)
        return format.PixelToColour(LoadPixel(GetPixelAddress(x, y), bpp / 8));
    if (bpp == 8)
        return 0x01000000u + *GetPixelAddress(x, y);
    if (bpp == 4) {
        uint8_t b = *GetPixelAddress(x, y);
        return 0x01000000u + (((x - rect.left) & 1) ? (b & 0x0F) : (b >> 4));
    }
    int32_t bit;
    const uint8_t* p = GetBitAddress(x, y, &bit);
    return ((*p >> bit) & 1) ? 0x01000001u : 0x01000000u;
}

void RKGfxPixelBuffer::SetPixel(int32_t x, int32_t y, uint32_t colour)
{
    int32_t bpp = format.bitsPerPixel;
    uint8_t* p = GetPixelAddress(x, y);
    if (bpp > 8) {
        int32_t bytes = bpp / 8;
        uint32_t v = LoadPixel(p, bytes);
        const struct {
            uint32_t value;
            int32_t shift;
            uint32_t mask;
        } channels[3] = {{colour & 0xFF, format.redShift, format.redMask},
                         {(colour >> 8) & 0xFF, format.greenShift, format.greenMask},
                         {(colour >> 16) & 0xFF, format.blueShift, format.blueMask}};
        for (const auto& c : channels)
            v = (v & ~c.mask) | PlaceChannel(c.value, c.shift, c.mask);
        StorePixel(p, bytes, v);
    } else if (bpp == 8) {
        *p = uint8_t(colour);
    } else if (bpp == 4) {
        if ((x - rect.left) & 1)
            *p = uint8_t((*p & 0xF0) | (colour & 0x0F));
        else
            *p = uint8_t((*p & 0x0F) | ((colour & 0x0F) << 4));
    } else if (bpp == 1) {
        int32_t bit;
        p = GetBitAddress(x, y, &bit);
        if (colour & 0xFF)
            *p = uint8_t(*p | (1u << bit));
        else
            *p = uint8_t(*p & ~(1u << bit));
    }
}

void RKGfxPixelBuffer::CopyPixelsFrom(const RKGfxPixelBuffer& other)
{
    // Both buffers should have the same shape; copy no more than both hold.
    size_t rowBytes = std::min<size_t>(std::abs(int64_t(pitch)), std::abs(int64_t(other.pitch)));
    int32_t rows = std::min(rect.bottom - rect.top, other.rect.bottom - other.rect.top);
    for (int32_t i = 0; i < rows; ++i)
        std::memmove(bits + ptrdiff_t(i) * pitch, other.bits + ptrdiff_t(i) * other.pitch, rowBytes);
}

void RKGfxPixelBuffer::CopyRectTo(const RKGfxPixelBuffer& destination, const RKRect& src, const RKRect& dst) const
{
    int32_t height = src.bottom - src.top;
    int32_t width = src.right - src.left;
    if (height <= 0 || width <= 0)
        return;
    size_t rowBytes = size_t(int64_t(width) * format.bitsPerPixel / 8);
    const uint8_t* s0 = GetPixelAddress(src.left, src.top);
    uint8_t* d0 = destination.GetPixelAddress(dst.left, dst.top);
    // Rows are taken from the far end when the destination lies after the
    // source in memory, so a copy within one buffer reads nothing already written.
    ptrdiff_t sStep = pitch, dStep = destination.pitch;
    // Whole rows of equal pitch lie in one block, from the top row or, bottom
    // up, from the bottom one: one move.
    if (sStep == dStep && size_t(sStep < 0 ? -sStep : sStep) == rowBytes) {
        const ptrdiff_t first = sStep < 0 ? ptrdiff_t(height - 1) * sStep : 0;
        std::memmove(d0 + first, s0 + first, rowBytes * size_t(height));
        return;
    }
    bool backwards = sStep == dStep && ((sStep > 0) ? (d0 > s0) : (d0 < s0));
    if (!backwards) {
        for (int32_t i = 0; i < height; ++i)
            std::memmove(d0 + i * dStep, s0 + i * sStep, rowBytes);
    } else {
        for (int32_t i = height - 1; i >= 0; --i)
            std::memmove(d0 + i * dStep, s0 + i * sStep, rowBytes);
    }
}
