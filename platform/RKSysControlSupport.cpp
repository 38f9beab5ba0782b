#include "platform/RKSysControlSupport.h"

#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysMessage.h"

bool RKSysRegisterClassOnce(const RKSysWndClass& wc)
{
    RKSysWndClass known;
    return RKSysGetClassInfo(wc.className.c_str(), known) || RKSysRegisterClass(wc);
}

int32_t RKSysScrolledTop(RKSysWPARAM request, int32_t top, int32_t page)
{
    switch (static_cast<int32_t>(request & 0xFFFF)) {
    case RK_SB_LINEDOWN:
        return top + 1;
    case RK_SB_LINEUP:
        return top - 1;
    case RK_SB_PAGEDOWN:
        return top + page;
    case RK_SB_PAGEUP:
        return top - page;
    case RK_SB_THUMBPOSITION:
    case RK_SB_THUMBTRACK:
        return static_cast<int32_t>((request >> 16) & 0xFFFF);
    default:
        return top;
    }
}

void RKSysWheelAsLineScroll(RKSysHWND h, RKSysWPARAM turn)
{
    const int16_t delta = static_cast<int16_t>((turn >> 16) & 0xFFFF);
    RKSysSendMessage(h, RK_WM_VSCROLL, delta > 0 ? RK_SB_LINEUP : RK_SB_LINEDOWN, 0);
}

void RKSysFrameControl(RKSysDC& dc, const RKSysRect& rect, RKSysColorRef colour)
{
    RKSysBrush* frame = RKSysBrush::CreateSolidBrush(colour);
    dc.FrameRect(rect, frame);
    RKSysGdiObject::DeleteObject(frame);
}
