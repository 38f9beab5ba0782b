#pragma once
// The record every blit, grey-mask and YUV routine receives.
#include <cstdint>

#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelBuffer;
struct RKSysRGBQuad;

struct RKGfxBlitParams {
    const RKGfxPixelBuffer* source = nullptr;
    const RKGfxPixelBuffer* destination = nullptr;
    const RKGfxPixelBuffer* sourceAlpha = nullptr;      // 8-bit plane beside the source, or null
    const RKGfxPixelBuffer* destinationAlpha = nullptr; // 8-bit plane beside the destination, or null
    RKRect sourceRect;
    RKRect placeRect; // where sourceRect's top-left lands (left and top used)
    RKRect clipRect;  // destination pixels to write, clipped by the caller
    int32_t transparency = 0; // 255 - opacity
    // Palette routines only: entry for each 15-bit colour (red bits 0-4),
    // the colour table, and each entry's 15-bit colour.
    const uint8_t* inverseTable = nullptr;
    const RKSysRGBQuad* paletteEntries = nullptr;
    const uint16_t* entryColours = nullptr;
};

using RKGfxBlitRoutine = void (*)(const RKGfxBlitParams*);
