#pragma once
// A pen: style, width in logical units (0 and 1 are one pixel) and colour.
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysGdiTypes.h"

class RKSysPen : public RKSysGdiObject {
public:
    RKSysPen(uint32_t style, int32_t width, RKSysColorRef colour)
        : RKSysGdiObject(Kind::Pen), m_style(style), m_width(width < 1 ? 1 : width), m_colour(colour) {}

    static RKSysPen* CreatePen(uint32_t style, int32_t width, RKSysColorRef colour);
    static RKSysPen* CreatePenIndirect(const RKSysLogPen& pen);
    static RKSysPen* MakeStock(uint32_t style, RKSysColorRef colour);

    uint32_t GetStyle() const { return m_style & RKSYS_PS_STYLE_MASK; }
    int32_t GetWidth() const { return m_width; }
    RKSysColorRef GetColour() const { return m_colour; }
    uint32_t GetJoin() const
    {
        return (m_style & RKSYS_PS_GEOMETRIC) ? m_style & RKSYS_PS_JOIN_MASK : RKSYS_PS_JOIN_ROUND;
    }
    bool IsNull() const { return GetStyle() == RKSYS_PS_NULL; }
    RKSysLogPen GetLogPen() const { return {m_style, {m_width, 0}, m_colour}; }

private:
    uint32_t m_style;
    int32_t m_width;
    RKSysColorRef m_colour;
};
