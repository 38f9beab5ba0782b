#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"

#include <cstring>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysDDPixelFormat.h"

namespace {

uint32_t Place(uint32_t v, int32_t shift, uint32_t mask)
{
    if (shift >= 32 || shift <= -32)
        return 0;
    return (shift >= 0 ? v << shift : v >> -shift) & mask;
}

uint32_t Take(uint32_t pixel, int32_t shift, uint32_t mask)
{
    if (shift >= 32 || shift <= -32)
        return 0;
    uint32_t v = pixel & mask;
    // A channel wider than 8 bits must not spill into its neighbour.
    return (shift >= 0 ? v >> shift : v << -shift) & 0xFF;
}

} // namespace

int32_t RKGfxPixelFormat::ShiftFromMask(uint32_t mask)
{
    if (mask == 0)
        return 0;
    int32_t t = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++t;
    }
    int32_t n = 0;
    while (mask & 1) {
        mask >>= 1;
        ++n;
    }
    return t + n - 8;
}

void RKGfxPixelFormat::SetFromDDPixelFormat(const RKSysDDPixelFormat& pf)
{
    fourCC = pf.dwFourCC;
    bitsPerPixel = static_cast<int32_t>(pf.dwRGBBitCount);
    if (fourCC != 0)
        return;
    redMask = pf.dwRBitMask;
    greenMask = pf.dwGBitMask;
    blueMask = pf.dwBBitMask;
    if (bitsPerPixel > 8) {
        redShift = ShiftFromMask(redMask);
        greenShift = ShiftFromMask(greenMask);
        blueShift = ShiftFromMask(blueMask);
    } else {
        redShift = greenShift = blueShift = 0;
    }
}

void RKGfxPixelFormat::SetFromBitmapInfo(const RKSysBitmapInfoHeader* header)
{
    SetDepth(header->biBitCount, false);
    if (header->biCompression == RKSYS_BI_BITFIELDS) {
        uint32_t masks[3];
        std::memcpy(masks, reinterpret_cast<const char*>(header) + 40, sizeof masks);
        redMask = masks[0];
        greenMask = masks[1];
        blueMask = masks[2];
        redShift = ShiftFromMask(redMask);
        greenShift = ShiftFromMask(greenMask);
        blueShift = ShiftFromMask(blueMask);
    }
}

void RKGfxPixelFormat::SetDepth(int32_t depth, bool rgb565)
{
    bitsPerPixel = depth;
    fourCC = 0;
    if (depth <= 8) {
        redShift = greenShift = blueShift = 0;
        return;
    }
    if (depth == 15 || depth == 16) {
        blueMask = 0x001F;
        greenMask = rgb565 ? 0x07E0 : 0x03E0;
        redMask = rgb565 ? 0xF800 : 0x7C00;
    } else if (depth == 24 || depth == 32) {
        redMask = 0xFF0000;
        greenMask = 0x00FF00;
        blueMask = 0x0000FF;
    }
    redShift = ShiftFromMask(redMask);
    greenShift = ShiftFromMask(greenMask);
    blueShift = ShiftFromMask(blueMask);
}

int32_t RKGfxPixelFormat::GetDepth() const
{
    if (bitsPerPixel == 16 && greenMask == 0x3E0)
        return 15;
    return bitsPerPixel;
}

uint32_t RKGfxPixelFormat::ColourToPixel(uint32_t colour) const
{
    if (bitsPerPixel == 8)
        return colour & 0xFF;
    return Place(colour & 0xFF, redShift, redMask) | Place((colour >> 8) & 0xFF, greenShift, greenMask) |
           Place((colour >> 16) & 0xFF, blueShift, blueMask);
}

uint32_t RKGfxPixelFormat::PixelToColour(uint32_t pixel) const
{
    return Take(pixel, redShift, redMask) | (Take(pixel, greenShift, greenMask) << 8) |
           (Take(pixel, blueShift, blueMask) << 16);
}
