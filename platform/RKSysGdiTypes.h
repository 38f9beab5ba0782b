#pragma once
// Value types and constants of the device-context layer, with the documented
// Windows layouts and encodings (COLORREF is 0x00BBGGRR; bit 24 marks a
// palette index).
#include <cstdint>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysRect.h"

using RKSysColorRef = uint32_t;

constexpr RKSysColorRef RKSysRGB(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}
constexpr uint8_t RKSysGetR(RKSysColorRef c) { return static_cast<uint8_t>(c); }
constexpr uint8_t RKSysGetG(RKSysColorRef c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t RKSysGetB(RKSysColorRef c) { return static_cast<uint8_t>(c >> 16); }
constexpr RKSysColorRef RKSysPaletteIndex(uint16_t i) { return 0x01000000u | i; }
constexpr RKSysColorRef RKSYS_CLR_INVALID = 0xFFFFFFFFu;

struct RKSysPoint {
    int32_t x;
    int32_t y;
};
static_assert(sizeof(RKSysPoint) == 8, "POINT is 8 bytes");

struct RKSysSize {
    int32_t cx;
    int32_t cy;
};
static_assert(sizeof(RKSysSize) == 8, "SIZE is 8 bytes");

struct RKSysBitmapInfo {
    RKSysBitmapInfoHeader bmiHeader;
    RKSysRGBQuad bmiColors[1];
};

// GetObject of a bitmap (BITMAP, 64-bit pointer at the end) and of a DIB section.
struct RKSysBitmapDesc {
    int32_t bmType;
    int32_t bmWidth;
    int32_t bmHeight;
    int32_t bmWidthBytes;
    uint16_t bmPlanes;
    uint16_t bmBitsPixel;
    void* bmBits;
};
struct RKSysDibSection {
    RKSysBitmapDesc dsBm;
    RKSysBitmapInfoHeader dsBmih;
    uint32_t dsBitfields[3];
};

struct RKSysLogPen {
    uint32_t lopnStyle;
    RKSysPoint lopnWidth;
    RKSysColorRef lopnColor;
};
static_assert(sizeof(RKSysLogPen) == 16, "LOGPEN is 16 bytes");

struct RKSysLogBrush {
    uint32_t lbStyle;
    RKSysColorRef lbColor;
    uint32_t lbHatch; // ULONG_PTR in the API; a hatch style here
};

// How AlphaBlend mixes: operation 0 (source over), a constant alpha, and
// format 1 when the source's own alpha (premultiplied) counts too.
struct RKSysBlendFunction {
    uint8_t blendOp = 0;
    uint8_t blendFlags = 0;
    uint8_t sourceConstantAlpha = 255;
    uint8_t alphaFormat = 0;
};
constexpr uint8_t RKSYS_AC_SRC_ALPHA = 1;

// A vertex of GradientFill: a logical point and 16-bit colour channels.
struct RKSysTriVertex {
    int32_t x;
    int32_t y;
    uint16_t red;
    uint16_t green;
    uint16_t blue;
    uint16_t alpha;
};
constexpr uint32_t RKSYS_GRADIENT_FILL_RECT_H = 0;
constexpr uint32_t RKSYS_GRADIENT_FILL_RECT_V = 1;
constexpr uint32_t RKSYS_GRADIENT_FILL_TRIANGLE = 2;

constexpr int RKSYS_LF_FACESIZE = 32;
// Character sets of a LOGFONT.
constexpr uint8_t RKSYS_ANSI_CHARSET = 0;
constexpr uint8_t RKSYS_SYMBOL_CHARSET = 2;

struct RKSysLogFontA {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[RKSYS_LF_FACESIZE];
};
static_assert(sizeof(RKSysLogFontA) == 60, "LOGFONTA is 60 bytes");

struct RKSysTextMetricA {
    int32_t tmHeight;
    int32_t tmAscent;
    int32_t tmDescent;
    int32_t tmInternalLeading;
    int32_t tmExternalLeading;
    int32_t tmAveCharWidth;
    int32_t tmMaxCharWidth;
    int32_t tmWeight;
    int32_t tmOverhang;
    int32_t tmDigitizedAspectX;
    int32_t tmDigitizedAspectY;
    uint8_t tmFirstChar;
    uint8_t tmLastChar;
    uint8_t tmDefaultChar;
    uint8_t tmBreakChar;
    uint8_t tmItalic;
    uint8_t tmUnderlined;
    uint8_t tmStruckOut;
    uint8_t tmPitchAndFamily;
    uint8_t tmCharSet;
};
static_assert(sizeof(RKSysTextMetricA) == 56, "TEXTMETRICA is 56 bytes");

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

// Raster operations (ROP3 codes: the operation index in bits 16-23).
constexpr uint32_t RKSYS_SRCCOPY = 0x00CC0020;
constexpr uint32_t RKSYS_SRCPAINT = 0x00EE0086;
constexpr uint32_t RKSYS_SRCAND = 0x008800C6;
constexpr uint32_t RKSYS_SRCINVERT = 0x00660046;
constexpr uint32_t RKSYS_SRCERASE = 0x00440328;
constexpr uint32_t RKSYS_NOTSRCCOPY = 0x00330008;
constexpr uint32_t RKSYS_NOTSRCERASE = 0x001100A6;
constexpr uint32_t RKSYS_MERGECOPY = 0x00C000CA;
constexpr uint32_t RKSYS_MERGEPAINT = 0x00BB0226;
constexpr uint32_t RKSYS_PATCOPY = 0x00F00021;
constexpr uint32_t RKSYS_PATPAINT = 0x00FB0A09;
constexpr uint32_t RKSYS_PATINVERT = 0x005A0049;
constexpr uint32_t RKSYS_DSTINVERT = 0x00550009;
constexpr uint32_t RKSYS_BLACKNESS = 0x00000042;
constexpr uint32_t RKSYS_WHITENESS = 0x00FF0062;

// SetROP2 modes.
enum : int {
    RKSYS_R2_BLACK = 1, RKSYS_R2_NOTMERGEPEN, RKSYS_R2_MASKNOTPEN, RKSYS_R2_NOTCOPYPEN, RKSYS_R2_MASKPENNOT,
    RKSYS_R2_NOT, RKSYS_R2_XORPEN, RKSYS_R2_NOTMASKPEN, RKSYS_R2_MASKPEN, RKSYS_R2_NOTXORPEN, RKSYS_R2_NOP,
    RKSYS_R2_MERGENOTPEN, RKSYS_R2_COPYPEN, RKSYS_R2_MERGEPENNOT, RKSYS_R2_MERGEPEN, RKSYS_R2_WHITE
};

// Pen styles.
constexpr uint32_t RKSYS_PS_SOLID = 0, RKSYS_PS_DASH = 1, RKSYS_PS_DOT = 2, RKSYS_PS_DASHDOT = 3,
                   RKSYS_PS_DASHDOTDOT = 4, RKSYS_PS_NULL = 5, RKSYS_PS_INSIDEFRAME = 6,
                   RKSYS_PS_STYLE_MASK = 0xF;
// Joins of geometric pens (cosmetic and plain wide pens join round).
constexpr uint32_t RKSYS_PS_JOIN_ROUND = 0, RKSYS_PS_JOIN_BEVEL = 0x1000, RKSYS_PS_JOIN_MITER = 0x2000,
                   RKSYS_PS_JOIN_MASK = 0xF000, RKSYS_PS_GEOMETRIC = 0x10000;
// Brush styles and hatches.
constexpr uint32_t RKSYS_BS_SOLID = 0, RKSYS_BS_NULL = 1, RKSYS_BS_HATCHED = 2, RKSYS_BS_PATTERN = 3;
constexpr uint32_t RKSYS_HS_HORIZONTAL = 0, RKSYS_HS_VERTICAL = 1, RKSYS_HS_FDIAGONAL = 2, RKSYS_HS_BDIAGONAL = 3,
                   RKSYS_HS_CROSS = 4, RKSYS_HS_DIAGCROSS = 5;

// Stock objects.
enum : int {
    RKSYS_WHITE_BRUSH = 0, RKSYS_LTGRAY_BRUSH = 1, RKSYS_GRAY_BRUSH = 2, RKSYS_DKGRAY_BRUSH = 3,
    RKSYS_BLACK_BRUSH = 4, RKSYS_NULL_BRUSH = 5, RKSYS_WHITE_PEN = 6, RKSYS_BLACK_PEN = 7, RKSYS_NULL_PEN = 8,
    RKSYS_OEM_FIXED_FONT = 10, RKSYS_ANSI_FIXED_FONT = 11, RKSYS_ANSI_VAR_FONT = 12, RKSYS_SYSTEM_FONT = 13,
    RKSYS_DEVICE_DEFAULT_FONT = 14, RKSYS_DEFAULT_PALETTE = 15, RKSYS_SYSTEM_FIXED_FONT = 16,
    RKSYS_DEFAULT_GUI_FONT = 17, RKSYS_DC_BRUSH = 18, RKSYS_DC_PEN = 19, RKSYS_STOCK_LAST = 19
};

// Background modes, polygon fill modes, stretch modes, map modes.
constexpr int RKSYS_TRANSPARENT = 1, RKSYS_OPAQUE = 2;
constexpr int RKSYS_ALTERNATE = 1, RKSYS_WINDING = 2;
constexpr int RKSYS_BLACKONWHITE = 1, RKSYS_WHITEONBLACK = 2, RKSYS_COLORONCOLOR = 3, RKSYS_HALFTONE = 4;
constexpr int RKSYS_MM_TEXT = 1, RKSYS_MM_ISOTROPIC = 7, RKSYS_MM_ANISOTROPIC = 8;
constexpr uint32_t RKSYS_LAYOUT_RTL = 1, RKSYS_LAYOUT_BITMAPORIENTATIONPRESERVED = 8;

// Text output.
constexpr uint32_t RKSYS_ETO_OPAQUE = 0x2, RKSYS_ETO_CLIPPED = 0x4;
constexpr uint32_t RKSYS_TA_NOUPDATECP = 0, RKSYS_TA_UPDATECP = 1, RKSYS_TA_LEFT = 0, RKSYS_TA_RIGHT = 2,
                   RKSYS_TA_CENTER = 6, RKSYS_TA_TOP = 0, RKSYS_TA_BOTTOM = 8, RKSYS_TA_BASELINE = 24;
constexpr uint32_t RKSYS_DT_TOP = 0x0, RKSYS_DT_LEFT = 0x0, RKSYS_DT_CENTER = 0x1, RKSYS_DT_RIGHT = 0x2,
                   RKSYS_DT_VCENTER = 0x4, RKSYS_DT_BOTTOM = 0x8, RKSYS_DT_WORDBREAK = 0x10,
                   RKSYS_DT_SINGLELINE = 0x20, RKSYS_DT_EXPANDTABS = 0x40, RKSYS_DT_NOCLIP = 0x100,
                   RKSYS_DT_CALCRECT = 0x400, RKSYS_DT_NOPREFIX = 0x800;

// Font weights and qualities.
constexpr int32_t RKSYS_FW_NORMAL = 400, RKSYS_FW_BOLD = 700;
constexpr uint8_t RKSYS_DEFAULT_QUALITY = 0, RKSYS_NONANTIALIASED_QUALITY = 3, RKSYS_ANTIALIASED_QUALITY = 4,
                  RKSYS_CLEARTYPE_QUALITY = 5;
constexpr uint8_t RKSYS_FIXED_PITCH = 1, RKSYS_FF_ROMAN = 0x10, RKSYS_FF_SWISS = 0x20, RKSYS_FF_MODERN = 0x30;

// DIB colour use.
constexpr uint32_t RKSYS_DIB_RGB_COLORS = 0, RKSYS_DIB_PAL_COLORS = 1;

// GetDeviceCaps indices.
enum : int {
    RKSYS_HORZRES = 8, RKSYS_VERTRES = 10, RKSYS_BITSPIXEL = 12, RKSYS_PLANES = 14, RKSYS_NUMCOLORS = 24,
    RKSYS_RASTERCAPS = 38, RKSYS_LOGPIXELSX = 88, RKSYS_LOGPIXELSY = 90, RKSYS_SIZEPALETTE = 104,
    RKSYS_NUMRESERVED = 106, RKSYS_COLORRES = 108, RKSYS_PHYSICALWIDTH = 110, RKSYS_PHYSICALHEIGHT = 111,
    RKSYS_PHYSICALOFFSETX = 112, RKSYS_PHYSICALOFFSETY = 113
};
constexpr int RKSYS_RC_BITBLT = 1, RKSYS_RC_PALETTE = 0x100, RKSYS_RC_DI_BITMAP = 0x80, RKSYS_RC_STRETCHBLT = 0x800,
              RKSYS_RC_STRETCHDIB = 0x2000, RKSYS_RC_DIBTODEV = 0x200;

// FloodFill types.
constexpr uint32_t RKSYS_FLOODFILLBORDER = 0, RKSYS_FLOODFILLSURFACE = 1;
