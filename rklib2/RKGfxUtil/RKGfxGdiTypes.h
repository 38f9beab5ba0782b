#pragma once
// The device-context layer's value types that palettes and packed bitmaps
// share (PALETTEENTRY, LOGPALETTE, BITMAPINFO), until that layer is present
// in every build.
#include <cstdint>

#include "platform/RKSysBitmapInfo.h"

#if __has_include("platform/RKSysGdiTypes.h")
#include "platform/RKSysGdiTypes.h"
#else
struct RKSysBitmapInfo {
    RKSysBitmapInfoHeader bmiHeader;
    RKSysRGBQuad bmiColors[1];
};
struct RKSysPaletteEntry {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};
static_assert(sizeof(RKSysPaletteEntry) == 4, "PALETTEENTRY is 4 bytes");
struct RKSysLogPalette {
    uint16_t palVersion; // 0x300
    uint16_t palNumEntries;
    RKSysPaletteEntry palPalEntry[1];
};
#endif
