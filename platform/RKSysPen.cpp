#include "platform/RKSysPen.h"

RKSysPen* RKSysPen::CreatePen(uint32_t style, int32_t width, RKSysColorRef colour)
{
    if ((style & RKSYS_PS_STYLE_MASK) > RKSYS_PS_INSIDEFRAME)
        return nullptr;
    return new RKSysPen(style, width, colour);
}

RKSysPen* RKSysPen::CreatePenIndirect(const RKSysLogPen& pen)
{
    return CreatePen(pen.lopnStyle, pen.lopnWidth.x, pen.lopnColor);
}

RKSysPen* RKSysPen::MakeStock(uint32_t style, RKSysColorRef colour)
{
    auto* pen = new RKSysPen(style, 1, colour);
    pen->MarkStock();
    return pen;
}
