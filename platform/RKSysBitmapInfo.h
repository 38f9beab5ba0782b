#pragma once
// Windows device-independent bitmap layouts: BITMAPINFOHEADER (40 bytes),
// RGBQUAD (blue, green, red, reserved) and the compression codes the graphics
// library meets. In memory only: files are read field by field.
#include <cstdint>

struct RKSysBitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight; // positive: rows stored bottom-up
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(RKSysBitmapInfoHeader) == 40, "BITMAPINFOHEADER is 40 bytes");

struct RKSysRGBQuad {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
static_assert(sizeof(RKSysRGBQuad) == 4, "RGBQUAD is 4 bytes");

// biCompression values.
constexpr uint32_t RKSYS_BI_RGB = 0;
constexpr uint32_t RKSYS_BI_RLE8 = 1;
constexpr uint32_t RKSYS_BI_RLE4 = 2;
constexpr uint32_t RKSYS_BI_BITFIELDS = 3;
