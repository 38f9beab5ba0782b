#pragma once
// A brush: solid, null, hatched (8x8 hatch in the brush colour over the
// background) or an 8x8 pattern taken from a bitmap.
#include <array>

#include "platform/RKSysGdiObject.h"
#include "platform/RKSysGdiTypes.h"

class RKSysBitmap;

class RKSysBrush : public RKSysGdiObject {
public:
    static RKSysBrush* CreateSolidBrush(RKSysColorRef colour);
    static RKSysBrush* CreateHatchBrush(uint32_t hatch, RKSysColorRef colour);
    static RKSysBrush* CreateBrushIndirect(const RKSysLogBrush& brush);
    // The pattern is the top-left 8x8 of the bitmap; a one-bit bitmap takes
    // the text and background colours of the context it paints.
    static RKSysBrush* CreatePatternBrush(const RKSysBitmap* bitmap);
    // CreateDIBPatternBrushPt: the pattern from a packed DIB (BITMAPINFO, then
    // its bits) of at most `bytes` bytes; null when it is malformed or short.
    // With monoColours a one-bit DIB paints in the context's text and
    // background colours, as a brush of a monochrome bitmap does.
    static RKSysBrush* CreateDIBPatternBrushPt(const void* packed, size_t bytes, uint32_t usage,
                                               bool monoColours = false);
    static RKSysBrush* MakeStock(uint32_t style, RKSysColorRef colour);

    uint32_t GetStyle() const { return m_style; }
    RKSysColorRef GetColour() const { return m_colour; }
    uint32_t GetHatch() const { return m_hatch; }
    bool IsNull() const { return m_style == RKSYS_BS_NULL; }
    // Hatch and mono patterns: whether (x, y) of the 8x8 cell is foreground.
    bool IsForeground(int x, int y) const;
    bool IsMonoPattern() const { return m_monoPattern; }
    RKSysColorRef PatternColour(int x, int y) const { return m_pattern[(y & 7) * 8 + (x & 7)]; }
    RKSysLogBrush GetLogBrush() const { return {m_style, m_colour, m_hatch}; }

private:
    RKSysBrush(uint32_t style, RKSysColorRef colour, uint32_t hatch)
        : RKSysGdiObject(Kind::Brush), m_style(style), m_colour(colour), m_hatch(hatch) {}

    uint32_t m_style;
    RKSysColorRef m_colour;
    uint32_t m_hatch;
    bool m_monoPattern = false;
    std::array<uint8_t, 64> m_monoBits{};
    std::array<RKSysColorRef, 64> m_pattern{};
};
